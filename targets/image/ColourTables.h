#pragma once
// The two colour tables every target view draws with: dataColours for sample values (a grey
// ramp until a target's palette is copied in) and overlayColours for what is not a sample.
// Colours are 0xFFRRGGBB, the layout of a QRgb.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv::glimmark {

using Rgb = uint32_t;

constexpr Rgb rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
constexpr uint8_t red(Rgb c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t green(Rgb c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t blue(Rgb c) { return static_cast<uint8_t>(c); }

enum OverlayEntry : uint8_t {
    OverlayBeyondPing = 0,  // dark blue: beyond a ping's last sample
    OverlayPink = 1,
    OverlayLightGrey = 2,
    OverlayRed = 3,
};

struct ColourTables {
    std::array<Rgb, 256> data{};
    std::array<Rgb, 4> overlay{};

    // The grey ramp and the fixed overlay colours.
    static ColourTables initial();
    // Copies a target's palette (R plane, G plane, B plane, 256 bytes each) into data.
    void setPalette(const std::array<uint8_t, 768>& palette);
};

}  // namespace qv::glimmark
