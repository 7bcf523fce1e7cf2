#pragma once
// Golden pictures of target views: a view's two planes drawn through their colour tables
// (the button face as a fixed grey) as a binary PPM, compared with the file of that name in
// tests/data/targets. QV_REGENERATE_GOLDEN=1 writes the files anew instead; explain a changed
// picture in its commit.

#include <array>
#include <string>

#include "targets/image/ColourTables.h"
#include "targets/image/ViewRaster.h"

namespace qv::glimmark::test {

std::string ppmOf(const ViewRaster& raster, const std::array<Rgb, 256>& data,
                  const std::array<Rgb, 4>& overlay);

// Adds a failure when the picture differs from the golden file (or the file is missing).
void expectGolden(const std::string& name, const std::string& ppm);

// What ViewRaster pixel (x, y) shows through the tables.
Rgb shownColour(const ViewRaster& raster, int x, int y, const std::array<Rgb, 256>& data,
                const std::array<Rgb, 4>& overlay);

}  // namespace qv::glimmark::test
