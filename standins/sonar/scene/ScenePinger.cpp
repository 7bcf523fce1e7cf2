#include "standins/sonar/scene/ScenePinger.h"

#include <algorithm>
#include <climits>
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
        if (auto it = schedules_.find(subsystem); it != schedules_.end()) {
            nextPing_[subsystem] = it->second.ping;
            schedules_.erase(it);
        }
        return;
    }
    auto [it, added] = schedules_.try_emplace(subsystem);
    Schedule& s = it->second;
    if (added) {
        if (auto was = nextPing_.find(subsystem); was != nextPing_.end()) s.ping = was->second;
    }
    s.intervalMs = std::max<uint32_t>(intervalMs, 1);
    s.channels = std::max<uint8_t>(channels, 1);
}

bool ScenePinger::pinging(uint8_t subsystem) const {
    return schedules_.count(subsystem) != 0;
}

std::optional<int64_t> ScenePinger::nextDueMs() const {
    std::optional<int64_t> due;
    for (const auto& [subsystem, s] : schedules_) {
        const int64_t at = s.started ? s.nextMs : INT64_MIN;  // a new schedule starts at the next step
        if (!due || at < *due) due = at;
    }
    return due;
}

int ScenePinger::sendPing(uint8_t subsystem, const Schedule& s, const PingStamp& stamp) {
    int sent = 0;
    auto out = [&](SonarMessagePtr m) {
        if (!m) return;
        send_(std::move(m));
        ++sent;
    };
    if (isElementSubsystem(subsystem)) {
        for (auto& m : scene_.elementPing(stamp, subsystem)) out(std::move(m));
    } else if (isSideScanSubsystem(subsystem)) {
        for (uint8_t channel : {uint8_t{0}, uint8_t{1}}) out(scene_.sideScanPing(stamp, subsystem, channel));
    } else {
        for (uint8_t channel = 0; channel < s.channels; ++channel) out(scene_.subBottomPing(stamp, channel));
    }
    return sent;
}

int ScenePinger::step(int64_t nowMs) {
    int sent = 0;
    const int64_t clockNow = clock_ ? clock_() : 0;
    for (auto& [subsystem, s] : schedules_) {
        if (!s.started) {
            s.started = true;
            s.firstMs = nowMs;
            s.nextMs = nowMs;
        }
        Counts& counts = counts_[subsystem];
        for (int n = 0; n < kMaxCatchUpPings && s.nextMs <= nowMs; ++n) {
            if (room_ && !room_()) {
                ++counts.dropped;
            } else {
                // A ping made late in the schedule carries the time it was due.
                const int64_t unixMs = clock_ ? clockNow - (nowMs - s.nextMs)
                                              : scene_.settings().startUnixMs + (s.nextMs - s.firstMs);
                const int messages = sendPing(subsystem, s, PingStamp{s.ping, unixMs});
                if (messages > 0) ++counts.pings;
                counts.messages += static_cast<uint64_t>(messages);
                sent += messages;
            }
            ++s.ping;
            s.nextMs += s.intervalMs;
        }
        if (s.nextMs <= nowMs) s.nextMs = nowMs + s.intervalMs;  // gave up catching up
    }
    return sent;
}

}  // namespace qv::standin
