#pragma once
// One of the engine's three client links to the main program, run by its own thread as
// connect(), then step() until the stop flag, then finish(). The link keeps itself alive with
// 20-byte keep-alives, reconnects for as long as the program runs and counts its traffic in
// its LinkStates. Times are the program clock's 64-bit milliseconds, so the idle arithmetic
// never wraps.
//   data input: reads the pings and sensor messages Quorvane sends and hands them to the
//     workers (80 to worker 0; 2002, 2020, 2060, 2070, 2091 to worker 7);
//   control: reads control messages into the control queue; sends what its send queue holds;
//   data output: sends what the engine queued for the main program.

#include <cstdint>
#include <memory>

#include "common/messages/MessageQueue.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "engine/core/QueueThread.h"
#include "engine/core/WorkerPool.h"
#include "engine/links/EngineLinkSettings.h"
#include "engine/links/SocketStates.h"

namespace qv::engine {

class EngineLink {
public:
    static constexpr int64_t kKeepAliveAfterMs = 10000;
    static constexpr int64_t kReconnectAfterMs = 15000;
    static constexpr int kPutTimeoutMs = 20000;
    static constexpr int kDataInputBufferSize = 1 << 20;
    static constexpr int kControlBufferSize = 32768;
    static constexpr int kDataOutputBufferSize = 4096;

    // Where a link delivers and what it sends; each pointer may be null (nothing delivered
    // or sent). The queues outlive the link's thread.
    struct Wiring {
        WorkerPool* workers = nullptr;      // data input
        QueueThread* control = nullptr;     // control: received control messages
        MessageQueue* sendQueue = nullptr;  // control: control-output queue; data output: output queue
        std::atomic<float>* sendQueueFill = nullptr;
        uint32_t sendQueueCapacity = 1;
    };

    EngineLink(EngineLinkKind kind, const EngineLinkSettings& settings, LinkStates& state, Wiring wiring);
    ~EngineLink();
    EngineLink(const EngineLink&) = delete;
    EngineLink& operator=(const EngineLink&) = delete;

    // Sets up the socket, connects and sends the first keep-alive (counter 0).
    void connect();
    // One pass of the link's loop.
    void step();
    // Closes the socket and frees what is still in the send queue.
    void finish();

    EngineLinkKind kind() const { return kind_; }
    uint32_t nextKeepAliveCounter() const { return keepAliveCounter_; }

private:
    void stepDataInput();
    void stepControl();
    void stepDataOutput();
    // Waits up to 100 ms for the send queue, then sends what it holds; idle handling when
    // nothing came.
    void serveSendQueue();
    void idleHandling();
    void route(const uint8_t* bytes, int length);

    // Received `length` bytes: connected bookkeeping and traffic counters.
    void received(int length, bool clearsWaiting);
    bool sendKeepAlive();
    void markConnected();
    void disconnect();
    void reopen();
    void closeSocket();
    static void pause(int ms);
    const char* linkName() const;

    const EngineLinkKind kind_;
    const EngineLinkSettings settings_;
    LinkStates& state_;
    const Wiring wiring_;
    net::ESocket socket_;
    net::FramedMessageReader reader_;
    SonarMessagePtr keepAlive_;
    int64_t lastTraffic_ = 0;
    uint32_t keepAliveCounter_ = 0;
    int idlePasses_ = 0;
    bool awaitingAnswer_ = false;
};

}  // namespace qv::engine
