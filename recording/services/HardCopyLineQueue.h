#pragma once
// The queue of processed pings for the printer or for image capture, with their hand-over
// rules: the queue takes the item from the call on and frees it, with both record copies,
// when it cannot queue it. The printer may wait for room (it is fed during playback, when
// lines must not be lost); image capture never waits.
//
// The print and capture workers that take the items, and the settings that switch them, come
// with the recording subsystem and own one of these each.

#include <cstdint>
#include <memory>

#include "display/store/StorageServices.h"
#include "recording/services/WorkerQueue.h"

namespace qv {

class HardCopyLineQueue final : public HardCopySink {
public:
    struct Policy {
        uint32_t entries;
        int retries;        // extra tries while full, when the caller asks to wait
        int64_t retryMs;    // program-clock pause before each extra try
    };
    static constexpr Policy kPrinter{256, 10, 100};
    static constexpr Policy kImageCapture{2048, 0, 0};

    explicit HardCopyLineQueue(const Policy& policy) : policy_(policy), queue_(policy.entries) {}

    bool start() { return queue_.start(); }
    void stop() { queue_.stop(); }
    bool started() const { return queue_.started(); }
    uint32_t count() const { return queue_.count(); }

    int queueLine(std::unique_ptr<HardCopyLineRecord> item, bool wait) override;
    // The worker's side: whether an item waits, at once or within timeoutMs.
    bool wait(int64_t timeoutMs) { return queue_.wait(timeoutMs); }
    // The worker's side: the oldest item, or null.
    std::unique_ptr<HardCopyLineRecord> take() { return queue_.take(); }

private:
    const Policy policy_;
    WorkerQueue<HardCopyLineRecord> queue_;
};

}  // namespace qv
