#pragma once
// The three colour scales of the seafloor display, 256 entries each, looked up by a depth's
// colour index (shallow = high entries).

#include <array>
#include <cstdint>

namespace qv {

using BathyPalette = std::array<uint32_t, 256>;  // 0xFFRRGGBB

enum class SeafloorPalette { Rainbow = 0, Grey = 1, Spectrum = 2 };

const BathyPalette& seafloorPalette(SeafloorPalette which);

}  // namespace qv
