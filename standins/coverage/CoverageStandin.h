#pragma once
// Stand-in for the coverage mapper, a separate program that is not part of this system,
// written from what our coverage link expects of it: it holds the window title while it
// runs, connects to the CoverageMap port (reconnecting when the link drops it), sends a
// keep-alive on every new connection and then at an interval, keeps what it receives so a
// test can look at it, and ends when it receives the ShutdownMessage.
//
// Glimmark's side of the target link behaves the same way towards the link; tests of that
// link use this peer with Glimmark's header values until Glimmark itself exists.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SonarMessageHeader.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "platform/Event.h"
#include "platform/PresenceRegistry.h"

namespace qv::standin {

struct CoverageStandinOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 1660;
    std::string title = "QuorvaneCoverageMapper";
    bool holdPresence = true;
    int64_t keepAliveIntervalMs = 5000;
    // false: no keep-alive at all, not even on a new connection.
    bool sendKeepAlives = true;
    int32_t firstKeepAliveCounter = 1;
    uint8_t headerVersion = kMessageVersion;
    uint8_t keepAliveSession = SessionProgram;
    // 0: keep trying for ever; otherwise give up after this long without a connection.
    int64_t giveUpAfterMs = 0;
    size_t keepLast = 4096;  // received messages kept for inspection
    std::string logFile;     // when set, one line per message received: type command body word
};

struct PeerMessage {
    SonarMessageHeader header{};
    std::vector<uint8_t> body;
    int32_t firstWord() const;  // the body's first 32-bit value, 0 when shorter
};

class CoverageStandin {
public:
    static constexpr int kBufferSize = static_cast<int>(kMaxSonarLinkMessageSize);

    explicit CoverageStandin(CoverageStandinOptions options);
    ~CoverageStandin();
    CoverageStandin(const CoverageStandin&) = delete;
    CoverageStandin& operator=(const CoverageStandin&) = delete;

    // Holds the title (false when another holds it) and starts the thread.
    bool start(std::string* error = nullptr);
    void stop();
    // One pass: connect when needed, send a keep-alive when due, send what was queued, take
    // one message.
    void step();
    // Queued; sent in order while connected (raw bytes as they are, for fault tests).
    void send(const SonarMessage& message);
    void sendRaw(std::vector<uint8_t> bytes);

    bool connected() const { return connected_.load(); }
    int connections() const { return connections_.load(); }
    bool shutdownReceived() const { return shutdown_.load(); }
    // True once the stand-in ended: shutdown received, given up, or stopped.
    bool finished() const { return finished_.isSet(); }
    bool waitFinished(int64_t timeoutMs) { return finished_.wait(timeoutMs); }
    std::vector<PeerMessage> received() const;
    uint64_t receivedCount() const { return receivedCount_.load(); }

private:
    void run();
    void sendKeepAlive();
    void record(int length);

    CoverageStandinOptions options_;
    platform::PresenceHandle presence_;
    net::ESocket socket_;
    net::FramedMessageReader reader_{kBufferSize};
    int32_t nextCounter_;
    int64_t nextKeepAliveMs_ = 0;
    int64_t disconnectedSinceMs_;
    FILE* log_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> shutdown_{false};
    std::atomic<uint64_t> receivedCount_{0};
    platform::Event finished_{platform::Event::Reset::Manual};
    mutable std::mutex mutex_;
    std::vector<PeerMessage> received_;
    std::vector<std::vector<uint8_t>> outgoing_;
};

}  // namespace qv::standin
