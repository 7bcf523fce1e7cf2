/*
 * Passes each SonarLinkTime call on to the program clock or the TimeSync; it holds only
 * references, so both must outlive it. setTime alone takes two steps, resyncing the program clock
 * after the computer clock has been set.
 */
#include "core/net/ProgramLinkTime.h"

#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"

namespace qv::net {

std::int64_t ProgramLinkTime::tickMs() { return clock_.getTickMs(); }

TimeStamp ProgramLinkTime::programTime() { return clock_.getProgramTime(); }

void ProgramLinkTime::setTime(const TimeStamp& time) {
    TimeStamp copy = time;  // the setter may replace a time it cannot convert
    clock_.setComputerClock(copy);
    clock_.resyncProgramClock();
}

void ProgramLinkTime::slew(std::int32_t ms) { clock_.slewProgramClock(ms); }

std::int32_t ProgramLinkTime::sonarSample(std::int32_t latencyMs, const TimeStamp& sonarTime,
                                          const TimeStamp& localTime) {
    return sync_.sonarSample(latencyMs, sonarTime, localTime);
}

}  // namespace qv::net
