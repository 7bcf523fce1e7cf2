/*
 * Turns a raster's two planes into one RGB picture and compares it byte for byte with a stored
 * file. ppmOf asks shownColour for each pixel, and expectGolden takes the finished string, so the
 * comparison needs neither raster nor tables.
 */
#include "tests/targets/image/ImageGolden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace qv::glimmark::test {

namespace {
constexpr Rgb kFaceForPictures = rgb(240, 240, 240);
}

Rgb shownColour(const ViewRaster& r, int x, int y, const std::array<Rgb, 256>& data,
                const std::array<Rgb, 4>& overlay) {
    const uint8_t o = r.overlay(x, y);
    // The data value counts only where the overlay says so. Otherwise codes 0 to 3 index the
    // overlay table, and the mark's fixed red applies only to a code outside it.
    if (o == ViewRaster::kShowData) return data[r.value(x, y)];
    if (o < overlay.size()) return overlay[o];
    if (o == ViewRaster::kMark) return rgb(255, 0, 0);
    return kFaceForPictures;
}

std::string ppmOf(const ViewRaster& r, const std::array<Rgb, 256>& data,
                  const std::array<Rgb, 4>& overlay) {
    std::string out = "P6\n" + std::to_string(r.width()) + " " + std::to_string(r.height()) + "\n255\n";
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const Rgb c = shownColour(r, x, y, data, overlay);
            out += static_cast<char>(red(c));
            out += static_cast<char>(green(c));
            out += static_cast<char>(blue(c));
        }
    }
    return out;
}

void expectGolden(const std::string& name, const std::string& ppm) {
    const std::string path = std::string(QV_TARGET_GOLDEN_DIR) + "/" + name;
    // Any value of the variable, even 0, selects writing, and the return skips the comparison.
    if (std::getenv("QV_REGENERATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << ppm;
        std::cout << "golden picture written to " << path << "\n";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; run with QV_REGENERATE_GOLDEN=1 to write it";
    std::stringstream golden;
    golden << in.rdbuf();
    // A plain == keeps the binary pixels out of the failure message.
    EXPECT_TRUE(golden.str() == ppm) << name << " differs from its golden picture";
}

}  // namespace qv::glimmark::test
