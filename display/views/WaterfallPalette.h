#pragma once
// The colours of a side-scan waterfall: the 256-entry image palette that display values are
// looked up in, and the 4-entry background palette of the pixels beyond the last sample.
// Colours are 0xFFRRGGBB, the layout of a 32-bit RGB image scan line.
//
// A palette file holds lines "index R G B" (four whole numbers). Each control point fills the
// entries after the previous point up to its own index by integer interpolation, starting
// from an implicit point (-1: 0, 0, 0). Blank lines are skipped; reading stops at the first
// other line that does not hold four numbers in 0..255; entries after the last point keep the
// grey ramp.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

constexpr uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r & 0xFF) << 16) |
           (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}
constexpr int redOf(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int greenOf(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

struct WaterfallPalette {
    static constexpr uint32_t kBackground = rgb(4, 12, 100);     // beyond the last sample
    static constexpr uint32_t kMarkColour = rgb(255, 159, 223);  // distance marks, range grid
    static constexpr uint32_t kLightGrey = rgb(223, 223, 223);
    static constexpr uint32_t kRed = rgb(255, 64, 64);

    std::array<uint32_t, 256> image{};
    std::array<uint32_t, 4> background{};

    // Grey ramp and the fixed background entries.
    WaterfallPalette();

    // The control points of a palette file's text applied over the grey ramp.
    void applyText(std::string_view text);
    // Reads the file at a native path; a file that cannot be opened leaves the grey ramp.
    // Only the first 64 KiB are read: a palette has at most 256 useful lines.
    void applyFile(const std::string& nativePath);
};

}  // namespace qv
