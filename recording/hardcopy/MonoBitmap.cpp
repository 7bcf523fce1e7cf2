/*
 * Drawing clips itself: frames and text go pixel by pixel through set, which drops whatever lies
 * outside the bitmap.
 */
#include "recording/hardcopy/MonoBitmap.h"

#include <new>

namespace qv {

std::unique_ptr<MonoBitmap> MonoBitmap::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        // Multiplied as size_t, so a large width and height do not overflow int.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return std::unique_ptr<MonoBitmap>(new MonoBitmap(width, height, std::move(pixels)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void MonoBitmap::set(int x, int y, bool black) {
    if (inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = black ? 1 : 0;
}

void MonoBitmap::drawFrame(int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) set(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1);
    }
}

void MonoBitmap::drawText(int x, int y, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = glyphRows(text[i]);
        // Cells advance by eight pixels: with x = 2 the third character starts at 18. A negative x
        // or y just cuts the text.
        const int left = x + static_cast<int>(i) * kCellWidth;
        for (int r = 0; r < kCellHeight; ++r) {
            for (int c = 0; c < kCellWidth; ++c) set(left + c, y + r, (rows[r] & (0x80u >> c)) != 0);
        }
    }
}

}  // namespace qv
