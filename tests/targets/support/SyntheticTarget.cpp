/*
 * Turns short ping descriptions into the messages and targets the view and geometry tests work on.
 * pingRun numbers and times a series, makePingMessage encodes one ping, and makeTarget fills a
 * record and hands each encoded ping to target::addPing under its place in the list.
 */
#include "tests/targets/support/SyntheticTarget.h"

#include "display/targetexport/TargetMessages.h"

namespace qv::glimmark::test {

SonarMessagePtr makePingMessage(const PingSpec& s) {
    SonarDataHeader h{};
    h.pingNumber = static_cast<uint32_t>(s.number);
    h.speed = s.speed;
    h.millisecondsToday = s.timeMs;
    h.sampleCount = static_cast<uint16_t>(s.samples);
    h.sampleInterval = s.intervalNs;
    h.startDepth = s.startSample;
    std::vector<uint8_t> values(static_cast<size_t>(s.samples));
    for (int k = 0; k < s.samples; ++k) {
        // The default wraps at 256: ping 100 gives 110 throughout, ping 250 gives 4.
        values[static_cast<size_t>(k)] = s.value ? s.value(k) : static_cast<uint8_t>(10 + s.number);
    }
    TargetPing ping;
    // The ping keeps a pointer to the local h, so the message has to be built before this function
    // returns.
    ping.header = &h;
    ping.values = values;
    ping.traceChannel = s.port ? 0u : 1u;
    ping.bottomSample = s.bottom;
    return buildTargetPing(targetMessageHeader(20, s.port ? 0 : 1), ping);
}

std::unique_ptr<target> makeTarget(const TargetSpec& spec, const std::vector<PingSpec>& pings) {
    auto t = std::make_unique<target>();
    TargetRecord& r = t->record;
    r.systemType = spec.systemType;
    r.markedPing = r.centrePing = spec.centrePing;
    r.markedSample = r.centreSample = spec.centreSample;
    r.soundSpeed = spec.soundSpeed;
    r.groundRange = spec.groundRange;
    r.pixelSize = spec.pixelSize;
    r.pingCount = static_cast<int32_t>(pings.size());
    // The three runs of 256 differ, so a mixed-up order shows: entry 200 holds 200, 55 and 100.
    for (size_t i = 0; i < 256; ++i) {  // a palette unlike the grey ramp
        r.palette[i] = static_cast<uint8_t>(i);
        r.palette[256 + i] = static_cast<uint8_t>(255 - i);
        r.palette[512 + i] = static_cast<uint8_t>(i / 2);
    }
    for (size_t i = 0; i < pings.size(); ++i) t->addPing(static_cast<int>(i), *makePingMessage(pings[i]));
    r.state = spec.state;
    return t;
}

std::vector<PingSpec> pingRun(int count, int32_t first, int16_t speed, uint32_t stepMs,
                              const PingSpec& like) {
    std::vector<PingSpec> out;
    for (int i = 0; i < count; ++i) {
        PingSpec p = like;
        p.number = first + i;
        p.speed = speed;
        // Times count from the pattern's own: with 100 ms steps the third ping is 200 ms after it.
        p.timeMs = like.timeMs + static_cast<uint32_t>(i) * stepMs;
        out.push_back(p);
    }
    return out;
}

}  // namespace qv::glimmark::test
