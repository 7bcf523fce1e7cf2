#pragma once
// What the three engine link threads share: a listening socket for the engine's client with
// its own framed reading and writing, the connection state and counters of its link, the
// answer to the engine's keep-alives and the idle supervision. Each thread is a loop around
// step() (begin() before, finish() after) that a test can also drive itself.
//
// A link counts as connected from the first message received or the first complete send, and
// as disconnected after a failed read or send; a failure closes the connection (never the
// listening socket), pauses and reopens, which accepts the engine's next connection.

#include <cstdint>
#include <optional>

#include "bathymetry/link/BathyInterfaceState.h"
#include "common/messages/SonarMessage.h"
#include "common/net/ConnectionSettings.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"

namespace qv {

class BathyEngineLink;

class BathyLinkThread {
public:
    static constexpr int64_t kIdleMs = 10000;
    static constexpr int kIdlePassesBeforeCheck = 11;
    static constexpr int kPutTimeoutMs = 20000;

    virtual ~BathyLinkThread();
    BathyLinkThread(const BathyLinkThread&) = delete;
    BathyLinkThread& operator=(const BathyLinkThread&) = delete;

    // begin(), step() until the link stops, finish().
    void run();
    // Opens the listening socket (the connection record of this link).
    virtual void begin();
    virtual void step() = 0;
    // Closes the socket and its listener; the link counts as disconnected.
    virtual void finish();

    bool connected() const;
    uint16_t port() const { return socket_.localPort(); }

protected:
    // bufferBytes: the receive buffer; exitCode: the program's exit when it cannot be had.
    BathyLinkThread(BathyEngineLink& link, BathyLink which, int bufferBytes, int exitCode);

    // Sets up and opens the socket from a connection record; unlimitedRate for the data links.
    void openSocket(const net::ConnectionSettings& record, int receiveBuffer, bool unlimitedRate);
    // One framed message, at received(): its length, 0 nothing (or not whole yet), -1 the
    // connection failed. A message counts as traffic and marks the link connected.
    int readMessage();
    // Writes a whole message within timeoutMs; true when complete (counted as traffic).
    bool send(const SonarMessage& message, int timeoutMs);
    // Answers the keep-alive received with our own, carrying its counter.
    bool answerKeepAlive(uint8_t commandType);
    // Closes the connection, counts a send failure when connected, pauses and reopens.
    void dropConnection(bool sendFailed, int64_t pauseMs);
    // After kIdleMs (plus extraIdleMs) without traffic each call counts; on the eleventh the
    // count restarts and the connection is tested: one that reports is closed (a waiting client
    // taken) and the time of the last traffic set holdOffMs into the future. True when the
    // count restarted.
    bool idleSupervision(int64_t extraIdleMs, int64_t holdOffMs, int64_t reopenPauseMs);

    // Called when the link goes from disconnected to connected.
    virtual void onConnected() {}
    void markConnected();
    void markDisconnected();

    // The message readMessage() gave, valid until the next read, and its header.
    const uint8_t* received() const;
    SonarMessageHeader header() const;
    BathyInterfaceState::Link& state();

    BathyEngineLink& link_;
    const BathyLink which_;
    net::ESocket socket_;
    std::optional<net::FramedMessageReader> reader_;
    SonarMessagePtr keepAlive_;
    int64_t lastTraffic_ = 0;
    int idlePasses_ = 0;
};

}  // namespace qv
