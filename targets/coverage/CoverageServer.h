#pragma once
// Glimmark's coverage server: one outside client at a time on the [COVERAGE] port. Each
// saved target's notice is queued here and sent to the client; the client's keep-alives are
// answered, and its TargetOpenMessages (and nothing else it sends) go to the dialog queue.
// Without a client each notice is retried (200 attempts, 100 ms apart on the program clock)
// and then dropped; every notice gets its own 200. The thread is a loop around step(); it
// looks at the stop flag between attempts, and is joined before the queue goes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "common/messages/MessageQueue.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "common/net/SocketStats.h"
#include "platform/Event.h"
#include "targets/coverage/CoverageSettings.h"

namespace qv::glimmark {

class DialogQueue;

// The server's traffic and its client, for anyone who wants to look.
class CoverageState {
public:
    net::SocketStats stats;
    std::atomic<int32_t> connected{0};
    std::atomic<uint64_t> lostWhileSending{0};
    std::atomic<uint64_t> noticesSent{0};
    std::atomic<uint64_t> noticesDropped{0};
    std::atomic<uint64_t> messagesRefused{0};  // what the client sent other than keep-alives and opens
};

class CoverageServer {
public:
    static constexpr uint32_t kQueueCapacity = 64;
    static constexpr uint32_t kBufferSize = 2048;
    static constexpr int64_t kWaitMs = 100;
    static constexpr int64_t kRetryPauseMs = 100;
    static constexpr int64_t kStopPauseMs = 50;
    static constexpr int kMaxAttempts = 200;
    static constexpr int kPutTimeoutMs = 20'000;

    CoverageServer(std::string iniPath, DialogQueue& dialogQueue);
    // Stops and joins the thread, then frees what is still queued.
    ~CoverageServer();
    CoverageServer(const CoverageServer&) = delete;
    CoverageServer& operator=(const CoverageServer&) = delete;

    // The program's own listening ports, where the server's listener is entered (set before
    // the start). Null: none.
    void setOwnListeners(net::OwnListeners* listeners) { ownListeners_ = listeners; }

    // Once: a second call does nothing. 0, or -1 when the thread cannot be started.
    int startCoverageServer();
    void stopCoverageServer();
    // Waits up to deadlineMs (real time) for the thread; true when it ended.
    bool join(int64_t deadlineMs);

    // Takes the notice; 0 when queued, -1 (the notice freed) when it has no marker, the
    // queue is full or the server was stopped.
    int postTargetNotice(SonarMessagePtr notice);

    // The thread's parts, for tests that drive the server themselves.
    void begin();
    void step();
    void finish();

    uint16_t listeningPort() const { return port_.load(); }
    const CoverageState& state() const { return state_; }
    uint32_t queuedNotices() const { return queue_->count(); }

private:
    void run();
    void reopen();
    void pause(int64_t ms);
    void sendQueued();
    void handle(int length);

    const std::string iniPath_;
    DialogQueue& dialogQueue_;
    std::unique_ptr<MessageQueue> queue_;
    std::atomic<bool> started_{false};
    std::atomic<bool> stop_{false};
    platform::Event wake_{platform::Event::Reset::Manual};
    platform::Event ended_{platform::Event::Reset::Manual};
    std::thread thread_;

    net::ESocket socket_;
    net::OwnListeners* ownListeners_ = nullptr;
    net::FramedMessageReader reader_{kBufferSize};
    SonarMessagePtr reply_;
    int headAttempts_ = 0;
    std::atomic<uint16_t> port_{0};
    CoverageState state_;
};

}  // namespace qv::glimmark
