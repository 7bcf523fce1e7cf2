#pragma once
// One displayed trace of a side-scan waterfall as the view's ring keeps it: the trace's
// header and its raw 8-bit display values, so that any change of palette, zoom or geometry
// can redraw the history without waiting for new pings.

#include <cstdint>
#include <memory>

#include "common/messages/SonarDataHeader.h"

namespace qv {

class DisplayMessage;

struct WaterfallLine {
    int32_t subsystem = 0;
    int32_t side = 0;       // 0 port, 1 starboard
    uint8_t breakFlag = 0;  // a break line goes before this line
    uint32_t sampleCount = 0;
    int32_t startSample = 0;
    uint32_t sampleIntervalNs = 0;
    uint8_t bottomColourFlag = 0;  // the trace's bottom was tracked
    uint8_t bottomMarker = 0;
    int32_t bottomMarkerOffset = 0;  // pixels
    int32_t bottomSample = 0;        // 0 when not inside the trace
    int32_t markNumber = 0;
    SonarDataHeader header{};
    std::unique_ptr<uint8_t[]> samples;

    uint32_t pingNumber() const { return header.pingNumber; }
    uint32_t timeOfDay() const { return header.millisecondsToday; }
    // Metres per sample for a sound speed.
    double metresPerSample(float soundSpeed) const {
        return soundSpeed * (static_cast<double>(sampleIntervalNs) * 1e-9) * 0.5;
    }
};

// Speed of the towfish in knots from the header's speed word (tenths) and hundredths digit;
// below 0.1 knot counts as 0.1 and above 15 knots as 15.
double lineSpeedKnots(const SonarDataHeader& header);

struct TravelStep {
    double metres = 0;
    bool gap = false;  // more than 4 s since the previous line
};
// Distance travelled over dtMs milliseconds at speedKnots.
TravelStep travelled(uint32_t dtMs, double speedKnots);

// Across-track extent of a line in samples: sqrt(n^2 - b^2) for n samples and the bottom
// sample b (b counted only inside the line).
double groundSpanSamples(const WaterfallLine& line);

// A line of the record's trace with a copy of its display values. Null when the record has
// no positive sample count or no display values, or when the memory cannot be had (the
// program then ends with -1701).
std::unique_ptr<WaterfallLine> makeWaterfallLine(const DisplayMessage& record);

}  // namespace qv
