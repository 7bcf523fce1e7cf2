#include "common/engineresults/SensorSlotTexts.h"

#include <cstdio>

namespace qv {

SensorSlotTexts sensorSlotTexts(const SensorSlotStatistics& slot) {
    SensorSlotTexts t;
    // Both counts travel modulo 10^9, so they always fit a signed 32-bit "%d".
    t.total = std::to_string(static_cast<int32_t>(slot.received));
    t.notProcessed = std::to_string(static_cast<int32_t>(slot.notProcessed));
    if (slot.rate > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(slot.rate));
        t.rate = text;
    } else {
        t.rate = "---";
    }
    return t;
}

}  // namespace qv
