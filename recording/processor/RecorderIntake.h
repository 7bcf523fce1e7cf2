#pragma once
// The recorder's intake: the half of the recorder that runs on the displayBus worker. It hands
// the stream, and each new control record in force at its place in the stream, into the
// recorder's queue (RecorderQueue), and decides there what goes in, so that the bus and the
// sonar behind it never wait for the disk. The other half, the writer, runs on the recorder's
// own thread (StorageDataProcessor) and writes what the queue holds.
//
// The bound: a message goes in while the queue holds less than its capacity (the soft bound);
// the rest of a ping whose first message went in goes in up to the hard limit, the soft bound
// and one ping's worth beyond it (the largest ping the stream brought so far), so a ping that
// started to be queued is normally queued whole. A ping whose rest would pass the hard limit
// is taken out of the queue again, whole, while the writer has had none of it; so the queue
// stays within the hard limit for every stream, and no ping is recorded in part. A ping is as
// PingTally tells it: a sonar that repeats a ping number starts a new ping with a channel
// already seen.
//
// The lag: every queued message carries the time it was queued, and the recording is said to
// be behind (StorageStatus::recordBehind, with the lag in milliseconds and bytes) once the
// oldest message has waited kBehindLagMs, before anything is left out, and also from a ping
// left out until the queue has run empty again.
//
// The counts are made at the stream's place: a ping left out while the control record in
// force there records counts as not recorded because the disk was behind (from the place a new
// recording starts, for the status), one left out while it does not as a ping seen while
// recording was stopped.
//
// A stop is at its place in the stream too: from there the intake queues nothing (the pings
// that follow count as seen while recording was stopped, at once), and the record state the
// operator and the peers read says stopped at once, with what the writer still has to write of
// the stopped recording (the bytes queued before the stop that it has not taken, and the time
// that takes at the pace it took them of late). A new recording starts at its place too: its
// messages are queued behind what is left of the old one (one writer, in the stream's order),
// so its files open once the old set is written; meanwhile it reads as recording, behind.
//
// Played data that finds no room waits in the intake, in its order, and goes into the queue as
// room comes (each later pass tries); the live stream goes on meanwhile. The playback reads its
// file only while nothing waits and the queue is below half its bound (playbackRoom), so what
// waits is no more than was on its way.
//
// The start records with a change count (the system information, the navigation offsets) are
// read here as each message is queued and go with it: the writer writes a message with the
// records in force at its place, not with what changed while it waited for the disk (a new
// recording's files begin with what was in force where it started).
//
// Threads: message, control, idle and the played wait are the displayBus worker's (or a test's
// stepping it); the counts, publishLag and playbackRoom are any thread's.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "common/messages/PingTally.h"
#include "common/messages/SonarMessage.h"
#include "core/settings/StorageStatus.h"
#include "recording/processor/RecorderQueue.h"
#include "recording/processor/StartRecordSource.h"

namespace qv {

class StorageIF;

class RecorderIntake {
public:
    // The lag from which the recording is said to be behind, and how often a lag that grows is
    // said again.
    static constexpr int64_t kBehindLagMs = 1'000;
    static constexpr int64_t kLagPublishMs = 250;
    // The window over which the writer's pace is measured.
    static constexpr int64_t kPaceWindowMs = 2'000;
    // A change of the record command the writer has not taken up this long after its place is
    // said as it stands at the place (a disk that keeps up says it from the files, as before).
    static constexpr int64_t kPlaceSaidMs = 500;

    RecorderIntake(StorageIF& storage, RecorderQueue& queue);
    // What the program makes itself on the way here is no ping of the sonar and is counted
    // apart: the nadir gap filler's traces, and the motion-tolerant traces made from live
    // element pings (played back, they are the file's pings).
    static bool madeHere(int32_t source, uint8_t subsystem);
    RecorderIntake(const RecorderIntake&) = delete;
    RecorderIntake& operator=(const RecorderIntake&) = delete;

    // Wiring, before the bus runs: where the start records come from (none: no start records).
    void setStartRecordSource(StartRecordSource* source) { startSource_ = source; }

    // The displayBus worker's.
    // The control record in force, into the queue when it changed since it was last queued.
    void control();
    // The bus ran dry: one idle item waiting is enough.
    void idle();
    // The writer took the idle item (any thread).
    void idleTaken() { idleQueued_.store(false); }
    void message(SonarMessagePtr message, int32_t source, int32_t extra);
    // A message the recorder could not even copy: left out like one that does not fit.
    void leftOut(const SonarMessage& message, int32_t source);

    // Any thread.
    // Whether the playback may read more: nothing played waits and the queue is below half
    // its bound.
    bool playbackRoom() const;
    // The writer: the queue ran empty (the disk caught up) or it took an item; says the lag
    // when it changed.
    void wrote(bool queueEmpty);
    // The writer at exit: a ping it left in the queue (the disk made no progress).
    void countNotWrittenAtExit(uint8_t subsystem);
    // Says the lag now (forced: even when nothing changed).
    void publishLag(bool force);
    // The writer took up the control record of this turn (RecorderQueue::Item::recordTurn) at
    // its place, and its file set's record state is this now (StorageStatus::recordState).
    void controlApplied(uint64_t turn);
    void writerState(int32_t state) { writerState_.store(state); }
    // Into a status being published (under the storage object's lock, so it takes no lock of
    // its own): the record state at the stream's place where the writer has not reached the
    // last change of the record command yet, else the writer's; and what is still being
    // written of a recording stopped at its place.
    void composeRecordState(StorageStatus& status) const;

