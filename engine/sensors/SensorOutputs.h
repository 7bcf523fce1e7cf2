#pragma once
// The engine's messages made from one sensor input: any of attitude (3001), environment
// (3002), altitude (3003), position (3004) and fix quality (3005), all with the input's time
// (or the time the input itself carries) and its sequence byte.

#include <cstdint>
#include <optional>
#include <utility>

#include "common/engineresults/BathySensorMessages.h"
#include "engine/core/EngineOutput.h"

namespace qv::engine {

// The bodies one input gave, before they get their time.
struct SensorBodies {
    std::optional<BathyAttitudeBody> attitudeBody;
    std::optional<BathyEnvironmentBody> environmentBody;
    std::optional<BathyAltitudeBody> altitudeBody;
    std::optional<BathyPositionBody> positionBody;
    std::optional<BathyFixQualityBody> fixQualityBody;

    // Each body, made empty on first use.
    BathyAttitudeBody& attitude() { return attitudeBody ? *attitudeBody : attitudeBody.emplace(); }
    BathyEnvironmentBody& environment() { return environmentBody ? *environmentBody : environmentBody.emplace(); }
    BathyAltitudeBody& altitude() { return altitudeBody ? *altitudeBody : altitudeBody.emplace(); }
    BathyPositionBody& position() { return positionBody ? *positionBody : positionBody.emplace(); }
    BathyFixQualityBody& fixQuality() { return fixQualityBody ? *fixQualityBody : fixQualityBody.emplace(); }

    // Whether any body has a validity bit.
    bool anyBits() const;
};

class SensorOutputs : public SensorBodies {
public:
    SensorOutputs(uint32_t seconds, uint32_t nanoseconds, uint8_t sequence, SensorBodies bodies = {})
        : SensorBodies(std::move(bodies)), seconds_(seconds), nanoseconds_(nanoseconds), sequence_(sequence) {}

    void setTime(uint32_t seconds, uint32_t nanoseconds) {
        seconds_ = seconds;
        nanoseconds_ = nanoseconds;
    }
    uint32_t seconds() const { return seconds_; }
    uint32_t nanoseconds() const { return nanoseconds_; }

    // Sends the outputs in type order: every one made, or with onlyWithBits those with a
    // validity bit. Returns how many went out, or -1 when a message could not be allocated.
    int send(EngineOutput& output, bool onlyWithBits);

private:
    uint32_t seconds_;
    uint32_t nanoseconds_;
    uint8_t sequence_;
};

}  // namespace qv::engine
