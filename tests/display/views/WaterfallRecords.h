/*
 * Builds display records whose every sample follows from its index, so that a test names just the
 * fields it cares about in a RecordSpec, and makeRecord copies them into a new record that the
 * caller owns, with display channel 2 and subsystem 20 fixed.
 */
#pragma once
// Synthetic display records for the waterfall tests and benchmarks.

#include <cstdint>
#include <functional>
#include <memory>

#include "display/store/DisplayMessage.h"

namespace qv::test {

struct RecordSpec {
    int32_t samples = 200;
    int32_t side = 1;
    uint32_t ping = 1;
    uint32_t timeMs = 0;          // time of day
    int16_t speedTenths = 0;      // speed word
    uint32_t intervalNs = 40000;  // 0.03 m per sample at 1500 m/s
    uint32_t startSample = 0;
    int32_t bottomSample = 0;
    int32_t markNumber = 0;
    // Called once per sample, in index order; the default ramp wraps, so sample 256 reads 0 again.
    std::function<uint8_t(int32_t)> value = [](int32_t i) { return static_cast<uint8_t>(i); };
};

inline std::unique_ptr<DisplayMessage> makeRecord(const RecordSpec& s) {
    auto r = std::make_unique<DisplayMessage>(s.samples);
    r->side = s.side;
    r->displayChannel = 2;
    r->subsystemCode = 20;
    r->header.pingNumber = s.ping;
    r->header.millisecondsToday = s.timeMs;
    r->header.speed = s.speedTenths;
    r->header.sampleInterval = s.intervalNs;
    r->header.startDepth = s.startSample;
    r->bottomSample = s.bottomSample;
    r->markNumber = s.markNumber;
    for (int32_t i = 0; i < s.samples; ++i) r->trace[static_cast<size_t>(i)] = s.value(i);
    return r;
}

}  // namespace qv::test
