#pragma once
// What the sensor processing counts per source: messages received, messages not processed and
// the arrival times of the last ten, from which the main window computes the source's rate.
// Worker 7 writes; the main window reads a snapshot.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace qv::engine {

// A message's time stamp: seconds since 1970 and the milliseconds within the second.
struct ArrivalTime {
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
    bool operator==(const ArrivalTime&) const = default;
};

class SourceStatistics {
public:
    static constexpr int kRingSize = 10;

    struct Snapshot {
        uint32_t received = 0;
        uint32_t notProcessed = 0;
        std::array<ArrivalTime, kRingSize> ring{};
        int next = 0;  // the ring entry the next arrival goes to (the oldest one)
    };

    void countReceived() { received_.fetch_add(1); }
    void countNotProcessed() { notProcessed_.fetch_add(1); }
    void addArrival(ArrivalTime time);

    uint32_t received() const { return received_.load(); }
    uint32_t notProcessed() const { return notProcessed_.load(); }
    Snapshot snapshot() const;

private:
    std::atomic<uint32_t> received_{0};
    std::atomic<uint32_t> notProcessed_{0};
    mutable std::mutex mutex_;
    std::array<ArrivalTime, kRingSize> ring_{};
    int next_ = 0;
};

}  // namespace qv::engine
