#pragma once
// The back buffer a waterfall engine draws into, and the scroll-bar geometry the waterfalls
// hand to their window.

#include <cstddef>
#include <cstdint>

namespace qv {

// A 32-bit RGB image the engine draws into (the window's back buffer), client-sized.
//
// Part of the image may be kept as a ring, so that a new line costs its own pixels whatever
// the size of the image: scrolling moves the ring's origin instead of the pixels.
// - Ring::Rows (the side-scan waterfall): the rows from ringTop down, scrolling down; the
//   rows above ringTop (the annotation band) stay where they are. row(y) answers the row as
//   it is shown (logical row y); physicalRow(y) says where it is stored.
// - Ring::Columns (the sub-bottom waterfall): the columns 0 .. ringColumns - 1, scrolling
//   left; the columns right of them (the scale strip) stay where they are. Rows are stored
//   in place; physicalColumn(x) says where column x of each is stored.
// pixel(x, y) answers the pixel as it is shown either way.
struct WaterfallCanvas {
    enum class Ring : uint8_t { Rows, Columns };

    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;  // pixels per scan line
    int ringTop = 0;       // Rows: first row of the ring (0 with no rows fixed above it)
    int origin = 0;        // the stored row (column) of the ring's first shown one is its first + origin
    Ring ring = Ring::Rows;
    int ringColumns = 0;   // Columns: the ring's columns, from 0

    int ringRows() const { return height - ringTop; }
    // Rows or columns in the ring.
    int ringLength() const { return ring == Ring::Rows ? ringRows() : ringColumns; }
    int physicalRow(int y) const {
        if (origin == 0 || ring != Ring::Rows || y < ringTop) return y;
        const int p = y + origin;
        return p >= height ? p - ringRows() : p;
    }
    int physicalColumn(int x) const {
        if (origin == 0 || ring != Ring::Columns || x < 0 || x >= ringColumns) return x;
        const int p = x + origin;
        return p >= ringColumns ? p - ringColumns : p;
    }
    uint32_t* row(int y) const { return bits + static_cast<ptrdiff_t>(physicalRow(y)) * stride; }
    uint32_t& pixel(int x, int y) const { return row(y)[physicalColumn(x)]; }
    // The ring moves on by `lines` rows down (Rows) or columns left (Columns): the ones at the
    // far end fall out and come back at the near end, to be drawn again. A scroll by the whole
    // ring or more moves nothing: every line is drawn again anyway.
    void scrollRing(int lines) {
        const int n = ringLength();
        if (lines <= 0 || lines >= n) return;
        origin += ring == Ring::Rows ? n - lines : lines;
        if (origin >= n) origin -= n;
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
