#pragma once
// The main view of the shown target: its 8-bit image, the RGB copy that the image exports
// read (targetImage), which ping slots each row (side-scan) or column (sub-bottom) shows,
// and where the target point lies. The window keeps one and rebuilds it with buildMainView
// whenever the shown target, its geometry, the layout or the zoom changes.

#include <array>
#include <cstdint>
#include <vector>

#include "targets/model/Target.h"
#include "targets/image/ColourTables.h"
#include "targets/image/ViewRaster.h"

namespace qv::glimmark {

inline constexpr int kLineToPingSize = 1000;

struct LinePings {
    int32_t first = -1;
    int32_t last = -1;
    bool operator==(const LinePings&) const = default;
};

struct MainViewImage {
    ViewRaster raster;
    // (H + 1) x (W + 1) x 3 bytes; pixel (x, y) at 3 x (y x W + x): R, G, B. Empty when W or H is 0.
    std::vector<uint8_t> targetImage;
    std::array<LinePings, kLineToPingSize> lineToPing{};
    // Side-scan: ground range of the first column. Sub-bottom: 0, as the rows start at the
    // ping's bottom and a click adds this to the row's depth.
    double viewStartRange = 0;
    int32_t markColumn = 0;     // side-scan: column of the target point; sub-bottom: its row
    int16_t linesForPing = 0;   // rows of the group drawn last

    int width() const { return raster.width(); }
    int height() const { return raster.height(); }
    // New buffers for a view of this size (throws std::bad_alloc when targetImage cannot be had).
    void resize(int width, int height);
    // Pixel (x, y) of targetImage.
    Rgb imagePixel(int x, int y) const;
};

struct MainViewParams {
    double viewPixelSize = 0.1;  // metres per pixel
    double viewAltitude = 0;     // metres, from the target geometry
};

// Rebuilds the image, targetImage and lineToPing of the shown target (none: only lineToPing
// is cleared) with the given colour tables (the shown target's palette copied in).
void buildMainView(MainViewImage& view, const target* shown, const MainViewParams& params,
                   const ColourTables& tables);

}  // namespace qv::glimmark
