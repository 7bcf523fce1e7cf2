#pragma once
// The remote serial bridges: six threads, each joining one local COM port to one of the
// sonar's serial channels. Bytes read from the port go to the sonar as SerialDataMessages
// (2000) and a break as a SerialBreakMessage (2003), both in subsystem 100 on the bridge's
// effective logical port, only while the sonar command link is connected (otherwise they are
// read and dropped). The 2000 and 2003 data messages the sonar sends for that channel arrive
// on the sonarInputBus, where the controller (an observer, first pass) copies them into the
// bridge's queue of 256; the bridge writes them to its port or makes a break on it. Two
// bridges on one channel: the lower-numbered gets what the sonar sends.
//
// Lifetime: construction starts the bridges and joins the bus last; destruction leaves the
// bus, ends the bridges and frees what their queues still hold. The bus's own stop (at
// shutdown) ends the bridge threads too. Each bridge thread is a loop around its step();
// Manual mode makes no threads and a test steps them.

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "common/messages/MessageQueue.h"
#include "common/serial/SerialPortIO.h"
#include "core/bus/MessageObserver.h"
#include "navigation/serialout/SerialPortEntry.h"
#include "platform/Event.h"

namespace qv {

class MessageProcessor;
class SonarSerialPath;

// The channel a bridge entry serves: its logical port when 0 or above, else its COM port.
int effectiveLogicalPort(const SerialPortEntry& entry);

class SerialIOController final : public MessageObserver {
public:
    enum class ThreadMode { Thread, Manual };

    static constexpr int kBridges = 6;
    static constexpr uint32_t kQueueCapacity = 256;
    static constexpr int kReadSize = 4096;
    static constexpr int kNoPortSleepMs = 500;
    static constexpr int kAfterOpenSleepMs = 200;

    // The entries, the bus, the sonar path and the ports must outlive the controller.
    SerialIOController(const std::array<SerialPortEntry, kBridges>& entries, MessageProcessor& sonarInputBus,
                       SonarSerialPath& sonar, SerialPortOpener& ports, ThreadMode mode = ThreadMode::Thread);
    ~SerialIOController() override;
    SerialIOController(const SerialIOController&) = delete;
    SerialIOController& operator=(const SerialIOController&) = delete;

    // Takes the sonar's 2000 and 2003 data for a bridge's channel (source 2, command type 2).
    void preProcess(SonarMessage* message, int32_t source, int32_t extra) override;
    // The bus is ending: so do the bridges.
    void stop() override;

    // Hands a 2000 or 2003 for the sonar-to-port direction to the first bridge of its channel;
    // takes it in every case. 0 queued, -1 freed (another type, channel 0, a 2000 too short to
    // carry its 12-byte prefix, no bridge on the channel, a full or missing queue).
    int queueRemoteSerial(SonarMessagePtr message);

    void requestReopen(int bridge);
    bool portOpen(int bridge) const;
    // Whether the bridge's thread still runs (false once it ended, or in Manual mode).
    bool running(int bridge) const;
    // One pass of a bridge: how long to sleep before its next.
    int step(int bridge);

private:
    struct Bridge {
        std::unique_ptr<MessageQueue> queue;
        std::atomic<bool> stop{false};
        std::atomic<bool> reopen{true};
        std::atomic<bool> portOpen{false};
        std::atomic<bool> running{false};
        platform::Event wake;
        std::thread thread;
        // The bridge's thread alone.
        std::unique_ptr<SerialPortIO> port;
        int interval = SerialPortEntry::kDefaultInterval;
        std::vector<uint8_t> buffer;
    };

    void run(int bridge);
    void sendToSonar(int channel, const uint8_t* bytes, int count, bool brk);
    void writeFromSonar(Bridge& bridge, const SonarMessage& message);
    void drain(Bridge& bridge);

    const std::array<SerialPortEntry, kBridges>& entries_;
    MessageProcessor& bus_;
    SonarSerialPath& sonar_;
    SerialPortOpener& ports_;
    std::array<Bridge, kBridges> bridges_;
    bool observing_ = false;
};

}  // namespace qv
