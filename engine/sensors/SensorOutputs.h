#pragma once
// The engine's messages made from one sensor input: any of attitude (3001), environment
// (3002), altitude (3003), position (3004) and fix quality (3005), all with the input's time
// (or the time the input itself carries) and its sequence byte.

#include <cstdint>
#include <optional>

#include "common/engineresults/BathySensorMessages.h"
#include "engine/core/EngineOutput.h"

namespace qv::engine {

class SensorOutputs {
public:
    SensorOutputs(uint32_t seconds, uint32_t nanoseconds, uint8_t sequence)
        : seconds_(seconds), nanoseconds_(nanoseconds), sequence_(sequence) {}

    void setTime(uint32_t seconds, uint32_t nanoseconds) {
        seconds_ = seconds;
        nanoseconds_ = nanoseconds;
    }
    uint32_t seconds() const { return seconds_; }
    uint32_t nanoseconds() const { return nanoseconds_; }

    // Each output, made empty on first use.
    BathyAttitudeBody& attitude() { return attitude_ ? *attitude_ : attitude_.emplace(); }
    BathyEnvironmentBody& environment() { return environment_ ? *environment_ : environment_.emplace(); }
    BathyAltitudeBody& altitude() { return altitude_ ? *altitude_ : altitude_.emplace(); }
    BathyPositionBody& position() { return position_ ? *position_ : position_.emplace(); }
    BathyFixQualityBody& fixQuality() { return fixQuality_ ? *fixQuality_ : fixQuality_.emplace(); }

    // Whether any output has a validity bit.
    bool anyBits() const;
    // Sends the outputs in type order: every one made, or with onlyWithBits those with a
    // validity bit. Returns how many went out, or -1 when a message could not be allocated.
    int send(EngineOutput& output, bool onlyWithBits);

private:
    uint32_t seconds_;
    uint32_t nanoseconds_;
    uint8_t sequence_;
    std::optional<BathyAttitudeBody> attitude_;
    std::optional<BathyEnvironmentBody> environment_;
    std::optional<BathyAltitudeBody> altitude_;
    std::optional<BathyPositionBody> position_;
    std::optional<BathyFixQualityBody> fixQuality_;
};

}  // namespace qv::engine
