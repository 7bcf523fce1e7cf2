/*
 * Records arrivals in a ring that overwrites its oldest entry, and copies ring and write index
 * under one lock so that they match.
 */
#include "engine/sensors/SourceStatistics.h"

namespace qv::engine {

void SourceStatistics::addArrival(ArrivalTime time) {
    std::lock_guard lock(mutex_);
    ring_[static_cast<size_t>(next_)] = time;
    next_ = (next_ + 1) % kRingSize;
}

SourceStatistics::Snapshot SourceStatistics::snapshot() const {
    Snapshot s;
    s.received = received_.load();
    s.notProcessed = notProcessed_.load();
    std::lock_guard lock(mutex_);
    s.ring = ring_;
    s.next = next_;
    return s;
}

}  // namespace qv::engine
