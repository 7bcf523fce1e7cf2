#pragma once
// The queue of records for the navigation-file writer: one record per single-channel ping
// whose navigation-file output is on. enqueue never waits; a record it cannot take stays with
// the caller, who frees it. The writer thread and its settings ("NavFile") come with the
// recording subsystem and own one of these.

#include <cstdint>
#include <memory>

#include "display/store/StorageServices.h"
#include "recording/services/WorkerQueue.h"

namespace qv {

class NavFileRecordQueue final : public NavFileSink {
public:
    static constexpr uint32_t kEntries = 2048;

    NavFileRecordQueue() : queue_(kEntries) {}

    bool start() { return queue_.start(); }
    void stop() { queue_.stop(); }
    bool started() const { return queue_.started(); }
    uint32_t count() const { return queue_.count(); }

    int enqueue(std::unique_ptr<NavFileRecord>&& record) override {
        return record && queue_.post(std::move(record)) == kQueueOk ? kTaken : kNotTaken;
    }
    // The writer's side: the oldest record, or null.
    std::unique_ptr<NavFileRecord> take() { return queue_.take(); }

private:
    WorkerQueue<NavFileRecord> queue_;
};

}  // namespace qv
