#include "core/net/ProgramLinkTime.h"

#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"

namespace qv::net {

std::int64_t ProgramLinkTime::tickMs() { return getTickMs(); }

TimeStamp ProgramLinkTime::programTime() { return getProgramTime(); }

void ProgramLinkTime::setTime(const TimeStamp& time) {
    TimeStamp copy = time;  // the setter may replace a time it cannot convert
    setComputerClock(copy);
    resyncProgramClock();
}

void ProgramLinkTime::slew(std::int32_t ms) { slewProgramClock(ms); }

std::int32_t ProgramLinkTime::sonarSample(std::int32_t latencyMs, const TimeStamp& sonarTime,
                                          const TimeStamp& localTime) {
    return sync_.sonarSample(latencyMs, sonarTime, localTime);
}

SonarLinkTime& programLinkTime() {
    static ProgramLinkTime time(timeSync());
    return time;
}

}  // namespace qv::net
