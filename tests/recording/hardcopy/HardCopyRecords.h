#pragma once
// Hard-copy line records as the display processing makes them, for the formatter, the print
// worker and image capture tests: a trace of L samples with its header, bottom and mark.

#include <cstdint>
#include <functional>
#include <memory>

#include "display/store/DisplayMessage.h"
#include "display/store/StorageServices.h"

namespace qv::test {

struct TraceSpec {
    int32_t samples = 1000;
    uint32_t intervalNs = 200000;  // 0.15 m per sample at 1500 m/s
    int32_t bottom = 100;
    int32_t mark = 0;
    uint32_t ping = 1;
    int32_t subsystem = 20;
    int32_t displayChannel = 2;
    std::function<uint8_t(int32_t)> sample = [](int32_t) { return uint8_t{100}; };
};

inline std::unique_ptr<DisplayMessage> traceOf(const TraceSpec& spec, int side = 0) {
    auto m = std::make_unique<DisplayMessage>(spec.samples);
    m->header.pingNumber = spec.ping;
    m->header.sampleInterval = spec.intervalNs;
    m->header.setFullSampleCount(static_cast<uint32_t>(spec.samples));
    m->header.setFullMarkNumber(static_cast<uint32_t>(spec.mark));
    m->bottomSample = spec.bottom;
    m->markNumber = spec.mark;
    m->subsystemCode = spec.subsystem;
    m->displayChannel = spec.displayChannel;
    m->side = side;
    for (int32_t j = 0; j < spec.samples && m->trace; ++j) m->trace[static_cast<size_t>(j)] = spec.sample(j);
    return m;
}

inline std::unique_ptr<HardCopyLineRecord> pairRecord(const TraceSpec& spec, const TraceSpec* secondSpec = nullptr) {
    auto r = std::make_unique<HardCopyLineRecord>();
    r->Kind = HardCopyLineRecord::kSideScanPair;
    r->First = traceOf(spec, 0);
    r->Second = traceOf(secondSpec ? *secondSpec : spec, 1);
    return r;
}

inline std::unique_ptr<HardCopyLineRecord> singleRecord(const TraceSpec& spec) {
    auto r = std::make_unique<HardCopyLineRecord>();
    r->Kind = HardCopyLineRecord::kSingleChannel;
    r->First = traceOf(spec, 0);
    return r;
}

}  // namespace qv::test
