/*
 * Builds the per-source count and rate block, one snapshot per slot, so that a slot's counts and
 * rate come from the same reading. The memory of sources standing still is kept between calls, so
 * its limit is measured in calls of update, not in time.
 */
#include "engine/window/SensorRates.h"

namespace qv::engine {

namespace {
constexpr uint32_t kCountModulus = 1'000'000'000;
}

float SensorRates::rateOf(const SourceStatistics::Snapshot& s) {
    // next points at the oldest entry and the one before it is the newest; adding the ring size
    // first keeps the index from going negative when next is 0.
    const ArrivalTime& newest = s.ring[static_cast<size_t>((s.next + SourceStatistics::kRingSize - 1) % SourceStatistics::kRingSize)];
    const ArrivalTime& oldest = s.ring[static_cast<size_t>(s.next)];
    if (newest.seconds == 0 || oldest.seconds == 0) return 0.0f;
    const int64_t ds = int64_t{newest.seconds} - int64_t{oldest.seconds};
    const int64_t dms = int64_t{newest.milliseconds} - int64_t{oldest.milliseconds};
    // The unsigned cast makes a negative difference huge, so times running backwards by seconds
    // also give 0.
    if ((ds <= 0 && dms == 0) || static_cast<uint32_t>(ds) > 59) return 0.0f;
    // For example, 0 s and 900 ms over nine intervals is 100 ms each, a rate of 10.
    const double span = static_cast<double>(ds * 1000 + dms);
    if (span <= 0) return 0.0f;
    // Ten arrival times enclose nine intervals.
    return static_cast<float>(1000.0 / (span / (SourceStatistics::kRingSize - 1)));
}

EngineSensorStatistics SensorRates::update(const SituationState& situation) {
    EngineSensorStatistics block;
    for (int k = 0; k < kStatisticsSlotCount; ++k) {
        const SourceStatistics::Snapshot s = situation.statistics(k).snapshot();
        SensorSlotStatistics& slot = block.sources[static_cast<size_t>(k)];
        slot.received = s.received % kCountModulus;
        slot.notProcessed = s.notProcessed % kCountModulus;
        if (k == SlotNMEA) continue;  // no rate for all sentences together
        auto& still = stillTicks_[static_cast<size_t>(k)];
        if (s.received == seenAtLastTick_[static_cast<size_t>(k)]) {
            if (still < kStillTicks) ++still;
            if (still >= kStillTicks) continue;  // stopped: rate 0
        } else {
            still = 0;
            seenAtLastTick_[static_cast<size_t>(k)] = s.received;
        }
        slot.rate = rateOf(s);
    }
    return block;
}

}  // namespace qv::engine
