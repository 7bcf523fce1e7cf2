#pragma once
// The queue between the display processing and one of the recording subsystem's workers
// (printer, image capture, navigation file): created by start, dropped by stop, never blocking
// the producer. Items are held in std::unique_ptr: a put that succeeds gives the item to the
// queue, one that fails leaves it with the caller; items still waiting when the queue is
// dropped are freed with it.
//
// A producer that is putting while another thread stops the queue keeps the queue alive for
// that put (shared ownership), so stop can never free a queue in use.

#include <cstdint>
#include <memory>
#include <mutex>

#include "common/messages/MessageQueue.h"

namespace qv {

template <class Item>
class WorkerQueue {
public:
    using Queue = BasicMessageQueue<std::unique_ptr<Item>>;

    explicit WorkerQueue(uint32_t capacity) : capacity_(capacity) {}
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Creates the queue when there is none; false when the memory cannot be had.
    bool start() {
        std::lock_guard lock(mutex_);
        if (!queue_) queue_ = Queue::create(capacity_);
        return queue_ != nullptr;
    }

    void stop() {
        std::shared_ptr<Queue> dropped;
        std::lock_guard lock(mutex_);
        dropped = std::move(queue_);
    }

    bool started() const { return current() != nullptr; }
    uint32_t capacity() const { return capacity_; }
    uint32_t count() const { return queueCount(current().get()); }

    // kQueueOk (the queue owns the item), kQueueFull, or kQueueNone when stopped.
    int post(std::unique_ptr<Item>&& item) {
        std::shared_ptr<Queue> queue = current();
        return queuePost(queue.get(), 0, 0, std::move(item));
    }

    // The worker's side: whether an item waits, at once or within timeoutMs (false at once
    // when stopped).
    bool wait(int64_t timeoutMs) {
        std::shared_ptr<Queue> queue = current();
        return queue && queue->wait(timeoutMs) == kQueueOk;
    }

    // The worker's side: the oldest item, or null when there is none.
    std::unique_ptr<Item> take() {
        std::shared_ptr<Queue> queue = current();
        return queuePop(queue.get(), 0);
    }

private:
    std::shared_ptr<Queue> current() const {
        std::lock_guard lock(mutex_);
        return queue_;
    }

    const uint32_t capacity_;
    mutable std::mutex mutex_;
    std::shared_ptr<Queue> queue_;
};

}  // namespace qv
