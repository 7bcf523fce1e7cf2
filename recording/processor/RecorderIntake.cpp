#include "recording/processor/RecorderIntake.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/messages/MessageTypes.h"
#include "common/messages/PingTally.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/settings/StorageIF.h"
#include "platform/Clock.h"

namespace qv {

bool RecorderIntake::madeHere(int32_t source, uint8_t subsystem) {
    return source == MessageSourceDisplay || (source == MessageSourceSonarData && isMotionTolerantSubsystem(subsystem));
}

RecorderIntake::RecorderIntake(StorageIF& storage, RecorderQueue& queue) : storage_(storage), queue_(queue) {}

void RecorderIntake::control() {
    movePlayed();
    if (storage_.changeCount() == controlQueued_) return;
    auto inForce = std::make_shared<ControlInForce>(storage_.controlInForce());
    controlQueued_ = inForce->changeCount;
    const bool records = inForce->control.recordCommand == RecordCommandRecord;
    if (records && !recordingHere_) {
        // A new recording's count of pings left out starts here, at its place in the stream;
        // a stopped one's stays said until then.
        behindAtRecordingStart_.store(pingsBehind_.load());
        recordedHere_ = true;
    }
    const bool changed = records != recordingHere_;
    recordingHere_ = records;
    queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::Control, .control = std::move(inForce)});
    if (changed) publishLag(true);
}

void RecorderIntake::idle() {
    movePlayed();
    if (!idleQueued_.exchange(true)) queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::Idle});
    publishLag(false);
}

RecorderIntake::PingUnderWay* RecorderIntake::pingOf(const SonarMessage& message, size_t cost, bool& starts) {
    uint32_t number = 0;
    starts = false;
    if (!PingTally::pingNumber(message, number)) return nullptr;
    PingUnderWay& ping = pings_[message.header.subsystem];
    starts = tally_.startsPing(message);
    if (starts) {
        if (ping.bytes > largestPing_.load()) largestPing_.store(ping.bytes);
        ping = PingUnderWay{.ticket = ++nextTicket_};
    }
    ping.bytes += cost;
    return &ping;
}

void RecorderIntake::message(SonarMessagePtr message, int32_t source, int32_t extra) {
    const SonarMessage& m = *message;
    const uint8_t subsystem = m.header.subsystem;
    const size_t cost = RecorderQueue::bytesOf(m);
    bool starts = false;
    PingUnderWay* const ping = pingOf(m, cost, starts);
    const bool played = source == MessageSourcePlayback || source == MessageSourceBathyEnginePlayback;
    movePlayed();
    if (played && (!played_.empty() || !queue_.fits(cost))) {
        // A file can wait for the disk: its messages wait here, in their order, and the live
        // stream goes on.
        played_.push_back(Waiting{std::move(message), source, extra});
        playedWaiting_.store(true);
        return;
    }
    const bool sonarPing = !madeHere(source, subsystem);
    if (ping == nullptr) {
        if (queue_.fits(cost)) push(std::move(message), source, extra, 0);
        else leaveOut(subsystem, false);
        return;
    }
    if (starts) {
        ping->leavingOut = !queue_.fits(cost);
        if (ping->leavingOut) {
            leaveOut(subsystem, sonarPing);
            return;
        }
    } else if (ping->leavingOut) {
        return;
    } else if (!queue_.fitsWithin(cost, hardLimit()) && queue_.withdraw(ping->ticket, ping->queued)) {
        // Its rest would take the queue past its hard limit: the ping is left out whole. (One
        // the writer has begun goes on: its rest goes in.)
        ping->leavingOut = true;
        leaveOut(subsystem, sonarPing);
        return;
    }
    push(std::move(message), source, extra, ping->ticket);
    ++ping->queued;
}

