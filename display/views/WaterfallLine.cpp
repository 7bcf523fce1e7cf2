#include "display/views/WaterfallLine.h"

#include <new>

#include "display/store/DisplayMessage.h"
#include "platform/MessageBoxService.h"

namespace qv {

double lineSpeedKnots(const SonarDataHeader& h) {
    if (h.speed < 1) return 0.1;
    if (h.speed > 150) return 15.0;
    return h.speed / 10.0 + (h.fractionBits2 & 0xF) / 100.0;
}

TravelStep travelled(uint32_t dtMs, double v) {
    if (dtMs > 4000) return {v * 2.0576, true};
    if (dtMs >= 20) return {dtMs * v * 0.0005144, false};
    return {v * 0.010288, false};
}

std::unique_ptr<WaterfallLine> takeWaterfallLine(DisplayMessage& record) {
    if (record.sampleCount <= 0 || !record.trace) return nullptr;
    std::unique_ptr<WaterfallLine> line(new (std::nothrow) WaterfallLine);
    if (!line) {
        platform::MessageBoxService::instance().fatalExit("Memory Allocation Error",
                                                          "Out of Memory", -1701);
        return nullptr;
    }
    line->subsystem = record.subsystemCode;
    line->side = record.side;
    line->sampleCount = static_cast<uint32_t>(record.sampleCount);
    line->startSample = static_cast<int32_t>(record.header.startDepth);
    line->sampleIntervalNs = record.header.sampleInterval;
    line->bottomSample = record.bottomSample >= 0 && record.bottomSample < record.sampleCount
                             ? record.bottomSample
                             : 0;
    line->markNumber = record.markNumber;
    line->header = record.header;
    line->samples = std::move(record.trace);
    return line;
}

}  // namespace qv
