#pragma once
// The back buffer a waterfall engine draws into, and the scroll-bar geometry the waterfalls
// hand to their window.

#include <cstddef>
#include <cstdint>

namespace qv {

// A 32-bit RGB image the engine draws into (the window's back buffer), client-sized.
//
// The rows from ringTop down may be kept as a ring: scrolling them down moves the ring's
// origin instead of the pixels, so a new line costs its own row whatever the height of the
// image. row(y) always answers the row as it is shown (logical row y); physicalRow(y) says
// where it is stored. The rows above ringTop (the annotation band) stay where they are.
struct WaterfallCanvas {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;  // pixels per scan line
    int ringTop = 0;       // first row of the ring (0 with no ring rows fixed above it)
    int origin = 0;        // the stored row of logical row ringTop is ringTop + origin

    int ringRows() const { return height - ringTop; }
    int physicalRow(int y) const {
        if (origin == 0 || y < ringTop) return y;
        const int p = y + origin;
        return p >= height ? p - ringRows() : p;
    }
    uint32_t* row(int y) const { return bits + static_cast<ptrdiff_t>(physicalRow(y)) * stride; }
    // The ring's rows move down by `rows` (the bottom ones fall out and come back as the top
    // ones, to be drawn again). A scroll by the whole ring or more moves nothing: every row
    // is drawn again anyway.
    void scrollRing(int rows) {
        const int n = ringRows();
        if (rows <= 0 || rows >= n) return;
        origin -= rows;
        if (origin < 0) origin += n;
    }
};

// Scroll-bar geometry in the Windows sense: positions 0..maximum, page visible.
struct ScrollBarGeometry {
    int maximum = 0;
    int page = 0;
    int position = 0;
};

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

}  // namespace qv
