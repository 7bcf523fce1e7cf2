#pragma once
// The link to the towfish's own diagnostic interface (the DiagnosticIO connection; this
// program is the client). It polls the interface's 64-byte status block and sends it the
// operator's fish power and trigger polarity requests. The link runs on its own thread, a
// loop around step(); its timing reads the injectable clock, so a fake clock drives the
// 2 s query, the 10 s connection check and the 60 s loss in a test.
//
// A peer that answers keeps the link quiet except for a status query every 2 s; one that
// stops answering is given 60 s before the link is dropped and reopened, and the status
// block reads zero from the drop until the next reply. A reopened link sends the current
// requests again on its first reply.
//
// Threads: the setters, getters and the state are safe from any thread (the dialogs run on
// the user-interface thread, the link reads the requests once per pass).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/messages/SonarMessage.h"
#include "common/net/ConnectionSettings.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "common/net/SocketStats.h"
#include "core/config/Subsystem.h"
#include "platform/Event.h"

namespace qv {

class GeneralSettings;

namespace links {

inline constexpr size_t kDiagStatusBlockSize = 64;
using DiagStatusBlock = std::array<uint8_t, kDiagStatusBlockSize>;

struct DiagConnectionState {
    int32_t connected = 0;     // 1 while the link is up
    uint64_t lostLinks = 0;    // links dropped after a failed request send
};

class DiagInterface final : public config::Subsystem {
public:
    static constexpr int64_t kQueryIntervalMs = 2000;
    static constexpr int64_t kIdleCheckMs = 10000;
    static constexpr int64_t kLossMs = 60000;
    static constexpr int64_t kReconnectHoldMs = 20000;  // last activity set this far ahead
    static constexpr int64_t kPassPauseMs = 100;
    static constexpr int kIdleChecksEvery = 10;  // passes between checks past kIdleCheckMs
    static constexpr int kReadBufferSize = 4096;
    static constexpr int kWriteTimeoutMs = 20000;

    // general: "RemoteDiagnostic" and "HalvernPort"; connection: the DiagnosticIO entry of
    // the connection table, read once when the thread begins.
    DiagInterface(const GeneralSettings& general, std::function<net::ConnectionSettings()> connection);
    ~DiagInterface() override;
    // The program's own listening ports, never connected to (set before start). Null: none.
    void setOwnListeners(net::OwnListeners* listeners) { ownListeners_ = listeners; }
    DiagInterface(const DiagInterface&) = delete;
    DiagInterface& operator=(const DiagInterface&) = delete;

    // Once per run: starts the thread only when "RemoteDiagnostic" is nonzero and
    // "HalvernPort" is 0.
    void start() override;
    // Ends the thread and waits for it.
    void stop() override;
    bool started() const { return started_.load(); }

    // 0 or 1 (fish power), -1, 0 or 1 (trigger): stored, and 0 returned; any other value
    // returns 1 and changes nothing.
    int setFishPower(int32_t value);
    int setTrigger(int32_t value);
    int32_t getFishPower() const { return fishPower_.load(); }
    int32_t getTrigger() const { return trigger_.load(); }
    DiagConnectionState getConnectionState() const;
    DiagStatusBlock getStatusBlock() const;
    const net::SocketStats& stats() const { return stats_; }
    // The host and port as the link last opened them.
    std::string host() const;
    uint16_t port() const { return port_.load(); }

    // The thread's parts, for a test that drives the link itself: begin() builds the
    // messages and opens the socket (sending the first query); step() is one pass, its
    // pause included; finish() closes everything.
    bool begin();
    void step();
    void finish();
    // The pause that ends a pass and precedes a reopen (tests that drive step() shorten it).
    void setPassPauseMs(int64_t ms) { passPauseMs_ = ms; }

private:
    enum class Write { Complete, Failed, Short };

    void run();
    bool sendRequests();
    void timing();
    void sendQuery(bool countConnectionOnly);
    Write write(SonarMessage& message, uint8_t& sequence);
    void reconnect();
    void pause(int64_t ms);

    const GeneralSettings& general_;
    std::function<net::ConnectionSettings()> connection_;

    // The request record.
    std::atomic<int32_t> requestCounter_{0};
    std::atomic<int32_t> fishPower_{0};
    std::atomic<int32_t> trigger_{0};

    // What the status windows read.
    net::SocketStats stats_;
    std::atomic<int32_t> connected_{0};
    std::atomic<uint64_t> lostLinks_{0};
    mutable std::mutex stateMutex_;  // statusBlock_ and host_
    DiagStatusBlock statusBlock_{};
    std::string host_;
    std::atomic<uint16_t> port_{0};

    std::atomic<bool> started_{false};
    std::atomic<bool> stop_{false};
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    std::thread thread_;
    std::mutex joinMutex_;

    // Thread-owned.
    net::ESocket socket_;
    net::OwnListeners* ownListeners_ = nullptr;
    net::FramedMessageReader reader_{kReadBufferSize};
    SonarMessagePtr query_;
    SonarMessagePtr command_;
    uint8_t querySequence_ = 0;
    uint8_t commandSequence_ = 0;
    int64_t lastActivityMs_ = 0;
    bool awaitingReply_ = false;
    int idleChecks_ = -10;
    int32_t sentCounter_ = 0;
    int32_t sentFishPower_ = 1;
    int32_t sentTrigger_ = -1;
    bool resend_ = false;
    bool reconnect_ = false;
    int64_t passPauseMs_ = kPassPauseMs;
};

}  // namespace links
}  // namespace qv
