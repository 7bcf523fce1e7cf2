#pragma once
// The sonar links' time through the program clock and a TimeSync.

#include "core/net/SonarLinkTime.h"

namespace qv {
class ProgramClock;
class TimeSync;
}  // namespace qv

namespace qv::net {

class ProgramLinkTime final : public SonarLinkTime {
public:
    ProgramLinkTime(ProgramClock& clock, TimeSync& sync) : clock_(clock), sync_(sync) {}
    std::int64_t tickMs() override;
    TimeStamp programTime() override;
    void setTime(const TimeStamp& time) override;
    void slew(std::int32_t ms) override;
    std::int32_t sonarSample(std::int32_t latencyMs, const TimeStamp& sonarTime, const TimeStamp& localTime) override;

private:
    ProgramClock& clock_;
    TimeSync& sync_;
};

}  // namespace qv::net
