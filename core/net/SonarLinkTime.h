#pragma once
// What a sonar link needs of the program clock and of time synchronisation, so the link
// can be driven by a test's own clock and corrections. ProgramLinkTime is the program's.

#include <cstdint>

#include "core/clock/TimeStamp.h"

namespace qv::net {

class SonarLinkTime {
public:
    virtual ~SonarLinkTime() = default;
    virtual std::int64_t tickMs() = 0;
    virtual TimeStamp programTime() = 0;
    // The sonar sets the time: set the computer clock to it and re-base the program clock.
    virtual void setTime(const TimeStamp& time) = 0;
    // The sonar sends an offset: the program time becomes ms milliseconds earlier.
    virtual void slew(std::int32_t ms) = 0;
    // A reply to our time query: the correction to send back (0 none; magnitude above 9999:
    // send the full time).
    virtual std::int32_t sonarSample(std::int32_t latencyMs, const TimeStamp& sonarTime,
                                     const TimeStamp& localTime) = 0;
};

}  // namespace qv::net
