/*
 * Turns a display record into a line that owns its samples, and works out speed, distance and
 * across-track extent from plain inputs. makeWaterfallLine copies trace and header, so the line no
 * longer depends on the record's buffer. The other functions keep no state and can be called again
 * on a stored line.
 */
#include "display/views/WaterfallLine.h"

#include <algorithm>
#include <cmath>

#include "common/messages/PingValues.h"
#include "display/store/DisplayMessage.h"
#include "display/views/OutOfMemory.h"

namespace qv {

double lineSpeedKnots(const SonarDataHeader& h) {
    if (h.speed < 1) return 0.1;
    if (h.speed > 150) return 15.0;
    // Speed 42 with a low nibble of 7 gives 4.27 knots.
    return h.speed / 10.0 + (h.fractionBits2 & 0xF) / 100.0;
}

TravelStep travelled(uint32_t dtMs, double v) {
    // A knot is 0.5144 m/s, so a gap counts as just 4 s of travel: 5000 ms at 4 knots gives 8.23
    // m, not 10.29.
    if (dtMs > 4000) return {v * 2.0576, true};
    if (dtMs >= 20) return {dtMs * v * 0.0005144, false};
    return {v * 0.010288, false};
}

double groundSpanSamples(const WaterfallLine& line) {
    const double n = line.sampleCount;
    const double b =
        line.bottomSample < static_cast<int32_t>(line.sampleCount) ? line.bottomSample : 0;
    // 1000 samples with the bottom at 600 span 800.
    return std::sqrt(std::max(n * n - b * b, 0.0));
}

std::unique_ptr<WaterfallLine> makeWaterfallLine(const DisplayMessage& record) {
    constexpr int kLineExit = -1701;
    if (record.sampleCount <= 0 || !record.trace) return nullptr;
    std::unique_ptr<WaterfallLine> line = newOrExit<WaterfallLine>(kLineExit);
    if (!line) return nullptr;
    line->samples = copyOrExit(record.trace.get(), static_cast<size_t>(record.sampleCount),
                               kLineExit);
    if (!line->samples) return nullptr;
    line->subsystem = record.subsystemCode;
    line->side = record.side;
    line->sampleCount = static_cast<uint32_t>(record.sampleCount);
    line->startSample = startSampleOf(record.header);
    line->sampleIntervalNs = record.header.sampleInterval;
    line->bottomSample = record.bottomSample >= 0 && record.bottomSample < record.sampleCount
                             ? record.bottomSample
                             : 0;
    line->markNumber = record.markNumber;
    line->header = record.header;
    return line;
}

}  // namespace qv
