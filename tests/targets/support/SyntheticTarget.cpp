#include "tests/targets/support/SyntheticTarget.h"

#include "common/messages/SonarMessageHeader.h"

namespace qv::targets::test {

PingRecord makePing(const PingSpec& s) {
    PingRecord p;
    initMessageHeader(&p.message);
    p.message.type = 80;
    p.message.channel = s.port ? 0 : 1;
    p.message.bodySize = 240 + 2 * static_cast<uint32_t>(s.samples);
    p.header.pingNumber = static_cast<uint32_t>(s.number);
    p.header.traceChannel = s.port ? 0 : 1;
    p.header.speed = s.speed;
    p.header.millisecondsToday = s.timeMs;
    p.header.sampleCount = static_cast<uint16_t>(s.samples);
    p.header.sampleInterval = s.intervalNs;
    p.header.reserved232 = s.bottom;
    p.header.startDepth = s.startSample;
    p.samples.resize(static_cast<size_t>(s.samples));
    for (int k = 0; k < s.samples; ++k) {
        p.samples[static_cast<size_t>(k)] =
            s.value ? s.value(k) : static_cast<uint16_t>((10 + s.number) & 0xFF);
    }
    return p;
}

std::unique_ptr<target> makeTarget(const TargetSpec& spec, const std::vector<PingSpec>& pings) {
    auto t = std::make_unique<target>();
    TargetRecord& r = t->record;
    r.state = spec.state;
    r.systemType = spec.systemType;
    r.centrePing = spec.centrePing;
    r.centreSample = spec.centreSample;
    r.soundSpeed = spec.soundSpeed;
    r.groundRange = spec.groundRange;
    r.pixelSize = spec.pixelSize;
    r.pingCount = static_cast<int32_t>(pings.size());
    for (size_t i = 0; i < 256; ++i) {  // a palette unlike the grey ramp
        r.palette[i] = static_cast<uint8_t>(i);
        r.palette[256 + i] = static_cast<uint8_t>(255 - i);
        r.palette[512 + i] = static_cast<uint8_t>(i / 2);
    }
    for (size_t i = 0; i < pings.size(); ++i) {
        t->pings[i] = std::make_unique<PingRecord>(makePing(pings[i]));
        if (pings[i].number == spec.centrePing) t->mainPing = t->pings[i].get();
    }
    return t;
}

std::vector<PingSpec> pingRun(int count, int32_t first, int16_t speed, uint32_t stepMs,
                              const PingSpec& like) {
    std::vector<PingSpec> out;
    for (int i = 0; i < count; ++i) {
        PingSpec p = like;
        p.number = first + i;
        p.speed = speed;
        p.timeMs = like.timeMs + static_cast<uint32_t>(i) * stepMs;
        out.push_back(p);
    }
    return out;
}

}  // namespace qv::targets::test
