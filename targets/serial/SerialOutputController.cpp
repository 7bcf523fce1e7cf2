/*
 * Runs the serial port from one thread that repeats step(): open the port if there is none, read
 * and handle what arrived, then send at most one queued sentence. Other threads only post to the
 * queue, set the stop flag and read atomics; the port handle, ring and read buffer belong to
 * whoever drives step(). Received lines end up in the shared values store.
 */
#include "targets/serial/SerialOutputController.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "targets/serial/SerialValuesStore.h"

namespace qv::glimmark {

SerialOutputController::SerialOutputController(SerialOutputSettings settings, SerialValuesStore& values,
                                               SerialOutputCounters& counters, bool startThread)
    : settings_(std::move(settings)),
      values_(values),
      counters_(counters),
      queue_(BasicMessageQueue<std::string>::create(kQueueCapacity)),
      readBuffer_(kReadSize) {
    // Without a queue no thread starts, so run() and step() can use queue_ unchecked there.
    if (!queue_) {
        counters_.lastError.store(3);
        return;
    }
    if (!startThread) return;
    try {
        thread_ = platform::startNamedThread("SerialOutput", [this] { run(); });
    } catch (const std::system_error&) {
        counters_.lastError.store(3);
    }
}

SerialOutputController::~SerialOutputController() {
    // The join comes first, so the port is never closed under a running step(). The closePort()
    // after it matters when no thread ran, since run() closes the port itself.
    stop();
    closePort();
}

void SerialOutputController::stop() {
    stop_.store(true);
    wake_.set();
    if (thread_.joinable()) thread_.join();
}

int SerialOutputController::queueSerialSentence(std::string text) {
    if (text.empty() || !queue_) return -1;
    // Taken before the call, because the order in which arguments are evaluated is unspecified and
    // the move could empty the text first.
    const auto length = static_cast<int32_t>(text.size());
    if (queue_->post(2, length, std::move(text)) != kQueueOk) {
        counters_.queueFailures.fetch_add(1);
        return -1;
    }
    wake_.set();
    return 0;
}

void SerialOutputController::pause(int64_t ms) {
    const int64_t until = platform::clock().monotonicMs() + ms;
    while (!stop_.load() && platform::clock().monotonicMs() < until) {
        // Slices of at most 5 ms let the loop recheck the stop flag and the clock. The event is
        // manual-reset, so without the reset one queued sentence would make the remaining waits
        // return at once.
        wake_.wait(std::min<int64_t>(ms, 5));
        wake_.reset();
    }
}

void SerialOutputController::closePort() {
    if (!port_) return;
    serialPurge(port_.get());
    serialPurgeOutput(port_.get());
    serialClose(port_);
    portOpen_.store(false);
}

void SerialOutputController::takeLines() {
    // Lines are taken until none is left; empty ones (the LF of a CR LF) are passed over,
    // so a second sentence in the same read is not left waiting for more bytes.
    while (auto line = ring_.takeLine()) {
        if (line->size() < 10 || (*line)[0] != '$' || !checksumMatches(*line)) continue;
        // Skips "$" and a two-character talker: "$GPTID,..." gives "TID". The length check above
        // keeps substr within the line.
        const std::string_view type = std::string_view(*line).substr(3, 3);
        if (type == "TID") {
            if (auto tid = parseTidSentence(*line)) values_.setTid(*tid);
        } else if (type == "PEE") {
            if (auto pee = parsePeeSentence(*line)) values_.setPee(*pee);
        }
    }
}

void SerialOutputController::step() {
    if (reopen_ && port_) closePort();
    if (reopen_ || !port_) {
        if (settings_.port > 0) {
            const std::string name = "COM" + std::to_string(settings_.port);
            port_ = serialOpen(name, settings_.lineSettingsText().c_str());
            if (port_) {
                serialSetReadTimeout(port_.get(), kReadTimeoutSeconds);
                serialPurge(port_.get());
                serialPurgeOutput(port_.get());
                portOpen_.store(true);
                counters_.opens.fetch_add(1);
            } else {
                counters_.lastError.store(1);
            }
            // Follows a successful open too, so reading starts in a later cycle, about 200 ms
            // after it.
            pause(kOpenRetryMs);
        } else {
            pause(kNoPortPauseMs);
        }
        reopen_ = false;
        return;
    }
    const int n = serialRead(port_.get(), readBuffer_.data(), kReadSize, nullptr);
    if (n < 0) {
        // The device went away: close it; the next cycle opens it again.
        serialClose(port_);
        portOpen_.store(false);
        return;
    }
    if (n > 0) {
        ring_.put(readBuffer_.data(), static_cast<size_t>(n));
        takeLines();
        // Counted once handled, so a reader of the counters sees what the bytes did.
        counters_.receivedBytes.fetch_add(static_cast<uint64_t>(n));
        counters_.reads.fetch_add(1);
    }
    // Waits up to the interval for a sentence, which also paces the reads while the queue is
    // empty.
    if (queue_->wait(settings_.interval) != kQueueOk) return;
    if (auto* head = queue_->peek()) {
        const std::string& text = head->payload;
        const int written = serialWrite(port_.get(), text.data(), static_cast<int>(text.size()));
        if (written > 0) {
            counters_.sentBytes.fetch_add(static_cast<uint64_t>(written));
            counters_.writes.fetch_add(1);
        }
        // Popped only after the write, as text refers into the queue's head, and whatever the
        // write returned, so a sentence is tried once.
        queue_->pop(0);
    }
}

void SerialOutputController::run() {
    while (!stop_.load()) step();
    while (queue_->peek()) queue_->pop(0);
    closePort();
}

}  // namespace qv::glimmark
