#pragma once
// What the engine's main window does every 250 ms, without the window: the sensor statistics,
// the status and check-status bodies and the counter texts from the channel counters, the
// close request, and the three status messages to Quorvane. EngineStatus and
// EngineCheckStatus go out whenever channel 0 processed a ping since the last send and
// otherwise every eleventh tick; EngineSensorStatistics whenever one of the main sources
// counted a message, else every eleventh tick.

#include <string>

#include "common/engineresults/EngineStatusBodies.h"
#include "engine/core/EngineOutput.h"
#include "engine/core/EngineRecords.h"
#include "engine/sensors/SituationState.h"
#include "engine/window/SensorRates.h"

namespace qv::engine {

// The seven counters of the main window, formatted.
struct CounterTexts {
    std::string processedPings;
    std::string partialPings;
    std::string detectedAltitudes;
    std::string lastAltitude;     // "%7.3f"
    std::string soundVelocity;    // "%7.2f"
    std::string portAngleSets;
    std::string starboardAngleSets;
};

class StatusTick {
public:
    static constexpr int kQuietTicks = 10;

    struct Result {
        bool close = false;            // a shutdown was requested
        bool altitudeChanged = false;  // draw the last altitude in red
        CounterTexts texts;
    };

    StatusTick(EngineRecords& records, SituationState& situation, EngineOutput& output);

    Result step();

    const EngineStatus& engineStatus() const { return status_; }
    const EngineCheckStatus& checkStatus() const { return check_; }
    const EngineSensorStatistics& sensorStatistics() const { return sensors_; }

private:
    void queue(uint16_t type, std::span<const uint8_t> body);

    EngineRecords& records_;
    SituationState& situation_;
    EngineOutput& output_;
    SensorRates rates_;
    EngineStatus status_;
    EngineCheckStatus check_;
    EngineSensorStatistics sensors_;
    uint32_t pingsAtLastSend_ = 0;
    int statusCountdown_ = kQuietTicks;
    std::array<uint32_t, 5> sensorTotalsAtLastSend_{};
    int sensorCountdown_ = kQuietTicks;
};

}  // namespace qv::engine
