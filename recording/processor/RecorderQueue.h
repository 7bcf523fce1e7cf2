#pragma once
// The recorder's own queue, between the displayBus and the thread that writes the files.
//
// It is bounded in bytes, not in messages: what it holds is what the recording is behind the
// stream, and a ping is some kilobytes to some hundred kilobytes. The bound counts the
// messages' bytes; the controls, idle passes and the end go in always and are not counted.
// Whether a message goes in is the intake's rule (RecorderIntake): it asks whether a message
// fits within a limit and pushes it (force) or not; a ping that it cannot finish it takes out
// again whole (withdraw), while none of it has been taken by the writer. Each message is
// stamped with the time it was queued, so the queue tells how far the recording is behind.
// One thread pushes (the displayBus worker, and the owner at the end); one thread pops.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "common/messages/SonarMessage.h"
#include "core/settings/StorageIF.h"
#include "recording/processor/StartRecordSource.h"

namespace qv {

class RecorderQueue {
public:
    struct Item {
        enum class Kind : uint8_t {
            Message,  // a message of the stream, with its source and mark
            Control,  // the control record in force changed at this point of the stream
            Idle,     // the bus ran out of messages
            End,      // the bus stopped (stopWriter) or the recorder goes: the last item
        };
        Kind kind = Kind::Idle;
        SonarMessagePtr message;
        int32_t source = 0;
        int32_t extra = 0;
        std::shared_ptr<const ControlInForce> control;
        bool stopWriter = false;
        // Control: the intake's count of record-command changes up to this one (its turn).
        uint64_t recordTurn = 0;
        // The ping the message belongs to (the intake's number; 0: none) and when it was
        // queued (monotonic ms), both set by the queue's caller.
        uint64_t ping = 0;
        int64_t queuedAtMs = 0;
        // Message: the start records in force at its place in the stream (null: no source).
        std::shared_ptr<const StartRecordSet> startRecords;
    };

    explicit RecorderQueue(size_t capacityBytes) : capacity_(capacityBytes) {}

    // What a message costs in the queue: its bytes and the item that carries it.
    static size_t bytesOf(const SonarMessage& message);

    // Queues the item when it fits (a message) or always (any other item, or force). False:
    // not queued (the item is let go).
    bool push(Item item, bool force = false);
    // Whether a message of this many bytes would fit now within the capacity, or within
    // limit (it always does in an empty queue).
    bool fits(size_t bytes) const { return fitsWithin(bytes, capacity_); }
    bool fitsWithin(size_t bytes, size_t limit) const;
    // Takes the messages of the ping out of the queue when all count of them are still in it;
    // false, and nothing taken, when the writer has had some.
    bool withdraw(uint64_t ping, size_t count);
    // How long the oldest message in the queue has waited (0 when none does).
    int64_t lagMs(int64_t nowMs) const;
    // Waits for the next item.
    Item pop();
    // The next item, when there is one.
    bool tryPop(Item& item);

    bool empty() const;
    size_t bytes() const;
    // The message bytes that went in so far (less those withdrawn), and those the writer took:
    // a place in the stream, in bytes, and how far the writer has come.
    uint64_t enteredBytes() const;
    uint64_t takenBytes() const;
    size_t capacity() const { return capacity_; }
    // The most the queue held at once so far (its high-water mark): how far behind the disk the
    // recording fell at worst, the figure its bound is chosen by.
    size_t peakBytes() const;

private:
    static size_t costOf(const Item& item);
    bool fitsLocked(size_t bytes, size_t limit) const { return bytes_ == 0 || bytes_ + bytes <= limit; }

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    size_t bytes_ = 0;
    uint64_t entered_ = 0;
    uint64_t taken_ = 0;
    size_t peakBytes_ = 0;
};

}  // namespace qv
