#include "standins/sonar/scene/ScenePinger.h"

#include <algorithm>
#include <chrono>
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
    s.intervalMs = intervalMs;
    s.channels = std::max<uint8_t>(channels, 1);
}

bool ScenePinger::pinging(uint8_t subsystem) const {
    return schedules_.count(subsystem) != 0;
}

bool ScenePinger::mayGo(const Schedule& s) const {
    if (reading_ && !reading_()) return false;
    const Room& room = s.intervalMs == 0 && freeRunningRoom_ ? freeRunningRoom_ : room_;
    return !room || room();
}

std::optional<int64_t> ScenePinger::nextDueMs() const {
    std::optional<int64_t> due;
    for (const auto& [subsystem, s] : schedules_) {
        // As fast as the link takes: waits for room (the caller waits on the link meanwhile).
        if (s.started && s.intervalMs == 0 && !mayGo(s)) continue;
        const int64_t at = s.started ? s.nextMs : INT64_MIN;  // a new schedule starts at the next step
        if (!due || at < *due) due = at;
    }
    return due;
}

std::vector<SonarMessagePtr> ScenePinger::makePing(uint8_t subsystem, const Schedule& s, const PingStamp& stamp) {
    std::vector<SonarMessagePtr> made;
    if (isElementSubsystem(subsystem)) {
        made = scene_.elementPing(stamp, subsystem);
    } else if (isSideScanSubsystem(subsystem)) {
        for (uint8_t channel : {uint8_t{0}, uint8_t{1}}) made.push_back(scene_.sideScanPing(stamp, subsystem, channel));
    } else {
        for (uint8_t channel = 0; channel < s.channels; ++channel) made.push_back(scene_.subBottomPing(stamp, channel));
    }
    return made;
}

// Whether making every ping as it goes would take more than the pinger's share of the time.
bool ScenePinger::ringServes() const {
    double load = 0;
    for (const auto& [subsystem, s] : schedules_) {
        if (s.intervalMs == 0) return true;
        if (auto r = rings_.find(subsystem); r != rings_.end()) load += r->second.makeMs / s.intervalMs;
    }
    return load >= makingShare_;
}

int ScenePinger::sendPing(uint8_t subsystem, const Schedule& s, const PingStamp& stamp, bool fromRing) {
    int sent = 0;
    Counts& counts = counts_[subsystem];
    auto out = [&](SonarMessagePtr m) {
        if (!m) return;
        counts.bytes += m->wireBytes().size();
        send_(std::move(m));
        ++sent;
    };
    Ring& ring = rings_[subsystem];
    std::vector<SonarMessagePtr>& slot = ring.kept[stamp.ping % kRingPings];
    // Element pings carry their own headers: they are always made.
    const size_t messages = isSideScanSubsystem(subsystem) ? 2 : s.channels;
    if (fromRing && !isElementSubsystem(subsystem) && slot.size() == messages && stamp.ping % kRemakeEvery != 0) {
        for (const SonarMessagePtr& kept : slot) {
            if (!kept) continue;
            SonarMessagePtr m = copyMessage(*kept);
            if (!m) continue;
            scene_.restamp(*m, stamp);
            out(std::move(m));
        }
        if (sent > 0) ++counts.fromRing;
        return sent;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<SonarMessagePtr> made = makePing(subsystem, s, stamp);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ring.makeMs = ring.makeMs == 0 ? ms : 0.8 * ring.makeMs + 0.2 * ms;
    const bool keep = fromRing && !isElementSubsystem(subsystem);
    if (keep) slot.clear();
    for (SonarMessagePtr& m : made) {
        if (keep && m) {
            if (SonarMessagePtr copy = copyMessage(*m)) slot.push_back(std::move(copy));
        }
        out(std::move(m));
    }
    return sent;
}

int ScenePinger::step(int64_t nowMs) {
    int sent = 0;
    const int64_t clockNow = clock_ ? clock_() : 0;
    fromRing_ = ringServes();
    // The paced subsystems first (a paced ping without room is lost), then the free-running
    // ones in turn, the first of them moving on each step.
    std::vector<std::pair<uint8_t, Schedule*>> order;
    std::vector<std::pair<uint8_t, Schedule*>> freeRunning;
    for (auto& [subsystem, s] : schedules_) {
        if (!s.started) {
            s.started = true;
            s.firstMs = nowMs;
            s.nextMs = nowMs;
        }
        (s.intervalMs == 0 ? freeRunning : order).emplace_back(subsystem, &s);
    }
    if (!freeRunning.empty()) {
        const size_t first = turn_++ % freeRunning.size();
        std::rotate(freeRunning.begin(), freeRunning.begin() + static_cast<std::ptrdiff_t>(first), freeRunning.end());
    }
    const size_t paced = order.size();
    int64_t late = 0;
    for (size_t i = 0; i < paced; ++i) late = std::max(late, nowMs - order[i].second->nextMs);
    if (late > kLateMs) ++lateness_.lateSteps;
    lateness_.longestMs = std::max(lateness_.longestMs, late);
    order.insert(order.end(), freeRunning.begin(), freeRunning.end());
    std::vector<bool> waiting(order.size(), false);  // a free-running subsystem without room
    for (int n = 0; n < kMaxCatchUpPings; ++n) {
        if (n > 0 && drain_) drain_();
        bool any = false;
        for (size_t i = 0; i < order.size(); ++i) {
            auto& [subsystem, sp] = order[i];
            Schedule& s = *sp;
            if (waiting[i] || s.nextMs > nowMs) continue;
            Counts& counts = counts_[subsystem];
            const bool mayGoNow = mayGo(s);
            // As fast as the receiver takes them: no room is no ping yet, not a lost one.
            if (i >= paced && !mayGoNow) {
                waiting[i] = true;
                if (!reading_ || reading_()) ++counts.heldBack;
                continue;
            }
            any = true;
            if (reading_ && !reading_()) {
                // The pings dropped since the last one sent were the stopped receiver's too.
                counts.dropped -= s.droppedSinceSent;
                counts.unread += s.droppedSinceSent + 1;
                s.droppedSinceSent = 0;
            } else if (!mayGoNow) {
                ++counts.dropped;
                ++s.droppedSinceSent;
            } else {
                // A ping made late in the schedule carries the time it was due.
                const int64_t unixMs = clock_ ? clockNow - (nowMs - s.nextMs)
                                              : scene_.settings().startUnixMs + (s.nextMs - s.firstMs);
                const int messages = sendPing(subsystem, s, PingStamp{s.ping, unixMs}, fromRing_);
                s.droppedSinceSent = 0;
                if (messages > 0) ++counts.pings;
                counts.messages += static_cast<uint64_t>(messages);
                sent += messages;
            }
            ++s.ping;
            s.nextMs += s.intervalMs;
        }
        if (!any) break;
    }
    for (auto& [subsystem, sp] : order)
        if (sp->nextMs <= nowMs) sp->nextMs = nowMs + sp->intervalMs;  // gave up catching up
    return sent;
}

}  // namespace qv::standin
