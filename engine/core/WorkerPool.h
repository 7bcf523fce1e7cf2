#pragma once
// The eight processing workers: 0 assembles pings and finds the altitude, 1..6 estimate the
// angles of the pings worker 0 hands them in turn, 7 processes the auxiliary sensors. Each
// drains its own 512-entry queue. post() is the one way messages reach a worker: it publishes
// the queue's fill and counts what the queue refuses.

#include <array>
#include <memory>

#include "engine/core/EngineRecords.h"
#include "engine/core/QueueThread.h"
#include "engine/core/WorkerHandler.h"

namespace qv::engine {

class WorkerPool {
public:
    explicit WorkerPool(EngineRecords& records);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Makes the eight queues in order 0..7, then starts threads 0..7. On the first failure
    // stop() runs and nothing more starts; false then.
    bool start(const std::array<WorkerHandler*, kWorkerCount>& handlers);
    // Stops every worker, then destroys the queues: messages still queued are freed unprocessed.
    void stop();

    // Posts to worker k's queue. Before posting writes the queue's fill (entries / 512); a
    // queue that is full or missing (or a worker number outside 0..7) frees the message and
    // counts it in the worker's queue-full or no-queue word. Returns kQueueOk, kQueueFull or
    // kQueueNone.
    int post(int worker, SonarMessagePtr message);

    QueueThread& worker(int k) { return *workers_.at(static_cast<size_t>(k)); }
    // Handles one message as worker k's thread does (tests drive workers with it).
    void handle(int worker, SonarMessagePtr message, uint32_t remaining);

private:
    EngineRecords& records_;
    std::array<std::unique_ptr<QueueThread>, kWorkerCount> workers_;
    std::array<WorkerHandler*, kWorkerCount> handlers_{};
};

}  // namespace qv::engine
