#pragma once
// An 8-bit target view as two planes of the same size: sample values drawn through the data
// colours, and a plane drawn through the overlay colours over it. Where the overlay plane
// holds kShowData the value shows; kFace is the button-face fill of a view area nothing was
// drawn on; kMark is the pure red of a bottom mark. The window wraps each plane in an
// Indexed8 image with its colour table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::glimmark {

class ViewRaster {
public:
    static constexpr uint8_t kShowData = 255;
    static constexpr uint8_t kFace = 254;
    static constexpr uint8_t kMark = 253;

    // Resizes and fills with the button face (a size of 0 gives an empty raster).
    void reset(int width, int height);
    void fillFace();

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    uint8_t* dataRow(int y) { return data_.data() + index(0, y); }
    uint8_t* overlayRow(int y) { return overlay_.data() + index(0, y); }
    const uint8_t* dataRow(int y) const { return data_.data() + index(0, y); }
    const uint8_t* overlayRow(int y) const { return overlay_.data() + index(0, y); }

    void setValue(int x, int y, uint8_t value) {
        data_[index(x, y)] = value;
        overlay_[index(x, y)] = kShowData;
    }
    void setOverlay(int x, int y, uint8_t entry) { overlay_[index(x, y)] = entry; }
    // A line of both planes (as drawLine writes them) into row y or column x.
    void putRow(int y, std::span<const uint8_t> values, std::span<const uint8_t> overlay);
    void putColumn(int x, std::span<const uint8_t> values, std::span<const uint8_t> overlay);
    uint8_t value(int x, int y) const { return data_[index(x, y)]; }
    uint8_t overlay(int x, int y) const { return overlay_[index(x, y)]; }

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> overlay_;
};

}  // namespace qv::glimmark
