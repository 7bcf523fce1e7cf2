#include "recording/processor/RecorderIntake.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/messages/MessageTypes.h"
#include "common/messages/PingTally.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/bus/DisplayBusMarks.h"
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
    controlInForce_ = inForce;
    commandRecords_ = inForce->control.recordCommand == RecordCommandRecord;
    // The turn the writer takes it up with: the next one when it changes the recording.
    const uint64_t turn = queuedTurn_.load() + (commandRecords_ != recordingHere_.load() ? 1 : 0);
    queue_.push(RecorderQueue::Item{
        .kind = RecorderQueue::Item::Kind::Control, .control = std::move(inForce), .recordTurn = turn});
    if (!openPair_) settleRecording();
}

void RecorderIntake::settleRecording() {
    const bool records = commandRecords_;
    if (records == recordingHere_.load()) return;
    if (records) {
        // A new recording's count of pings left out starts here, at its place in the stream;
        // a stopped one's stays said until then.
        behindAtRecordingStart_.store(pingsBehind_.load());
        recordedHere_ = true;
    }
    const uint64_t turn = queuedTurn_.load() + 1;
    if (!records) {
        // What the writer still has to write of the stopped recording ends here.
        stopPlace_.store(queue_.enteredBytes());
        stopTurn_.store(turn);
    }
    turnAtMs_.store(platform::clock().monotonicMs());
    queuedTurn_.store(turn);
    recordingHere_.store(records);
    publishLag(true);
}

bool RecorderIntake::endsOpenPair(const SonarMessage& message, int32_t mark) {
    // As the writer takes a control record up (StorageDataProcessor::recordStep): not between
    // a completed pair's port and starboard sides; another message of the pair's subsystem
    // first says the starboard side is not coming.
    if (!openPair_ || message.header.subsystem != openPair_->subsystem) return false;
    uint32_t number = 0;
    if (mark == DisplayBusPairStarboard && PingTally::pingNumber(message, number) && number == openPair_->ping) return true;
    openPair_.reset();
    return false;
}

void RecorderIntake::idle() {
    movePlayed();
    if (!openPair_) settleRecording();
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
    const bool sonarPing = !madeHere(source, subsystem);
    const bool pairWasOpen = openPair_.has_value();
    const bool endsPair = endsOpenPair(m, extra);
    // A message that ends the open pair goes in whatever it is: it tells the writer too that
    // the pair is over (where it is not the pair's starboard side, the writer takes a stop up
    // before it and does not record it).
    const bool closesPair = pairWasOpen && !openPair_;
    if (!openPair_) settleRecording();
    if (endsPair || (extra == DisplayBusPairPort && recordingHere_.load())) {
        // The pair's sides go where its port side goes; a stop or start waits for the last.
        uint32_t number = 0;
        if (endsPair) openPair_.reset();
        else if (PingTally::pingNumber(m, number)) openPair_ = OpenPair{subsystem, number};
    }
    if (!recordingHere_.load() && !endsPair && !closesPair &&
        (ping == nullptr || starts || ping->queued == 0 || ping->leavingOut)) {
        // Recording is stopped here: nothing of the stream from here on waits for the disk. (The
        // rest of a ping begun before the stop goes in: its place is the recording's.)
        if (ping != nullptr && starts) {
            ping->leavingOut = true;
            if (sonarPing) countStopped();
        }
        publishLag(false);
        return;
    }
    std::shared_ptr<const StartRecordSet> startRecords = startRecordsHere();
    if (played && (!played_.empty() || !queue_.fits(cost))) {
        // A file can wait for the disk: its messages wait here, in their order, and the live
        // stream goes on.
        played_.push_back(Waiting{std::move(message), source, extra, std::move(startRecords)});
        playedWaiting_.store(true);
        return;
    }
    if (ping == nullptr) {
        if (queue_.fits(cost)) push(std::move(message), source, extra, 0, std::move(startRecords));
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
    push(std::move(message), source, extra, ping->ticket, std::move(startRecords));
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

void RecorderIntake::push(SonarMessagePtr message, int32_t source, int32_t extra, uint64_t ticket,
                          std::shared_ptr<const StartRecordSet> startRecords) {
    queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::Message,
                                    .message = std::move(message),
                                    .source = source,
                                    .extra = extra,
                                    .ping = ticket,
                                    .queuedAtMs = platform::clock().monotonicMs(),
                                    .startRecords = std::move(startRecords)},
                true);
    publishLag(false);
}

std::shared_ptr<const StartRecordSet> RecorderIntake::startRecordsHere() {
    if (startSource_ == nullptr) return nullptr;
    // Before the first control record (none is queued yet) the default one is in force.
    static const StorageControl kNoControl{};
    return startSource_->current(controlInForce_ ? controlInForce_->control : kNoControl);
}

