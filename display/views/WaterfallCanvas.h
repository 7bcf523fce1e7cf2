#pragma once
// The back buffer a waterfall engine draws into, and the scroll-bar geometry the waterfalls
// hand to their window.

#include <cstddef>
#include <cstdint>

namespace qv {

// A 32-bit RGB image the engine draws into (the window's back buffer), client-sized.
struct WaterfallCanvas {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;  // pixels per scan line

    uint32_t* row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};

// Scroll-bar geometry in the Windows sense: positions 0..maximum, page visible.
struct ScrollBarGeometry {
    int maximum = 0;
    int page = 0;
    int position = 0;
};

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

}  // namespace qv
