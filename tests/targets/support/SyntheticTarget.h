#pragma once
// Synthetic targets for the geometry and view tests: pings described by the few header
// fields the builders read, with sample values that tell the pings apart.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "targets/model/Target.h"

namespace qv::glimmark::test {

struct PingSpec {
    int32_t number = 1;
    bool port = false;         // message-header channel and SonarDataHeader side 0
    int16_t speed = 0;         // tenths of a knot
    uint32_t timeMs = 0;       // ping time of day
    int samples = 400;
    uint32_t intervalNs = 20000;  // 0.015 m per sample at 1500 m/s
    int32_t bottom = 0;        // bottom sample index
    uint32_t startSample = 0;
    // Display value of sample k; default: 10 + ping number, all samples.
    std::function<uint8_t(int)> value;
};

// The SonarDataMessage Quorvane sends for such a ping (its own target ping builder).
SonarMessagePtr makePingMessage(const PingSpec& spec);

struct TargetSpec {
    int32_t systemType = 0;
    int32_t centrePing = 1;
    int32_t centreSample = 0;
    int32_t soundSpeed = 1500;
    double groundRange = 0;
    double pixelSize = 0.1;
    uint32_t state = 3;
};

// A target holding the pings in slot order, each stored through target::addPing; its marked
// ping and main ping are the one numbered centrePing.
std::unique_ptr<target> makeTarget(const TargetSpec& spec, const std::vector<PingSpec>& pings);

// count pings numbered first, first + 1, ... each `stepMs` after the one before, at `speed`.
std::vector<PingSpec> pingRun(int count, int32_t first, int16_t speed, uint32_t stepMs,
                              const PingSpec& like = {});

}  // namespace qv::glimmark::test
