#pragma once
// The serial output's writer: a thread that owns the output COM port and writes the lines
// queued for it (SerialDataMessages, 2000), in a queue of 256. Without a port it polls every
// 500 ms; after each open attempt it waits 200 ms; with the port open it waits up to the
// entry's interval for a line. A reopen request closes the port and opens it again.
//
// A controller made while the entry's port, taken as unsigned, is above 255 (so also for the
// default -1) has no writer: every line is refused until the next controller.
//
// The thread is a loop around step(); Manual mode makes no thread and a test steps it.

#include <atomic>
#include <memory>
#include <thread>

#include "common/messages/MessageQueue.h"
#include "common/serial/SerialPortIO.h"
#include "navigation/serialout/SerialPortEntry.h"
#include "platform/Event.h"

namespace qv {

class SerialOutputController {
public:
    enum class ThreadMode { Thread, Manual };

    static constexpr uint32_t kQueueCapacity = 256;
    static constexpr int kNoPortSleepMs = 500;
    static constexpr int kAfterOpenSleepMs = 200;
    static constexpr float kReadTimeoutSeconds = 0.002f;

    // The entry and the ports must outlive the controller.
    SerialOutputController(const SerialPortEntry& entry, SerialPortOpener& ports, ThreadMode mode = ThreadMode::Thread);
    // Ends the writer (freeing what is still queued) and closes the port.
    ~SerialOutputController();
    SerialOutputController(const SerialOutputController&) = delete;
    SerialOutputController& operator=(const SerialOutputController&) = delete;

    bool hasWriter() const { return queue_ != nullptr; }
    // 0 queued; -1 refused (no writer, or the queue is full): the message is freed.
    int queue(SonarMessagePtr message);
    void requestReopen();
    bool portOpen() const { return portOpen_.load(); }

    // One pass of the writer: how long to sleep before the next.
    int step();

private:
    void run();
    void drain();

    const SerialPortEntry& entry_;
    SerialPortOpener& ports_;
    std::unique_ptr<MessageQueue> queue_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> reopen_{true};  // the first pass opens the port
    std::atomic<bool> portOpen_{false};
    platform::Event wake_;
    std::thread thread_;

    // The writer's thread alone.
    std::unique_ptr<SerialPortIO> port_;
    int interval_ = SerialPortEntry::kDefaultInterval;
};

}  // namespace qv
