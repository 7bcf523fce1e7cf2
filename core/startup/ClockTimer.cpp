/*
 * Passes a timer tick on to TimeSync only while the source setting equals Cpu.
 */
#include "core/startup/ClockTimer.h"

#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"

namespace qv::startup {

void clockTimerTick(const TimeSyncSettings& settings, TimeSync& sync) {
    if (settings.source() == static_cast<int>(TimeSyncMode::Cpu)) sync.cpuTick();
}

}  // namespace qv::startup
