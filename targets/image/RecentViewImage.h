#pragma once
// A recent view: the small image of an earlier target at five times its own pixel size,
// drawn with that target's own palette. Unlike the main view it averages each pixel's
// window, uses each ping's own bottom (never a confirmed one) and writes no targetImage.

#include <array>

#include "targets/model/Target.h"
#include "targets/image/ColourTables.h"
#include "targets/image/ViewRaster.h"

namespace qv::glimmark {

struct RecentViewImage {
    ViewRaster raster;
    std::array<Rgb, 256> dataColours = ColourTables::initial().data;
};

// Rebuilds view (of the size its raster has) from t at pixelSize metres per pixel.
void buildRecentView(RecentViewImage& view, const target& t, double pixelSize);

}  // namespace qv::glimmark
