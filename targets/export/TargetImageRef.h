#pragma once
// What the image exports read of the main view: targetImage (RGB, rows top to bottom, row
// stride W), its width W and height H, the column (side-scan) or row (sub-bottom) of the
// target point, and the view's metres per pixel. The views own the picture; the exports
// draw the target mark into it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::glimmark {

struct TargetImageRef {
    std::vector<uint8_t>* targetImage = nullptr;
    int width = 0;
    int height = 0;
    int markColumn = 0;
    double viewPixelSize = 0.1;

    bool usable() const {
        return targetImage && width > 0 && height > 0 &&
               targetImage->size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    uint8_t* pixel(int x, int y) const { return targetImage->data() + 3 * (static_cast<size_t>(y) * width + x); }
};

// Draws the target mark in red around (markColumn, H / 2): two horizontal lines of 15 pixels
// each side of the point and two vertical pairs above and below, each part only where it fits.
void drawTargetMark(const TargetImageRef& image);

}  // namespace qv::glimmark
