#pragma once
// One receive link to Quorvane's TargetData server: a TCP client that keeps the connection
// alive and copies every received message into the dialog queue. The thread is a loop
// around step(); its time rules (a keep-alive after 7 s of silence, a new connection when
// 3 s more bring nothing, a fresh start after 60 s without a connection) run on the program
// clock, so a test drives them with a fake clock.

#include <atomic>
#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "common/net/SocketStats.h"
#include "platform/Event.h"
#include "targets/link/ReceiveLinkSettings.h"

namespace qv::glimmark {

class DialogQueue;

class TopsideReceiveLink {
public:
    static constexpr uint32_t kBufferSize = 1'048'576;
    static constexpr uint8_t kHeaderVersion = 14;
    static constexpr int64_t kKeepAliveAfterMs = 7'000;
    static constexpr int64_t kDeadAfterMs = 10'000;
    static constexpr int64_t kCheckAfterMs = 1'000;
    static constexpr int64_t kRestartAfterMs = 60'000;
    static constexpr int64_t kRetryPauseMs = 100;
    static constexpr int64_t kStopPauseMs = 50;
    static constexpr int kPutTimeoutMs = 20'000;

    // stop and wake are shared by the links of one program: stop is polled once per pass,
    // wake cuts the pauses short when it is set.
    TopsideReceiveLink(int link, ReceiveLinkSettings settings, DialogQueue* queue, const std::atomic<bool>& stop,
                       platform::Event& wake);
    ~TopsideReceiveLink();
    // The program's own listening ports, never connected to (set before the thread starts).
    void setOwnListeners(net::OwnListeners* listeners) { ownListeners_ = listeners; }
    TopsideReceiveLink(const TopsideReceiveLink&) = delete;
    TopsideReceiveLink& operator=(const TopsideReceiveLink&) = delete;

    // The thread's parts: begin() configures, connects and sends the first keep-alive;
    // step() is one pass of the loop; finish() closes everything. run() is all three.
    void begin();
    void step();
    void finish();
    void run();

    int link() const { return link_; }
    const ReceiveLinkSettings& settings() const { return settings_; }
    bool connected() const { return connected_.load(); }
    const net::SocketStats& stats() const { return stats_; }
    // Counter the next keep-alive carries.
    uint32_t nextKeepAliveCounter() const { return counter_.load(); }
    uint64_t discardedBytes() const { return reader_.discardedBytes(); }

private:
    bool sendKeepAlive();  // true when all 20 bytes were written
    void reopen();          // close, pause, open again
    void pause(int64_t ms);
    int64_t now() const;
    void markConnected();

    const int link_;
    const ReceiveLinkSettings settings_;
    DialogQueue* const queue_;
    const std::atomic<bool>& stop_;
    platform::Event& wake_;

    net::ESocket socket_;
    net::OwnListeners* ownListeners_ = nullptr;
    net::FramedMessageReader reader_{kBufferSize};
    SonarMessagePtr keepAlive_;
    net::SocketStats stats_;
    std::atomic<bool> connected_{false};
    std::atomic<uint32_t> counter_{0};
    bool keepAlivePending_ = false;
    int64_t reference_ = 0;  // T: the time the silence is measured from
    int checkPasses_ = -10;
};

}  // namespace qv::glimmark