    struct Counts {
        uint64_t diskBehind = 0;
        uint64_t notWrittenAtExit = 0;
        uint64_t stoppedBefore = 0;  // left out before the first recording
        uint64_t stoppedAfter = 0;   // left out after a recording stopped
        std::vector<std::pair<uint8_t, uint64_t>> bySubsystem;
    };
    Counts counts() const;
    // The hard limit in force (the queue's capacity and the largest ping so far).
    size_t hardLimit() const { return queue_.capacity() + largestPing_.load(); }

private:
    struct PingUnderWay {
        uint64_t ticket = 0;
        size_t bytes = 0;
        size_t queued = 0;
        bool leavingOut = false;
    };
    // The ping the message belongs to (null: no ping), the one under way or a new one.
    PingUnderWay* pingOf(const SonarMessage& message, size_t cost, bool& starts);
    void push(SonarMessagePtr message, int32_t source, int32_t extra, uint64_t ticket,
              std::shared_ptr<const StartRecordSet> startRecords);
    // The start records in force here, for the control record last queued.
    std::shared_ptr<const StartRecordSet> startRecordsHere();
    // The first message of a ping not queued, or a ping taken out again.
    void leaveOut(uint8_t subsystem, bool sonarPing);
    // Played messages that waited, into the queue while they fit.
    void movePlayed();
    // A sonar ping seen while recording is stopped at the stream's place.
    void countStopped();
    // The record command queued last takes effect here (not while a pair is open).
    void settleRecording();
    // Whether the message is the open pair's starboard side; another message of its subsystem
    // closes the pair (its starboard side is not coming).
    bool endsOpenPair(const SonarMessage& message, int32_t mark);
    // The bytes the writer still has to write of a recording stopped at its place, it having
    // taken this many from the queue.
    uint64_t stillWriting(uint64_t taken) const;
    // Whether the record state at the stream's place is said (kPlaceSaidMs).
    bool placeSaid(int64_t nowMs) const;

    StorageIF& storage_;
    RecorderQueue& queue_;

    // The displayBus worker's own.
    StartRecordSource* startSource_ = nullptr;
    std::shared_ptr<const ControlInForce> controlInForce_;
    int32_t controlQueued_ = -1;
    bool commandRecords_ = false;             // the control record last queued records
    std::atomic<bool> recordingHere_{false};  // and that is in effect here (no pair open)
    // A completed pair whose port side was queued while recording and whose starboard side
    // did not come yet: the record command does not change between them.
    struct OpenPair {
        uint8_t subsystem = 0;
        uint32_t ping = 0;
    };
    std::optional<OpenPair> openPair_;
    bool recordedHere_ = false;   // one did since the start
    uint64_t nextTicket_ = 0;
    PingTally tally_;
    std::array<PingUnderWay, 256> pings_{};
    struct Waiting {
        SonarMessagePtr message;
        int32_t source = 0;
        int32_t extra = 0;
        std::shared_ptr<const StartRecordSet> startRecords;
    };
    std::deque<Waiting> played_;

    // Any thread's.
    std::atomic<bool> idleQueued_{false};
    std::atomic<size_t> largestPing_{0};
    std::atomic<bool> playedWaiting_{false};
    std::array<std::atomic<uint64_t>, 256> behindBySubsystem_{};
    std::atomic<uint64_t> pingsBehind_{0};
    std::atomic<uint64_t> behindAtRecordingStart_{0};
    std::atomic<uint64_t> notWrittenAtExit_{0};
    std::atomic<uint64_t> stoppedBefore_{0};
    std::atomic<uint64_t> stoppedAfter_{0};
    std::atomic<bool> leftOutSinceEmpty_{false};
    // The record command's changes at the stream's place: how many were queued (the turn of
    // the last), the last the writer took up, the turn of the last stop and the queue's place
    // (RecorderQueue::enteredBytes) there; the writer's record state.
    std::atomic<uint64_t> queuedTurn_{0};
    std::atomic<uint64_t> appliedTurn_{0};
    std::atomic<uint64_t> stopTurn_{0};
    std::atomic<uint64_t> stopPlace_{0};
    std::atomic<int32_t> writerState_{StorageStatus::kRecordStopped};
    std::atomic<int64_t> turnAtMs_{0};
    // The bytes a second the writer took from the queue of late (kPaceWindowMs).
    std::atomic<uint64_t> pace_{0};
    // What was said last, under its own lock.
    std::mutex publishMutex_;
    bool saidBehind_ = false;
    uint64_t saidCount_ = 0;
    int64_t saidAtMs_ = 0;
    bool saidLag_ = false;
    uint64_t saidWriting_ = 0;
    bool saidPlace_ = false;
    // Where the pace's window began (monotonic ms, -1: not yet) and the bytes taken then.
    int64_t paceFromMs_ = -1;
    uint64_t paceFromBytes_ = 0;
};

}  // namespace qv
