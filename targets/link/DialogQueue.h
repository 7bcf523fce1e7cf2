#pragma once
// The one queue through which the receive links and the coverage server hand every
// received message to the user-interface thread (1024 entries, locked). Nothing is dropped
// for want of room: a producer whose put finds the queue full waits until the consumer has
// made room (the peer's sends then wait in turn), or until it is told to stop.

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/messages/MessageQueue.h"

namespace qv::glimmark {

class DialogQueue {
public:
    static constexpr uint32_t kCapacity = 1024;
    static constexpr int64_t kFullRetryMs = 2;

    // Null when the queue cannot be made.
    static std::unique_ptr<DialogQueue> create();

    MessageQueue& queue() { return *queue_; }
    // Puts the message, waiting while the queue is full; false (the message freed) only
    // when stop became true first.
    bool put(SonarMessagePtr message, const std::atomic<bool>& stop);
    // Puts a heap copy of the length bytes at data; false when the copy cannot be made or stop
    // came first.
    bool putCopy(const uint8_t* data, int length, const std::atomic<bool>& stop);

    // Times a producer found the queue full and had to wait.
    uint64_t fullWaits() const { return fullWaits_.load(); }

private:
    explicit DialogQueue(std::unique_ptr<MessageQueue> q) : queue_(std::move(q)) {}
    std::unique_ptr<MessageQueue> queue_;
    std::atomic<uint64_t> fullWaits_{0};
};

}  // namespace qv::glimmark
