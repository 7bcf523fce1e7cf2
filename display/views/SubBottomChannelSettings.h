#pragma once
// The display settings of one sub-bottom channel that the display document shares with the
// sub-bottom waterfall and waveform views (two sets: sub-bottom channel 0 and 1).

#include <cstdint>

namespace qv {

struct SubBottomChannelSettings {
    int32_t zoom = 100;  // below 100 samples per pixel row, from 100 the magnification in percent
    int32_t columnsPerTrace = 1;
    int32_t scrollOffset = 0;           // samples
    int32_t absoluteDepthDisplay = -1;  // 1 on; -1 until the settings are loaded
};

}  // namespace qv
