#pragma once
// The bounded ring queue through which threads hand each other work: every bus keeps its
// pending messages in one, every link thread its outgoing messages. Any number of producer
// threads; one consumer thread that peeks, uses the head entry, then pops it.
//
// Ownership: an entry's payload (as a rule a SonarMessagePtr) belongs to the queue from a
// successful put until the consumer pops it; pop hands it to the consumer, or to the entry's
// reply queue when it has one. A put that fails leaves the payload with the producer: the
// put functions take the payload by rvalue reference and move from it only when they return
// kQueueOk, so after kQueueFull the caller's pointer still holds the message. Payloads still
// waiting when the queue is destroyed are freed with it.
//
// Return codes: kQueueOk (1) queued, kQueueFull (-2) full and not blocking, kQueueNone (-1)
// no queue (the free functions below accept a null queue and touch nothing).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "common/messages/SonarMessage.h"

namespace qv {

inline constexpr int kQueueOk = 1;
inline constexpr int kQueueFull = -2;
inline constexpr int kQueueNone = -1;
// queueWait results besides kQueueOk (an entry is waiting) and kQueueNone.
inline constexpr int kQueueWaitTimedOut = 0;
// The result a blocking producer reads when the consumer never wrote one.
inline constexpr int32_t kQueueNoResult = -1;

template <class Payload>
class BasicMessageQueue {
public:
    // What the consumer reads from the head entry.
    struct Entry {
        int32_t code = 0;   // buses keep the MessageSource here, links 0
        int32_t extra = 0;  // links keep the message length here
        Payload payload{};
    };

    // A queue of `capacity` entries, or null when capacity is 0 or the memory cannot be had.
    static std::unique_ptr<BasicMessageQueue> create(uint32_t capacity) {
        if (capacity == 0) return nullptr;
        std::unique_ptr<Slot[]> ring(new (std::nothrow) Slot[capacity]);
        if (!ring) return nullptr;
        return std::unique_ptr<BasicMessageQueue>(new (std::nothrow) BasicMessageQueue(capacity, std::move(ring)));
    }

    BasicMessageQueue(const BasicMessageQueue&) = delete;
    BasicMessageQueue& operator=(const BasicMessageQueue&) = delete;
    // The owner ends producer and consumer threads first; waiting payloads are freed here.
    ~BasicMessageQueue() = default;

    // The producer operation of the whole program: never waits.
    int post(int32_t code, int32_t extra, Payload&& payload) {
        return put(code, extra, std::move(payload), nullptr, false, nullptr, 0);
    }

    // post, without waking a consumer that waits for an entry: a producer handing on a burst
    // posts it this way and then calls wakeConsumer() once, so the consumer wakes once for the
    // burst instead of once an entry. A producer that never calls wakeConsumer() leaves the
    // consumer asleep until its wait times out.
    int postQuietly(int32_t code, int32_t extra, Payload&& payload) {
        return put(code, extra, std::move(payload), nullptr, false, nullptr, 0, false);
    }
    void wakeConsumer() { notEmpty_.notify_all(); }

    // post, and when the consumer pops the entry, its payload goes on to replyQueue as an
    // entry (code = the pop's result, extra = replyTag).
    int postExtra(int32_t code, int32_t extra, Payload&& payload, BasicMessageQueue* replyQueue,
                  uint32_t replyTag) {
        return put(code, extra, std::move(payload), nullptr, false, replyQueue, replyTag);
    }

    // Puts one entry. Not blocking: kQueueFull at once when full. Blocking: waits for room,
    // then waits until the consumer has popped the entry and writes the pop's result into
    // *resultSlot (when given). Returns kQueueOk or kQueueFull.
    int put(int32_t code, int32_t extra, Payload&& payload, int32_t* resultSlot, bool blocking,
            BasicMessageQueue* replyQueue, uint32_t replyTag, bool wake = true) {
        std::unique_lock lock(mutex_);
        if (isFull()) {
            if (!blocking) return kQueueFull;
            notFull_.wait(lock, [this] { return !isFull(); });
        }
        bool done = false;
        Slot& slot = ring_[putCount_ % capacity_];
        slot.entry.code = code;
        slot.entry.extra = extra;
        slot.entry.payload = std::move(payload);
        slot.replyQueue = replyQueue;
        slot.replyTag = replyTag;
        slot.resultSlot = blocking ? resultSlot : nullptr;
        slot.done = blocking ? &done : nullptr;
        ++putCount_;
        if (wake || blocking) notEmpty_.notify_all();
        if (blocking) popped_.wait(lock, [&done] { return done; });
        return kQueueOk;
    }

    // Puts the entry blocking and returns the result code the consumer popped it with.
    int32_t send(int32_t code, int32_t extra, Payload&& payload) {
        int32_t result = kQueueNoResult;
        put(code, extra, std::move(payload), &result, true, nullptr, 0);
        return result;
    }

    // The head entry, or null when empty. It stays valid and in place until this consumer
    // pops it: producers never write the head slot.
    Entry* peek() {
        std::lock_guard lock(mutex_);
        if (takenCount_ >= putCount_) return nullptr;
        return &ring_[takenCount_ % capacity_].entry;
    }

