/*
 * Writes queued lines to a COM port from one thread, which alone opens, uses and closes the port
 * while it runs. Other threads reach it only through the queue, the atomic flags and the wake
 * event. Each step either writes one line or tries to open the port, and its result tells run how
 * long to sleep. Lines queued while the port is closed stay in the queue and are written after it
 * opens.
 */
#include "navigation/serialout/SerialOutputController.h"

#include "common/messages/MessageTypes.h"
#include "platform/NamedThread.h"

namespace qv {

SerialOutputController::SerialOutputController(const SerialPortEntry& entry, SerialPortOpener& ports, ThreadMode mode)
    : entry_(entry), ports_(ports) {
    if (static_cast<uint32_t>(entry.port.load()) > 255) return;
    queue_ = MessageQueue::create(kQueueCapacity);
    if (!queue_) return;
    // Started last, so the thread finds the queue and every member ready.
    if (mode == ThreadMode::Thread) thread_ = platform::startNamedThread("SerialOutput", [this] { run(); });
}

SerialOutputController::~SerialOutputController() {
    // The flag goes up before the event, so a woken thread sees it. The event does not cut short a
    // wait on the queue, so the join can take up to one interval. Draining again here serves
    // Manual mode, where run never does it.
    stop_.store(true);
    wake_.set();
    if (thread_.joinable()) thread_.join();
    drain();
    port_.reset();
}

int SerialOutputController::queue(SonarMessagePtr message) {
    if (!queue_ || !message) return -1;
    const int32_t length = static_cast<int32_t>(message->bodySize() + kMessageHeaderSize);
    // A refused message is freed when it goes out of scope here.
    return queue_->post(2, length, std::move(message)) == kQueueOk ? 0 : -1;
}

void SerialOutputController::requestReopen() {
    reopen_.store(true);
    wake_.set();
}

void SerialOutputController::run() {
    while (!stop_.load()) {
        const int sleepMs = step();
        if (sleepMs > 0 && !stop_.load()) wake_.wait(sleepMs);
    }
    drain();
    port_.reset();
    portOpen_.store(false);
}

void SerialOutputController::drain() {
    if (!queue_) return;
    while (queue_->peek()) queue_->pop(0);
}

int SerialOutputController::step() {
    if (!queue_) return kNoPortSleepMs;
    // exchange clears the request before the port is opened, so one arriving during the open is
    // kept for the next pass.
    if (reopen_.exchange(false)) {
        port_.reset();
        portOpen_.store(false);
    } else if (port_) {
        if (queue_->wait(interval_) != kQueueOk) return 0;
        const MessageQueue::Entry* head = queue_->peek();
        const SonarMessage* message = head ? head->payload.get() : nullptr;
        // The 12-byte prefix is not written: a 35-byte body sends 23 bytes, and one of 12 or fewer
        // sends none.
        if (message && message->header.type == SerialDataMessage && message->bodySize() > kSerialTextPrefixSize) {
            // A write that fails drops the line; the port stays open.
            const auto body = message->body();
            port_->write(body.data() + kSerialTextPrefixSize, static_cast<int>(body.size() - kSerialTextPrefixSize));
        }
        // Popped only after the write, since body points into the head entry.
        queue_->pop(0);
        return 0;
    }
    const int port = entry_.port.load();
    if (port <= 0) return kNoPortSleepMs;
    port_ = ports_.open(port, entry_.settingsText().c_str());
    if (port_) {
        port_->setReadTimeouts(SerialReadTimeouts{-1, static_cast<int>(kReadTimeoutSeconds * 1000.0f)});
        port_->purge();
        port_->purgeOutput();
        // Read only at an open, so a changed interval needs a reopen to take effect.
        interval_ = entry_.passInterval();
        portOpen_.store(true);
    }
    return kAfterOpenSleepMs;
}

}  // namespace qv
