#pragma once
// The display settings of one sub-bottom channel (0 or 1) that its waterfall view shares with
// the display document: the view's geometry, exchanged both ways, and the grid and units
// settings the document loads.

#include <cstdint>

namespace qv {

struct SubBottomChannelSettings {
    int32_t zoom = 100;  // below 100 samples per pixel, from 100 the magnification in percent
    int32_t columnsPerTrace = 1;
    int32_t scrollOffset = 0;  // samples
    int32_t absoluteDepthDisplay = -1;  // "absoluteDepthDisplaySB" / "..SBC1": 1 on
    int32_t units = 0;  // "UserUnitsSB": 0 metres, 1 ms, 2 feet, 4 yards, other samples
    int32_t horizontalGrid = 25;  // range lines interval
    uint8_t horizontalGridOn = 0;
    int32_t verticalGrid = 25;  // time or distance marks interval
    uint8_t verticalGridOn = 0;
};

}  // namespace qv