void RecorderIntake::leftOut(const SonarMessage& message, int32_t source) {
    bool starts = false;
    PingUnderWay* const ping = pingOf(message, RecorderQueue::bytesOf(message), starts);
    if (ping != nullptr && !starts) {
        if (ping->leavingOut) return;
        // What of the ping is queued is taken out again, so it is left out whole.
        starts = queue_.withdraw(ping->ticket, ping->queued);
    }
    if (ping != nullptr) ping->leavingOut = true;
    leaveOut(message.header.subsystem, ping != nullptr && starts && !madeHere(source, message.header.subsystem));
}

void RecorderIntake::push(SonarMessagePtr message, int32_t source, int32_t extra, uint64_t ticket) {
    queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::Message,
                                    .message = std::move(message),
                                    .source = source,
                                    .extra = extra,
                                    .ping = ticket,
                                    .queuedAtMs = platform::clock().monotonicMs()},
                true);
    publishLag(false);
}

void RecorderIntake::movePlayed() {
    while (!played_.empty()) {
        Waiting& next = played_.front();
        const size_t cost = RecorderQueue::bytesOf(*next.message);
        if (!queue_.fits(cost)) return;
        // Played pings wait whole: each goes in as its own ping, never left out.
        bool starts = false;
        PingUnderWay* const ping = pingOf(*next.message, cost, starts);
        push(std::move(next.message), next.source, next.extra, ping != nullptr ? ping->ticket : 0);
        if (ping != nullptr) ++ping->queued;
        played_.pop_front();
    }
    playedWaiting_.store(false);
}

void RecorderIntake::leaveOut(uint8_t subsystem, bool sonarPing) {
    if (sonarPing) {
        if (recordingHere_) {
            behindBySubsystem_[subsystem].fetch_add(1);
            pingsBehind_.fetch_add(1);
        } else {
            (recordedHere_ ? stoppedAfter_ : stoppedBefore_).fetch_add(1);
        }
    }
    leftOutSinceEmpty_.store(true);
    publishLag(false);
}

bool RecorderIntake::playbackRoom() const {
    return !playedWaiting_.load() && queue_.bytes() < queue_.capacity() / 2;
}

void RecorderIntake::wrote(bool queueEmpty) {
    if (queueEmpty) leftOutSinceEmpty_.store(false);
    publishLag(false);
}

void RecorderIntake::countNotWrittenAtExit(uint8_t subsystem) {
    behindBySubsystem_[subsystem].fetch_add(1);
    pingsBehind_.fetch_add(1);
    notWrittenAtExit_.fetch_add(1);
}

void RecorderIntake::publishLag(bool force) {
    const int64_t now = platform::clock().monotonicMs();
    std::lock_guard lock(publishMutex_);
    const int64_t lag = queue_.lagMs(now);
    const bool lagging = lag >= kBehindLagMs;
    const bool behind = lagging || leftOutSinceEmpty_.load();
    const uint64_t count = pingsBehind_.load() - behindAtRecordingStart_.load();
    // A lag that grows is said again now and then; a change of state or count at once.
    const bool due = force || behind != saidBehind_ || count != saidCount_ || lagging != saidLag_ ||
                     (behind && (now < saidAtMs_ || now - saidAtMs_ >= kLagPublishMs));
    if (!due) return;
    saidBehind_ = behind;
    saidCount_ = count;
    saidLag_ = lagging;
    saidAtMs_ = now;
    const auto bytes = static_cast<uint64_t>(queue_.bytes());
    storage_.modifyStatus([&](StorageStatus& s) {
        s.recordBehind = behind;
        s.recordLagMs = behind ? lag : 0;
        s.recordLagBytes = behind ? bytes : 0;
        s.pingsNotRecordedBehind = count;
    });
}

RecorderIntake::Counts RecorderIntake::counts() const {
    Counts c{pingsBehind_.load(), notWrittenAtExit_.load(), stoppedBefore_.load(), stoppedAfter_.load(), {}};
    for (size_t s = 0; s < behindBySubsystem_.size(); ++s) {
        if (const uint64_t n = behindBySubsystem_[s].load()) c.bySubsystem.emplace_back(static_cast<uint8_t>(s), n);
    }
    return c;
}

}  // namespace qv
