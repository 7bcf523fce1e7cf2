/*
 * Syncs recorded files on one worker thread, fed through a single waiting slot. hand() fills the
 * slot, waiting first until it is empty, and run() takes the batch out and syncs it with the mutex
 * let go. One mutex guards the slot, the flags and the time counters, and one condition variable
 * carries the wake-ups for work, for room and for idle, which is why changes are announced with
 * notify_all.
 */
#include "recording/processor/FlushWorker.h"

#include <chrono>
#include <utility>

#include "platform/NamedThread.h"

namespace qv {

namespace {

int64_t nanosSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// thread_ is the last member declared, so the mutex, the slot and the counters exist before run()
// uses them.
FlushWorker::FlushWorker(PendingFlush::Sync sync)
    : sync_(std::move(sync)), thread_(platform::startNamedThread("RECORD_FLUSH", [this] { run(); })) {}

FlushWorker::~FlushWorker() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FlushWorker::hand(std::vector<PendingFlush> flushes) {
    if (flushes.empty()) return;
    std::unique_lock lock(mutex_);
    if (!waiting_.empty()) {
        ++waitsForDisk_;
        handOverSince_ = std::chrono::steady_clock::now();
        changed_.wait(lock, [this] { return waiting_.empty(); });
        // The exchange zeroes the start mark, so waits() does not count this finished wait a
        // second time.
        handOverNs_ += nanosSince(std::exchange(handOverSince_, TimePoint{}));
    }
    waiting_ = std::move(flushes);
    lock.unlock();
    changed_.notify_all();
}

void FlushWorker::handFlushOf(int fd) {
    PendingFlush own = PendingFlush::of(fd);
    if (own.empty()) return;
    std::vector<PendingFlush> flush;
    flush.push_back(std::move(own));
    hand(std::move(flush));
}

void FlushWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    // An empty slot is not enough: run() empties it before the batch is synced.
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

FlushWorker::Waits FlushWorker::waits() const {
    std::lock_guard lock(mutex_);
    Waits w{syncNs_, handOverNs_, batches_};
    if (syncSince_ != TimePoint{}) w.syncNs += nanosSince(syncSince_);
    if (handOverSince_ != TimePoint{}) w.handOverNs += nanosSince(handOverSince_);
    return w;
}

uint64_t FlushWorker::waitsForDisk() const {
    std::lock_guard lock(mutex_);
    return waitsForDisk_;
}

void FlushWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        // What was handed over is synced before the worker ends.
        if (waiting_.empty()) return;
        std::vector<PendingFlush> batch = std::exchange(waiting_, {});
        running_ = true;
        syncSince_ = std::chrono::steady_clock::now();
        lock.unlock();
        changed_.notify_all();  // a hand-over waiting for room may go on
        for (PendingFlush& flush : batch) flush.run(sync_);
        batch.clear();
        lock.lock();
        syncNs_ += nanosSince(std::exchange(syncSince_, TimePoint{}));
        ++batches_;
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace qv
