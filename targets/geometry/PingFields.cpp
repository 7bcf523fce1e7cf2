/*
 * Turns stored fields into bounded values: sample counts cut to the samples held, slots limited to
 * the array, and conversions limited to a range.
 */
#include "targets/geometry/PingFields.h"

#include <algorithm>
#include <cmath>

namespace qv::glimmark {

double metresPerSample(uint32_t intervalNs, int32_t soundSpeed) {
    // Dividing by 2e9 turns nanoseconds into seconds and halves the two-way path: 20000 ns at 1500
    // m/s gives 0.015 m.
    const double m = static_cast<double>(intervalNs) * static_cast<double>(soundSpeed) / 2e9;
    return m > 0 ? m : 0.0;
}

double metresPerSample(const PingRecord& ping, int32_t soundSpeed) {
    return metresPerSample(ping.data.sampleInterval, soundSpeed);
}

int sampleCount(const PingRecord& ping) {
    return static_cast<int>(std::min<size_t>(ping.data.sampleCount, ping.samples.size()));
}

int slotCount(const target& t) {
    return std::clamp(t.record.pingCount, 0, kMaxTargetPings);
}

const PingRecord* pingAt(const target& t, int slot) {
    if (slot < 0 || slot >= slotCount(t)) return nullptr;
    return t.ping(slot);
}

int lastSlotOf(const target& t, int32_t number) {
    // Searching from the end makes the highest slot win when a ping number occurs twice.
    for (int s = slotCount(t) - 1; s >= 0; --s) {
        const PingRecord* p = pingAt(t, s);
        if (p && pingNumber(*p) == number) return s;
    }
    return -1;
}

int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;  // NaN too
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

}  // namespace qv::glimmark