void RecorderIntake::movePlayed() {
    while (!played_.empty()) {
        Waiting& next = played_.front();
        const size_t cost = RecorderQueue::bytesOf(*next.message);
        if (!queue_.fits(cost)) return;
        // Played pings wait whole: each goes in as its own ping, never left out.
        bool starts = false;
        PingUnderWay* const ping = pingOf(*next.message, cost, starts);
        push(std::move(next.message), next.source, next.extra, ping != nullptr ? ping->ticket : 0,
             std::move(next.startRecords));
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
            countStopped();
        }
    }
    leftOutSinceEmpty_.store(true);
    publishLag(false);
}

void RecorderIntake::countStopped() { (recordedHere_ ? stoppedAfter_ : stoppedBefore_).fetch_add(1); }

bool RecorderIntake::playbackRoom() const {
    // While recording is stopped the played stream does not wait for the disk.
    if (!recordingHere_.load() && !playedWaiting_.load()) return true;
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

void RecorderIntake::controlApplied(uint64_t turn) {
    if (turn > appliedTurn_.load()) appliedTurn_.store(turn);
}

uint64_t RecorderIntake::stillWriting(uint64_t taken) const {
    if (appliedTurn_.load() >= stopTurn_.load()) return 0;
    const uint64_t place = stopPlace_.load();
    return place > taken ? place - taken : 0;
}

bool RecorderIntake::placeSaid(int64_t nowMs) const {
    const int64_t at = turnAtMs_.load();
    return appliedTurn_.load() < queuedTurn_.load() && (nowMs < at || nowMs - at >= kPlaceSaidMs);
}

void RecorderIntake::composeRecordState(StorageStatus& status) const {
    const int32_t writer = writerState_.load();
    status.recordState = writer;
    status.recordStillWriting = false;
    status.recordStillWritingBytes = 0;
    status.recordStillWritingMs = -1;
    if (!placeSaid(platform::clock().monotonicMs())) return;
    // The writer has not reached the last change of the record command: the stream's place
    // holds. (An error of the set it still writes stays said while recording is stopped.)
    if (recordingHere_.load()) status.recordState = StorageStatus::kRecording;
    else if (writer != StorageStatus::kRecordError) status.recordState = StorageStatus::kRecordStopped;
    status.recordStillWriting = appliedTurn_.load() < stopTurn_.load();
    const uint64_t writing = stillWriting(queue_.takenBytes());
    const uint64_t pace = pace_.load();
    status.recordStillWritingBytes = writing;
    status.recordStillWritingMs = writing > 0 && pace > 0 ? static_cast<int64_t>(writing * 1000 / pace) : -1;
}

void RecorderIntake::publishLag(bool force) {
    const int64_t now = platform::clock().monotonicMs();
    std::lock_guard lock(publishMutex_);
    const int64_t lag = queue_.lagMs(now);
    // A queue that holds what is left of a stopped recording is no lag of a recording.
    const bool recording = recordingHere_.load();
    const bool lagging = recording && lag >= kBehindLagMs;
    const bool behind = lagging || (recording && leftOutSinceEmpty_.load());
    const uint64_t count = pingsBehind_.load() - behindAtRecordingStart_.load();
    const uint64_t taken = queue_.takenBytes();
    if (paceFromMs_ < 0 || now < paceFromMs_) {
        paceFromMs_ = now;
        paceFromBytes_ = taken;
    } else if (now - paceFromMs_ >= kPaceWindowMs) {
        pace_.store((taken - paceFromBytes_) * 1000 / static_cast<uint64_t>(now - paceFromMs_));
        paceFromMs_ = now;
        paceFromBytes_ = taken;
    }
    const bool place = placeSaid(now);
    const uint64_t writing = place ? stillWriting(taken) : 0;
    // A lag that grows, and what is left to write, are said again now and then; a change of
    // state or count at once.
    const bool due = force || behind != saidBehind_ || count != saidCount_ || lagging != saidLag_ ||
                     (writing == 0) != (saidWriting_ == 0) || place != saidPlace_ ||
                     ((behind || writing > 0) && (now < saidAtMs_ || now - saidAtMs_ >= kLagPublishMs));
    if (!due) return;
    saidBehind_ = behind;
    saidCount_ = count;
    saidLag_ = lagging;
    saidWriting_ = writing;
    saidPlace_ = place;
    saidAtMs_ = now;
    const auto bytes = static_cast<uint64_t>(queue_.bytes());
    storage_.modifyStatus([&](StorageStatus& s) {
        s.recordBehind = behind;
        s.recordLagMs = behind ? lag : 0;
        s.recordLagBytes = behind ? bytes : 0;
        s.pingsNotRecordedBehind = count;
        composeRecordState(s);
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
