#pragma once
// A one-bit picture with the little drawing the hard-copy texts need: a framed rectangle and
// text in a built-in fixed font with cells 8 pixels wide and 15 high. Black pixels are text
// pixels, white ones background. The same on every machine: no font or drawing library of the
// system is involved, so printed and captured lines are reproducible byte for byte.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qv {

class MonoBitmap {
public:
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 15;

    // A white bitmap, or null when the size is not positive or the memory cannot be had.
    static std::unique_ptr<MonoBitmap> create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // True for a black (text) pixel; false outside the bitmap too.
    bool black(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && pixels_[static_cast<size_t>(y) * width_ + x] != 0;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // A rectangle of w x h from (0, 0): one black pixel of frame around a white interior; what
    // falls outside the bitmap is cut off.
    void drawFrame(int w, int h);
    // Text with the top-left of its first cell at (x, y): each cell is painted whole, glyph
    // pixels black on white. Characters outside printable ASCII show as blank cells.
    void drawText(int x, int y, std::string_view text);

private:
    MonoBitmap(int width, int height, std::vector<uint8_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}
    void set(int x, int y, bool black);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;  // one byte per pixel, 1 black
};

// The 15 rows of a character's cell, most significant bit leftmost; blank for characters
// outside printable ASCII.
const uint8_t* glyphRows(char c);

}  // namespace qv
