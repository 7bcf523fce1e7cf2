#pragma once
// The serial port thread of the outside-system mode: it keeps the COM port open (opening it
// again when the device went away), sends the queued target sentences in order, and reads
// what the receiving side sends back, taking its TID and PEE sentences into the serial
// values. The thread is a loop around step(); its pauses run on the program clock. The
// destructor stops and joins the thread before the queue goes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageQueue.h"
#include "common/serial/SerialPort.h"
#include "platform/Event.h"
#include "targets/serial/SerialOutputSettings.h"
#include "targets/serial/SerialSentences.h"

namespace qv::glimmark {

class SerialValuesStore;

struct SerialOutputCounters {
    std::atomic<uint64_t> receivedBytes{0};
    std::atomic<uint64_t> reads{0};
    std::atomic<uint64_t> sentBytes{0};
    std::atomic<uint64_t> writes{0};
    std::atomic<uint64_t> queueFailures{0};
    std::atomic<uint64_t> opens{0};
    std::atomic<int32_t> lastError{0};  // 1: the port did not open; 3: the thread did not start
};

class SerialOutputController {
public:
    static constexpr uint32_t kQueueCapacity = 256;
    static constexpr int kReadSize = 1024;
    static constexpr int64_t kOpenRetryMs = 200;
    static constexpr int64_t kNoPortPauseMs = 500;
    static constexpr float kReadTimeoutSeconds = 0.002f;

    // Starts the thread unless startThread is false (a test then drives step()).
    SerialOutputController(SerialOutputSettings settings, SerialValuesStore& values, SerialOutputCounters& counters,
                           bool startThread = true);
    ~SerialOutputController();
    SerialOutputController(const SerialOutputController&) = delete;
    SerialOutputController& operator=(const SerialOutputController&) = delete;

    // 0 queued, -1 not (empty text, full queue, or a controller without its queue).
    int queueSerialSentence(std::string text);
    // One cycle of the thread.
    void step();
    // Stops the thread and waits for it; idempotent.
    void stop();

    bool portOpen() const { return portOpen_.load(); }
    uint32_t queuedSentences() const { return queue_ ? queue_->count() : 0; }
    bool running() const { return thread_.joinable(); }

private:
    void run();
    void pause(int64_t ms);
    void closePort();
    void takeLines();

    const SerialOutputSettings settings_;
    SerialValuesStore& values_;
    SerialOutputCounters& counters_;
    std::unique_ptr<BasicMessageQueue<std::string>> queue_;
    std::atomic<bool> stop_{false};
    platform::Event wake_{platform::Event::Reset::Manual};
    std::thread thread_;

    SerialHandlePtr port_;
    std::atomic<bool> portOpen_{false};
    bool reopen_ = true;
    ReceiveRing ring_;
    std::vector<uint8_t> readBuffer_;
};

}  // namespace qv::glimmark
