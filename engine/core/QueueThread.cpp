/*
 * Hands queued messages to a handler on a thread of its own. Producers fill the queue through
 * post(), while run() repeats step() until the stop flag is set and then frees what is left. The
 * queue must exist before the thread starts, and a failed start goes through stop(), which leaves
 * neither thread nor queue.
 */
#include "engine/core/QueueThread.h"

#include <system_error>

#include "platform/NamedThread.h"

namespace qv::engine {

QueueThread::QueueThread(std::string name, uint32_t capacity) : name_(std::move(name)), capacity_(capacity) {}

QueueThread::~QueueThread() { stop(); }

bool QueueThread::createQueue() {
    if (!queue_) queue_ = MessageQueue::create(capacity_);
    return queue_ != nullptr;
}

bool QueueThread::startThread(Handler handler) {
    if (!queue_ || thread_.joinable()) {
        stop();
        return false;
    }
    handler_ = std::move(handler);
    // A previous stop() leaves the flag set, and run() would then end without handling anything.
    stopFlag_.store(false);
    try {
        thread_ = platform::startNamedThread(name_, [this] { run(); });
    } catch (const std::system_error&) {
        stop();
        return false;
    }
    return true;
}

bool QueueThread::start(Handler handler) {
    if (!createQueue()) {
        stop();
        return false;
    }
    return startThread(std::move(handler));
}

void QueueThread::stop() {
    stopFlag_.store(true);
    // The join comes before the reset because step() works on a raw pointer to the queue.
    if (thread_.joinable()) thread_.join();
    queue_.reset();
}

int QueueThread::post(SonarMessagePtr& message, int32_t extra) {
    if (!message) return kQueueNone;
    return queuePost(queue_.get(), 0, extra, std::move(message));
}

int QueueThread::step() {
    MessageQueue* q = queue_.get();
    if (!q) return 0;
    // The wait is bounded so that run() sees the stop flag even when nothing arrives.
    if (q->wait(kWaitMs) != kQueueOk) return 0;
    int handled = 0;
    while (!stopFlag_.load()) {
        SonarMessagePtr message = q->pop(0);
        if (!message) {
            if (q->count() == 0) break;
            continue;  // an entry without a payload is skipped
        }
        ++handled;
        if (handler_) handler_(std::move(message), q->count());
    }
    return handled;
}

int QueueThread::discardQueued() {
    MessageQueue* q = queue_.get();
    int freed = 0;
    while (q && q->count() > 0) {
        if (q->pop(0)) ++freed;
    }
    return freed;
}

void QueueThread::run() {
    while (!stopFlag_.load()) step();
    // Whatever is still queued at the stop is freed unprocessed.
    discardQueued();
}

}  // namespace qv::engine
