#pragma once
// The sensor statistics block of the engine's status: per source its counts and its average
// rate over the arrival times of its last ten messages. A source that stops keeps its rate
// for 49 ticks and shows 0 from the 50th.

#include <array>

#include "common/engineresults/EngineStatusBodies.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine {

class SensorRates {
public:
    static constexpr int kStillTicks = 50;

    // One tick: the block from the situation's source statistics.
    EngineSensorStatistics update(const SituationState& situation);
    // The rate of a ring of arrival times: the span of its ten entries over the nine
    // intervals they enclose; 0 for an entry never filled or a span of 60 s or more.
    static float rateOf(const SourceStatistics::Snapshot& s);

private:
    std::array<uint32_t, kStatisticsSlotCount> seenAtLastTick_{};
    std::array<int, kStatisticsSlotCount> stillTicks_{};
};

}  // namespace qv::engine
