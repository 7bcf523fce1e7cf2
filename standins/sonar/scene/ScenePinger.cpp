#include "standins/sonar/scene/ScenePinger.h"

#include <algorithm>
#include <utility>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"

namespace qv::standin {

namespace {

// A stand-in that falls far behind (a stalled test) catches up with this many pings at most.
constexpr int kMaxCatchUpPings = 100;

}  // namespace

ScenePinger::ScenePinger(const SeafloorScene& scene, Sender send)
    : scene_(scene), send_(std::move(send)) {}

void ScenePinger::setPinging(uint8_t subsystem, bool on, uint32_t intervalMs, uint8_t channels) {
    if (!on) {
        schedules_.erase(subsystem);
        return;
    }
    Schedule& s = schedules_[subsystem];
    s.intervalMs = std::max<uint32_t>(intervalMs, 1);
    s.channels = std::max<uint8_t>(channels, 1);
}

bool ScenePinger::pinging(uint8_t subsystem) const {
    return schedules_.count(subsystem) != 0;
}

int ScenePinger::step(int64_t nowMs) {
    int sent = 0;
    for (auto& [subsystem, s] : schedules_) {
        if (!s.started) {
            s.started = true;
            s.nextMs = nowMs;
        }
        for (int n = 0; n < kMaxCatchUpPings && s.nextMs <= nowMs; ++n) {
            const bool sideScan = isSideScanSubsystem(subsystem);
            const bool elements = isElementSubsystem(subsystem);
            if (elements) {
                for (auto& m : scene_.elementPing(s.ping, subsystem)) {
                    send_(std::move(m));
                    ++sent;
                }
            } else if (sideScan) {
                for (uint8_t channel : {uint8_t{0}, uint8_t{1}}) {
                    if (auto m = scene_.sideScanPing(s.ping, subsystem, channel)) {
                        send_(std::move(m));
                        ++sent;
                    }
                }
            } else {
                for (uint8_t channel = 0; channel < s.channels; ++channel) {
                    if (auto m = scene_.subBottomPing(s.ping, channel)) {
                        send_(std::move(m));
                        ++sent;
                    }
                }
            }
            ++s.ping;
            s.nextMs += s.intervalMs;
        }
        if (s.nextMs <= nowMs) s.nextMs = nowMs + s.intervalMs;  // gave up catching up
    }
    return sent;
}

}  // namespace qv::standin
