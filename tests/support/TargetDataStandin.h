#pragma once
// Stand-in for Quorvane's side of the TargetData link, for Glimmark's tests: a one-client
// server on loopback (port 0 unless told) that greets each connection with a
// SurveyFolderMessage, answers keep-alives (unless told to stay silent) and plays scripted
// targets. Its messages are built with Quorvane's own target builders, so Glimmark's reader
// of the target header is checked against the real writer.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"

namespace qv::test {

struct ScriptedTarget {
    uint32_t pings = 25;
    uint32_t firstPingNumber = 1000;
    uint32_t markedIndex = 12;   // the marked ping is firstPingNumber + markedIndex
    int32_t markedSample = 400;
    int32_t soundSpeed = 1500;
    double groundScale = 0.2;    // metres per pixel of the waterfall
    int32_t systemType = 75;
    bool subBottom = false;
    uint8_t channel = 1;         // message-header channel of the pings: 0 port, 1 starboard
    std::array<float, 10> navOffsets{1.5f, -2.5f, 0.25f, -0.5f, 3.0f, 1.25f, 0.5f, -0.75f, 12.0f, 4.0f};
    std::string fileText = "D:\\Data\\Line-0007.okd";
    uint32_t samples = 2000;
    int32_t bottomSample = 300;
    // Pings sent with a body of 240 bytes or less (no samples).
    std::set<uint32_t> emptyPings;
    // Pings whose header announces a sample count other than the body holds.
    std::map<uint32_t, uint16_t> headerSampleCount;
    // The count the end message reports; the number of pings when not set.
    std::optional<uint32_t> endCount;
    bool sendEnd = true;
    // Navigation of every ping's SonarDataHeader.
    uint16_t heading = 0;          // 1/100 degree
    int16_t course = 0;            // whole degrees
    int16_t coordinateUnits = 0;   // 0: none given
    int32_t longitudeOrX = 0;
    int32_t latitudeOrY = 0;
    int32_t altitude = 0;          // mm

    // The palette the start message carries: entry i = (i, 255 - i, i / 2).
    static std::array<uint32_t, 256> palette();
    // The display value of sample s of ping k.
    static uint8_t sampleValue(uint32_t k, uint32_t s) { return static_cast<uint8_t>((k * 7 + s) & 0xFF); }
};

// The messages of one scripted target, in sending order.
std::vector<SonarMessagePtr> buildScriptedTarget(const ScriptedTarget& target);

struct StandinReceived {
    SonarMessageHeader header{};
    std::vector<uint8_t> body;
    int connection = 0;  // 1 for the first connection
    uint32_t firstWord() const;
};

class TargetDataStandin {
public:
    explicit TargetDataStandin(uint16_t port = 0);
    ~TargetDataStandin();
    TargetDataStandin(const TargetDataStandin&) = delete;
    TargetDataStandin& operator=(const TargetDataStandin&) = delete;

    // Listens and starts the thread; false when the port cannot be had.
    bool start();
    void stop();
    uint16_t port() const { return port_.load(); }

    // Queued; sent in order while a client is connected.
    void send(const ScriptedTarget& target);
    void send(SonarMessagePtr message);
    void sendRaw(std::vector<uint8_t> bytes);
    void setAnswerKeepAlives(bool on) { answerKeepAlives_.store(on); }
    // Drops the current client (the next connection is greeted anew).
    void dropClient() { dropRequested_.store(true); }

    int connections() const { return connections_.load(); }
    bool clientConnected() const { return connected_.load(); }
    std::vector<StandinReceived> received() const;
    size_t pendingBytes() const;

private:
    void run();
    void step();
    void greet();

    net::ESocket socket_;
    std::atomic<uint16_t> port_{0};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answerKeepAlives_{true};
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> connections_{0};
    net::FramedMessageReader reader_{1 << 16};
    mutable std::mutex mutex_;
    std::deque<std::vector<uint8_t>> outgoing_;
    std::vector<StandinReceived> received_;
};

}  // namespace qv::test
