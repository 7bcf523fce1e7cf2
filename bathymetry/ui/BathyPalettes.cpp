/*
 * Builds the 256-entry colour tables of the seafloor display and hands them out by reference. Two
 * scales are interpolated between a few anchor colours, the grey one comes from a straight
 * formula. seafloorPalette() builds all three on its first call and keeps them for the life of the
 * program, so callers may hold the reference.
 */
#include "bathymetry/ui/BathyPalettes.h"

#include <cmath>

namespace qv {

namespace {

struct Anchor {
    int entry;
    int r, g, b;
};

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Piecewise linear between anchors, truncated.
template <size_t N>
BathyPalette interpolate(const Anchor (&anchors)[N]) {
    BathyPalette p{};
    for (int e = 0; e < 256; ++e) {
        // The search stops at the last segment, so anchors[i + 1] exists for entry 255 too; an
        // entry equal to an anchor starts the next segment.
        size_t i = 0;
        while (i + 2 < N && e >= anchors[i + 1].entry) ++i;
        const Anchor& a = anchors[i];
        const Anchor& b = anchors[i + 1];
        const double f = static_cast<double>(e - a.entry) / (b.entry - a.entry);
        auto mix = [f](int x, int y) { return static_cast<int>(x + (y - x) * f); };
        p[static_cast<size_t>(e)] = rgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
    }
    return p;
}

BathyPalette rainbow() {
    // The last anchor lies one past the table, so its colour is approached but not reached: entry
    // 255 has f = 31/32 and red 131, not 128.
    constexpr Anchor a[] = {{0, 0, 0, 128},     {32, 0, 0, 255},  {96, 0, 255, 255},
                            {160, 255, 255, 0}, {224, 255, 0, 0}, {256, 128, 0, 0}};
    return interpolate(a);
}

BathyPalette grey() {
    BathyPalette p{};
    for (int e = 0; e < 256; ++e) {
        // Starts at 35, so entry 0 stays distinct from black; entry 255 gives 255.
        const int v = static_cast<int>(std::lround(35 + e * 220.0 / 255.0));
        p[static_cast<size_t>(e)] = rgb(v, v, v);
    }
    return p;
}

// From cyan to dark red, smooth through the telling entries.
BathyPalette spectrum() {
    constexpr Anchor a[] = {{0, 21, 251, 249},  {32, 51, 202, 254},  {64, 41, 193, 200},
                            {96, 119, 204, 90}, {128, 186, 190, 16}, {160, 228, 162, 34},
                            {192, 253, 121, 53}, {224, 238, 75, 72}, {255, 168, 38, 62}};
    return interpolate(a);
}

}  // namespace

const BathyPalette& seafloorPalette(SeafloorPalette which) {
    static const BathyPalette kRainbow = rainbow();
    static const BathyPalette kGrey = grey();
    static const BathyPalette kSpectrum = spectrum();
    switch (which) {
        case SeafloorPalette::Grey: return kGrey;
        case SeafloorPalette::Spectrum: return kSpectrum;
        case SeafloorPalette::Rainbow: break;
    }
    return kRainbow;
}

}  // namespace qv
