/*
 * Owns the three links, their threads and the two send queues. start() builds queues, then links,
 * then threads, and stop() takes them down in the reverse order because the links hold plain
 * pointers to the queues. Producers on other threads reach the output queue through a shared
 * pointer copied under queueMutex_, so stop() can withdraw it while a post is under way.
 */
#include "engine/links/EngineLinks.h"

#include <system_error>

#include "platform/NamedThread.h"

namespace qv::engine {

namespace {
constexpr const char* kThreadNames[kEngineLinkCount] = {"link_datain", "link_control", "link_dataout"};
}

EngineLinks::~EngineLinks() { stop(); }

// After a successful start, stop() must run before the next one: assigning over a running
// std::thread ends the program.
bool EngineLinks::start(const std::array<EngineLinkSettings, kEngineLinkCount>& settings, WorkerPool& workers,
                        QueueThread& controlQueue) {
    // Cleared before the threads exist; left set by an earlier stop(), it would send them straight
    // to finish().
    stopFlag_.store(false);
    std::shared_ptr<MessageQueue> output(MessageQueue::create(kOutputQueueCapacity).release());
    controlOutput_ = MessageQueue::create(kControlOutputQueueCapacity);
    if (!output || !controlOutput_) {
        stop();
        return false;
    }
    {
        std::lock_guard lock(queueMutex_);
        output_ = output;
    }
    for (int i = 0; i < kEngineLinkCount; ++i) {
        const auto kind = static_cast<EngineLinkKind>(i);
        EngineLink::Wiring wiring;
        if (kind == EngineLinkKind::DataInput) wiring.workers = &workers;
        if (kind == EngineLinkKind::Control) {
            wiring.control = &controlQueue;
            wiring.sendQueue = controlOutput_.get();
            wiring.sendQueueCapacity = kControlOutputQueueCapacity;
        }
        if (kind == EngineLinkKind::DataOutput) {
            wiring.sendQueue = output.get();
            wiring.sendQueueFill = &states_.outputFill;
            wiring.sendQueueCapacity = kOutputQueueCapacity;
        }
        links_[static_cast<size_t>(i)] =
            std::make_unique<EngineLink>(kind, settings[static_cast<size_t>(i)], states_.link(kind), wiring);
    }
    for (int i = 0; i < kEngineLinkCount; ++i) {
        EngineLink* link = links_[static_cast<size_t>(i)].get();
        std::atomic<uint64_t>* passes = &passes_[static_cast<size_t>(i)];
        try {
            threads_[static_cast<size_t>(i)] = platform::startNamedThread(kThreadNames[i], [this, link, passes] {
                link->connect();
                while (!stopFlag_.load()) {
                    link->step();
                    passes->fetch_add(1);
                }
                link->finish();
            });
        } catch (const std::system_error&) {
            // Joins the threads already started, then releases the links and queues.
            stop();
            return false;
        }
    }
    return true;
}

void EngineLinks::stop() {
    stopFlag_.store(true);
    // Threads that never started are not joinable and are skipped, so this also works after a
    // partial start or a second call.
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    for (auto& l : links_) l.reset();
    std::shared_ptr<MessageQueue> output;
    {
        // Once the pointer is moved out, new posts find null and return -1.
        std::lock_guard lock(queueMutex_);
        output = std::move(output_);
    }
    // A producer that took the queue before the stop frees its last posts with it.
    output.reset();
    controlOutput_.reset();
}

std::shared_ptr<MessageQueue> EngineLinks::outputQueue() const {
    std::lock_guard lock(queueMutex_);
    return output_;
}

uint32_t EngineLinks::outputQueued() const {
    std::shared_ptr<MessageQueue> q = outputQueue();
    return q ? q->count() : 0;
}

// Returns 0 when queued, -1 for a null message, a wrong marker or a stopped output, and otherwise
// the queue's own code.
int EngineLinks::postEngineOutput(SonarMessagePtr message) {
    if (!message) return -1;
    std::shared_ptr<MessageQueue> q = outputQueue();
    if (!q || message->header.marker != kMessageMarker) return -1;  // freed with `message`
    // Taken before the post, so this message is not included: 1024 waiting entries give 0.5.
    states_.outputFill.store(static_cast<float>(q->count()) / static_cast<float>(kOutputQueueCapacity));
    // Read before the message is moved away. The sending link compares this length with the bytes
    // written.
    const auto length = static_cast<int32_t>(message->wireBytes().size());
    const int result = q->post(0, length, std::move(message));
    if (result == kQueueOk) return 0;
    states_.link(EngineLinkKind::DataOutput).dropped.fetch_add(1);
    return result;
}

}  // namespace qv::engine
