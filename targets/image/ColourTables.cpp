/*
 * Fills the data colours, first as a grey ramp and later from a target's palette, which leaves the
 * overlay colours alone.
 */
#include "targets/image/ColourTables.h"

namespace qv::glimmark {

ColourTables ColourTables::initial() {
    ColourTables t;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        t.data[static_cast<size_t>(i)] = rgb(v, v, v);
    }
    // The order must match OverlayEntry, whose values index this array.
    t.overlay = {rgb(4, 12, 100), rgb(255, 159, 233), rgb(223, 223, 223), rgb(255, 64, 64)};
    return t;
}

void ColourTables::setPalette(const std::array<uint8_t, 768>& palette) {
    for (size_t i = 0; i < 256; ++i) data[i] = rgb(palette[i], palette[256 + i], palette[512 + i]);
}

}  // namespace qv::glimmark
