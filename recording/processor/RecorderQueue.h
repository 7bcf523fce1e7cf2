#pragma once
// The recorder's own queue, between the displayBus and the thread that writes the files.
//
// It is bounded in bytes, not in messages: what it holds is what the recording is behind the
// stream, and a ping is some kilobytes to some hundred kilobytes. A message that does not fit
// is not queued (the caller counts it); the controls, idle passes and the end go in always,
// and so may the rest of a ping whose first message went in (force), so no ping is recorded
// in part. Any thread may push; one thread pops.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "common/messages/SonarMessage.h"
#include "core/settings/StorageIF.h"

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
    };

    explicit RecorderQueue(size_t capacityBytes) : capacity_(capacityBytes) {}

    // What a message costs in the queue: its bytes and the item that carries it.
    static size_t bytesOf(const SonarMessage& message);

    // Queues the item when it fits (a message) or always (any other item, or force). False:
    // not queued (the item is let go).
    bool push(Item item, bool force = false);
    // Whether a message of this many bytes would fit now (it always does in an empty queue).
    bool fits(size_t bytes) const;
    // Waits until a message of this many bytes fits (data that may wait for the disk).
    void waitForRoom(size_t bytes);
    // Waits for the next item.
    Item pop();
    // The next item, when there is one.
    bool tryPop(Item& item);

    bool empty() const;
    size_t bytes() const;
    size_t capacity() const { return capacity_; }

private:
    static size_t costOf(const Item& item);
    bool fitsLocked(size_t bytes) const { return bytes_ == 0 || bytes_ + bytes <= capacity_; }

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    size_t bytes_ = 0;
};

}  // namespace qv
