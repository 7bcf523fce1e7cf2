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
        const auto t0 = std::chrono::steady_clock::now();
        changed_.wait(lock, [this] { return waiting_.empty(); });
        handOverNs_.fetch_add(nanosSince(t0), std::memory_order_relaxed);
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
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

FlushWorker::Waits FlushWorker::waits() const {
    return Waits{syncNs_.load(std::memory_order_relaxed), handOverNs_.load(std::memory_order_relaxed),
                 batches_.load(std::memory_order_relaxed)};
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
        lock.unlock();
        changed_.notify_all();  // a hand-over waiting for room may go on
        const auto t0 = std::chrono::steady_clock::now();
        for (PendingFlush& flush : batch) flush.run(sync_);
        batch.clear();
        syncNs_.fetch_add(nanosSince(t0), std::memory_order_relaxed);
        batches_.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace qv
