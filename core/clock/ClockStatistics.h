#pragma once
// Statistics of the program clock's offset filters: record 0 belongs to the reference
// filter (adjustClockFromReference), records 1..3 to the per-source filter
// (filterClockOffset).

#include <cstdint>
#include <limits>

namespace qv {

struct ClockStatistics {
    static constexpr int32_t kNoMin = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kNoMax = std::numeric_limits<int32_t>::min();

    float accumulator = 0;     // fractional correction carried to the next sample
    float filteredOffset = 0;  // ms
    int32_t lastCorrection = 0;
    int32_t lastRawOffset = 0;
    int32_t steps = 0;
    int32_t corrections = 0;
    int32_t minRawOffset = kNoMin;
    int32_t maxRawOffset = kNoMax;
    int32_t minCorrection = kNoMin;
    int32_t maxCorrection = kNoMax;
    int32_t rejected = 0;
    int32_t samples = 0;
    int32_t smallOffsets = 0;
};

}  // namespace qv
