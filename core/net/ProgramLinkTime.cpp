#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/net/SonarLinkTime.h"

namespace qv::net {
namespace {

class ProgramLinkTime final : public SonarLinkTime {
public:
    std::int64_t tickMs() override { return getTickMs(); }
    TimeStamp programTime() override { return getProgramTime(); }
    void setTime(const TimeStamp& time) override {
        TimeStamp copy = time;  // the setter may replace a time it cannot convert
        setComputerClock(copy);
        resyncProgramClock();
    }
    void slew(std::int32_t ms) override { slewProgramClock(ms); }
    std::int32_t sonarSample(std::int32_t latencyMs, const TimeStamp& sonarTime,
                             const TimeStamp& localTime) override {
        return timeSync().sonarSample(latencyMs, sonarTime, localTime);
    }
};

}  // namespace

SonarLinkTime& programLinkTime() {
    static ProgramLinkTime time;
    return time;
}

}  // namespace qv::net
