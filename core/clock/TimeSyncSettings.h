#pragma once
// The reference the time synchronisation follows ("TimeSyncSource" of section "General").
// The General settings record loads and saves the key and hands the value over here whenever
// it loads or changes; TimeSync reads it at every call, from any thread, so it is atomic.
// "TimeSetAllowed" of the same section is held by TimeSync itself (setAllowSetClock).

#include <atomic>

namespace qv {

class TimeSyncSettings {
public:
    // 1 GPS (the default); 2, 3 and 4 are kept; any other value becomes 1.
    static int clampSource(int value) { return value >= 2 && value <= 4 ? value : 1; }

    int source() const { return source_.load(); }
    void setSource(int value) { source_.store(clampSource(value)); }

private:
    std::atomic<int> source_{1};
};

}  // namespace qv
