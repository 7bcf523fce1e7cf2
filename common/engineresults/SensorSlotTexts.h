#pragma once
// The three texts of one auxiliary source's statistics as both programs' auxiliary sensor
// dialogs show them: the total and the not-processed count as "%d", the average rate as
// "%5.2f" while above 0, else "---" (none was measured).

#include <string>

#include "common/engineresults/EngineStatusBodies.h"

namespace qv {

struct SensorSlotTexts {
    std::string total;
    std::string notProcessed;
    std::string rate;
    bool operator==(const SensorSlotTexts&) const = default;
};

SensorSlotTexts sensorSlotTexts(const SensorSlotStatistics& slot);

}  // namespace qv
