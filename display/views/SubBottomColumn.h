#pragma once
// One sub-bottom trace as the sub-bottom waterfall's ring keeps it: the header, the marker
// settings in force when it arrived and its raw 8-bit display values, so that any change of
// palette, zoom or geometry can redraw the history.

#include <cstdint>
#include <memory>

#include "common/messages/SonarDataHeader.h"

namespace qv {

struct SubBottomColumn {
    int32_t side = 0;  // the trace's side word: the sub-bottom channel
    uint8_t breakFlag = 0;
    uint32_t sampleCount = 0;
    int32_t startSample = 0;
    uint32_t sampleIntervalNs = 0;
    uint8_t bottomColourFlag = 0;
    uint8_t bottomMarker = 0;
    int32_t bottomMarkerOffset = 0;  // pixels
    int32_t bottomSample = 0;        // from the first sample of the ping; 0 beyond the trace
    uint8_t heaveIndicator = 0;
    int32_t heaveIndicatorOffset = 0;  // pixels
    int32_t heaveShift = 0;            // samples
    int32_t markNumber = 0;
    SonarDataHeader header{};
    std::unique_ptr<uint8_t[]> samples;

    uint32_t pingNumber() const { return header.pingNumber; }
    uint32_t timeOfDay() const { return header.millisecondsToday; }
};

}  // namespace qv
