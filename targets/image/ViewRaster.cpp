/*
 * Stores the two planes row by row in flat vectors of equal size and copies finished lines into
 * them. Lines are cut to the raster's width or height, and pixels past a short line keep what they
 * held. The row or column number itself is not checked, so callers must keep it inside the raster.
 */
#include "targets/image/ViewRaster.h"

#include <algorithm>

namespace qv::glimmark {

void ViewRaster::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // One missing dimension clears both, so width and height agree with the empty planes.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    data_.assign(n, 0);
    overlay_.assign(n, kFace);
}

void ViewRaster::fillFace() {
    std::fill(data_.begin(), data_.end(), 0);
    std::fill(overlay_.begin(), overlay_.end(), kFace);
}

void ViewRaster::putRow(int y, std::span<const uint8_t> values, std::span<const uint8_t> overlay) {
    const size_t n = std::min({values.size(), overlay.size(), static_cast<size_t>(width_)});
    std::copy_n(values.begin(), n, dataRow(y));
    std::copy_n(overlay.begin(), n, overlayRow(y));
}

void ViewRaster::putColumn(int x, std::span<const uint8_t> values, std::span<const uint8_t> overlay) {
    const size_t n = std::min({values.size(), overlay.size(), static_cast<size_t>(height_)});
    for (size_t y = 0; y < n; ++y) {
        data_[index(x, static_cast<int>(y))] = values[y];
        overlay_[index(x, static_cast<int>(y))] = overlay[y];
    }
}

}  // namespace qv::glimmark
