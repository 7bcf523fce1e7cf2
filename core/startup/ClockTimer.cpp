#include "core/startup/ClockTimer.h"

#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"

namespace qv::startup {

void clockTimerTick() {
    if (timeSyncSettings().source() == static_cast<int>(TimeSyncMode::Cpu)) timeSync().cpuTick();
}

}  // namespace qv::startup
