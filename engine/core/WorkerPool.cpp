/*
 * Gives each worker number its own queue thread and passes the messages from that queue to the
 * handler of the same number. A message enters through post(), crosses the worker's queue and
 * reaches handle() on the worker's thread. Both methods write the fill record, so it follows the
 * queue as it grows and as it drains.
 */
#include "engine/core/WorkerPool.h"

#include <string>

namespace qv::engine {

WorkerPool::WorkerPool(EngineRecords& records) : records_(records) {
    for (int k = 0; k < kWorkerCount; ++k) {
        workers_[static_cast<size_t>(k)] =
            std::make_unique<QueueThread>("worker_" + std::to_string(k), kWorkerQueueCapacity);
    }
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::start(const std::array<WorkerHandler*, kWorkerCount>& handlers) {
    handlers_ = handlers;
    // All queues exist before the first thread runs, since worker 0 may post to the others at
    // once.
    for (auto& w : workers_) {
        if (!w->createQueue()) {
            stop();
            return false;
        }
    }
    for (int k = 0; k < kWorkerCount; ++k) {
        const bool started = worker(k).startThread(
            [this, k](SonarMessagePtr message, uint32_t remaining) { handle(k, std::move(message), remaining); });
        if (!started) {
            stop();
            return false;
        }
    }
    return true;
}

void WorkerPool::stop() {
    // Every thread ends before any queue goes: worker 0 posts into the queues of 1..6.
    for (auto& w : workers_) w->setStopFlag();
    // Ascending order matters: worker 0 is joined before the queues it posts into are destroyed.
    for (auto& w : workers_) w->stop();
}

int WorkerPool::post(int k, SonarMessagePtr message) {
    if (k < 0 || k >= kWorkerCount) return kQueueNone;
    QueueThread& w = worker(k);
    QueueCounters& counters = records_.queueCounters(k);
    // Taken before the post, so this message is not counted: 128 entries waiting give 0.25.
    counters.fill.store(static_cast<float>(w.count()) / static_cast<float>(kWorkerQueueCapacity));
    const int result = w.post(message, message ? static_cast<int32_t>(message->wireBytes().size()) : 0);
    if (result == kQueueFull) counters.queueFull.fetch_add(1);
    if (result == kQueueNone) counters.noQueue.fetch_add(1);
    return result;  // a refused message is freed here, with `message`
}

void WorkerPool::handle(int k, SonarMessagePtr message, uint32_t remaining) {
    records_.queueCounters(k).fill.store(static_cast<float>(remaining) / static_cast<float>(kWorkerQueueCapacity));
    WorkerHandler* handler = handlers_.at(static_cast<size_t>(k));
    if (handler) handler->process(message, k);
    // A result other than 0, or a message the handler left here, is freed now.
}

}  // namespace qv::engine
