/*
 * Wraps a message queue so that producers wait instead of losing messages. putCopy builds an owned
 * message from raw bytes and passes it to put, which retries at a short interval until the queue
 * accepts it or the stop flag is set.
 */
#include "targets/link/DialogQueue.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace qv::glimmark {

std::unique_ptr<DialogQueue> DialogQueue::create() {
    auto q = MessageQueue::create(kCapacity);
    if (!q) return nullptr;
    return std::unique_ptr<DialogQueue>(new DialogQueue(std::move(q)));
}

bool DialogQueue::put(SonarMessagePtr message, const std::atomic<bool>& stop) {
    if (!message) return false;
    // Taken before the loop, because the message is handed over with the first successful post.
    const auto length = static_cast<int32_t>(message->bodySize() + kMessageHeaderSize);
    bool waited = false;
    for (;;) {
        if (queue_->post(0, length, std::move(message)) == kQueueOk) return true;
        if (stop.load()) return false;
        // Counts once per message, however many retries follow.
        if (!waited) fullWaits_.fetch_add(1);
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kFullRetryMs));
    }
}

bool DialogQueue::putCopy(const uint8_t* data, int length, const std::atomic<bool>& stop) {
    // A length below the header size is refused, which also keeps the body size computed below
    // from wrapping round.
    if (!data || length < static_cast<int>(kMessageHeaderSize)) return false;
    SonarMessageHeader header;
    std::memcpy(&header, data, sizeof header);
    SonarMessagePtr copy =
        makeMessage(header, std::span<const uint8_t>(data + kMessageHeaderSize, static_cast<size_t>(length) - kMessageHeaderSize));
    if (!copy) return false;
    return put(std::move(copy), stop);
}

}  // namespace qv::glimmark
