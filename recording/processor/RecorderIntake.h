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
// Played data that finds no room waits in the intake, in its order, and goes into the queue as
// room comes (each later pass tries); the live stream goes on meanwhile. The playback reads its
// file only while nothing waits and the queue is below half its bound (playbackRoom), so what
// waits is no more than was on its way.
//
// Threads: message, control, idle and the played wait are the displayBus worker's (or a test's
// stepping it); the counts, publishLag and playbackRoom are any thread's.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "common/messages/PingTally.h"
#include "common/messages/SonarMessage.h"
#include "recording/processor/RecorderQueue.h"

namespace qv {

class StorageIF;

class RecorderIntake {
public:
    // The lag from which the recording is said to be behind, and how often a lag that grows is
    // said again.
    static constexpr int64_t kBehindLagMs = 1'000;
    static constexpr int64_t kLagPublishMs = 250;

    RecorderIntake(StorageIF& storage, RecorderQueue& queue);
    // What the program makes itself on the way here is no ping of the sonar and is counted
    // apart: the nadir gap filler's traces, and the motion-tolerant traces made from live
    // element pings (played back, they are the file's pings).
    static bool madeHere(int32_t source, uint8_t subsystem);
    RecorderIntake(const RecorderIntake&) = delete;
    RecorderIntake& operator=(const RecorderIntake&) = delete;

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
    void push(SonarMessagePtr message, int32_t source, int32_t extra, uint64_t ticket);
    // The first message of a ping not queued, or a ping taken out again.
    void leaveOut(uint8_t subsystem, bool sonarPing);
    // Played messages that waited, into the queue while they fit.
    void movePlayed();

    StorageIF& storage_;
    RecorderQueue& queue_;

    // The displayBus worker's own.
    int32_t controlQueued_ = -1;
    bool recordingHere_ = false;  // the control record last queued records
    bool recordedHere_ = false;   // one did since the start
    uint64_t nextTicket_ = 0;
    PingTally tally_;
    std::array<PingUnderWay, 256> pings_{};
    struct Waiting {
        SonarMessagePtr message;
        int32_t source = 0;
        int32_t extra = 0;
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
    // What was said last, under its own lock.
    std::mutex publishMutex_;
    bool saidBehind_ = false;
    uint64_t saidCount_ = 0;
    int64_t saidAtMs_ = 0;
    bool saidLag_ = false;
};

}  // namespace qv