    // Removes the head entry and returns its payload (empty when the queue was empty, or
    // when the entry had a reply queue that took the payload). A blocking producer of the
    // entry is released with `result`. A full reply queue cannot take the payload; it then
    // comes back to the consumer, who frees it.
    Payload pop(int32_t result) {
        std::unique_lock lock(mutex_);
        if (takenCount_ >= putCount_) return Payload{};
        Slot& slot = ring_[takenCount_ % capacity_];
        Payload payload = std::move(slot.entry.payload);
        BasicMessageQueue* replyQueue = slot.replyQueue;
        const uint32_t replyTag = slot.replyTag;
        const bool wakeProducer = slot.done != nullptr;
        if (slot.resultSlot) *slot.resultSlot = result;
        if (slot.done) *slot.done = true;
        slot = Slot{};
        ++takenCount_;
        lock.unlock();
        notFull_.notify_all();
        if (wakeProducer) popped_.notify_all();
        // Outside this queue's lock, so two queues that reply to each other cannot deadlock.
        if (replyQueue && replyQueue->post(result, static_cast<int32_t>(replyTag), std::move(payload)) == kQueueOk) {
            return Payload{};
        }
        return payload;
    }

    uint32_t count() const {
        std::lock_guard lock(mutex_);
        return static_cast<uint32_t>(putCount_ - takenCount_);
    }

    uint32_t capacity() const { return capacity_; }

    // kQueueOk when an entry is waiting (at once, or once one arrives within timeoutMs),
    // kQueueWaitTimedOut otherwise. timeoutMs 0 only looks; a negative time-out waits for ever.
    int wait(int64_t timeoutMs) {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return putCount_ > takenCount_; };
        if (ready()) return kQueueOk;
        if (timeoutMs == 0) return kQueueWaitTimedOut;
        if (timeoutMs < 0) {
            notEmpty_.wait(lock, ready);
            return kQueueOk;
        }
        return notEmpty_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready) ? kQueueOk
                                                                                       : kQueueWaitTimedOut;
    }

    // Whether there is room for an entry, at once or once the consumer made some within
    // timeoutMs (a producer that must not drop waits in slices, checking its bus between).
    bool waitForRoom(int64_t timeoutMs) {
        std::unique_lock lock(mutex_);
        return notFull_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !isFull(); });
    }

private:
    struct Slot {
        Entry entry;
        BasicMessageQueue* replyQueue = nullptr;
        uint32_t replyTag = 0;
        int32_t* resultSlot = nullptr;  // the blocking producer's result
        bool* done = nullptr;           // the blocking producer's flag, set by pop
    };

    BasicMessageQueue(uint32_t capacity, std::unique_ptr<Slot[]> ring)
        : capacity_(capacity), ring_(std::move(ring)) {}

    bool isFull() const { return putCount_ >= takenCount_ + capacity_; }

    const uint32_t capacity_;
    std::unique_ptr<Slot[]> ring_;
    // 64-bit counters: they only grow and cannot wrap in the life of a program.
    uint64_t putCount_ = 0;
    uint64_t takenCount_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::condition_variable popped_;
};

// The queue of the program: entries carry messages.
using MessageQueue = BasicMessageQueue<SonarMessagePtr>;

// Free-function forms for callers that hold a queue pointer which may be null: each
// returns its neutral value (kQueueNone, 0 or null) for a null queue and touches nothing.
template <class P>
int queuePost(BasicMessageQueue<P>* q, int32_t code, int32_t extra, P&& payload) {
    return q ? q->post(code, extra, std::move(payload)) : kQueueNone;
}
template <class P>
int queuePostExtra(BasicMessageQueue<P>* q, int32_t code, int32_t extra, P&& payload,
                   BasicMessageQueue<P>* replyQueue, uint32_t replyTag) {
    return q ? q->postExtra(code, extra, std::move(payload), replyQueue, replyTag) : kQueueNone;
}
template <class P>
int queuePut(BasicMessageQueue<P>* q, int32_t code, int32_t extra, P&& payload, int32_t* resultSlot,
             bool blocking, BasicMessageQueue<P>* replyQueue, uint32_t replyTag) {
    return q ? q->put(code, extra, std::move(payload), resultSlot, blocking, replyQueue, replyTag) : kQueueNone;
}
template <class P>
int32_t queueSend(BasicMessageQueue<P>* q, int32_t code, int32_t extra, P&& payload) {
    return q ? q->send(code, extra, std::move(payload)) : kQueueNoResult;
}
template <class P>
typename BasicMessageQueue<P>::Entry* queuePeek(BasicMessageQueue<P>* q) {
    return q ? q->peek() : nullptr;
}
template <class P>
P queuePop(BasicMessageQueue<P>* q, int32_t result) {
    return q ? q->pop(result) : P{};
}
template <class P>
uint32_t queueCount(const BasicMessageQueue<P>* q) {
    return q ? q->count() : 0;
}
template <class P>
int queueWait(BasicMessageQueue<P>* q, int64_t timeoutMs) {
    return q ? q->wait(timeoutMs) : kQueueNone;
}

}  // namespace qv
