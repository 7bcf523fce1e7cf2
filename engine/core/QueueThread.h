#pragma once
// A thread that drains one bounded message queue: the control dispatcher, each processing
// worker and the status thread are one each. The loop is a repetition of step(), which a test
// may also call directly on a queue whose thread was never started.
//
// Lifetime: start() makes the queue, then the thread; stop() sets the stop flag, joins the
// thread (which frees what is still queued without handling it) and destroys the queue, which
// frees anything posted after that. start() and stop() run on the owner's thread while no
// producer posts (the producers are stopped first).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/messages/MessageQueue.h"

namespace qv::engine {

class QueueThread {
public:
    // Takes one message; `remaining` is the number of entries still queued behind it.
    using Handler = std::function<void(SonarMessagePtr message, uint32_t remaining)>;
    static constexpr int64_t kWaitMs = 100;

    QueueThread(std::string name, uint32_t capacity);
    ~QueueThread();
    QueueThread(const QueueThread&) = delete;
    QueueThread& operator=(const QueueThread&) = delete;

    // Makes the queue. False when it cannot be made (the thread then stays off and posts
    // return kQueueNone).
    bool createQueue();
    // Starts the thread on the queue made by createQueue. False when there is no queue or
    // the thread cannot start; the stop routine has then run.
    bool startThread(Handler handler);
    // createQueue and startThread.
    bool start(Handler handler);
    void stop();
    // Asks the thread to end after its current message, without waiting (stop() joins).
    void setStopFlag() { stopFlag_.store(true); }

    // Posts with code 0; kQueueOk, kQueueFull or kQueueNone. The message stays with the
    // caller unless kQueueOk.
    int post(SonarMessagePtr& message, int32_t extra);
    uint32_t count() const { return queueCount(queue_.get()); }
    uint32_t capacity() const { return capacity_; }
    bool hasQueue() const { return queue_ != nullptr; }
    bool running() const { return thread_.joinable(); }

    // One pass: waits up to 100 ms for an entry, then hands every queued message to the
    // handler. Returns the number handled.
    int step();
    // Frees everything queued without handling it; returns how many.
    int discardQueued();
    void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    void run();

    const std::string name_;
    const uint32_t capacity_;
    std::unique_ptr<MessageQueue> queue_;
    Handler handler_;
    std::atomic<bool> stopFlag_{false};
    std::thread thread_;
};

}  // namespace qv::engine
