#pragma once
// The recorder's flushes to disk, run on a thread of their own.
//
// A flush to disk (fdatasync every few megabytes) takes the disk's sync time, tens of
// milliseconds on an ordinary disk. Run on the recorder's thread it held the displayBus still
// for that long each time: at a couple of hundred megabytes a second, most of the thread's
// time, and the bus, the sonar link and at last the sonar waited behind it. Here the recorder
// hands the flushes over and goes on writing while the disk syncs.
//
// What is recorded but not yet on the disk stays bounded: a hand-over waits while an earlier
// batch is still waiting for its turn, so at most one batch is being synced and one waits
// (two flush intervals), and the recorder slows to the disk's pace only when the disk cannot
// sync as fast as it is written. Flushes run in the order handed over. Each holds a descriptor
// of its own (PendingFlush), so the files may be closed meanwhile. The destructor runs what
// was handed over before it ends: a program that ends has its records on the disk.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "recording/processor/RecordFileSet.h"

namespace qv {

class FlushWorker {
public:
    explicit FlushWorker(PendingFlush::Sync sync = {});
    ~FlushWorker();
    FlushWorker(const FlushWorker&) = delete;
    FlushWorker& operator=(const FlushWorker&) = delete;

    // Hands a batch of flushes over (nothing: returns at once); waits while an earlier batch
    // has not started yet.
    void hand(std::vector<PendingFlush> flushes);
    // Hands over a flush of one open file (a descriptor of its own is taken; when none can be,
    // the file is flushed here and then).
    void handFlushOf(int fd);
    // Waits until every flush handed over has run.
    void waitIdle();
    // Hand-overs that had to wait for the disk (the disk syncs slower than it is written).
    uint64_t waitsForDisk() const;
    // Where the time of the flushes goes, in all since the worker started (a sync or a wait in
    // progress counted up to now): what tells whether a recording at full rate is held back by
    // the disk's sync.
    struct Waits {
        int64_t syncNs = 0;      // this worker's thread in the flushes (fdatasync)
        int64_t handOverNs = 0;  // hand-overs waiting for an earlier batch (the caller's thread)
        uint64_t batches = 0;    // batches run
    };
    Waits waits() const;

private:
    void run();

    const PendingFlush::Sync sync_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PendingFlush> waiting_;
    bool running_ = false;  // a batch is being synced
    bool ending_ = false;
    uint64_t waitsForDisk_ = 0;
    // Guarded by mutex_: the time counted, and when the sync and the wait in progress began.
    using TimePoint = std::chrono::steady_clock::time_point;
    int64_t syncNs_ = 0;
    int64_t handOverNs_ = 0;
    uint64_t batches_ = 0;
    TimePoint syncSince_{};
    TimePoint handOverSince_{};
    std::thread thread_;
};

}  // namespace qv
