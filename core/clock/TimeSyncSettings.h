#pragma once
// The settings the time synchronisation depends on: which reference it follows
// ("TimeSyncSource" of section "General") and whether it may set the computer clock
// ("TimeSetAllowed", same section, held by TimeSync itself).
//
// The source is read by TimeSync at every call, from any thread, so it is atomic.

#include <atomic>

#include "core/clock/TimeSync.h"

namespace qv {

class TimeSyncSettings {
public:
    // 1 GPS (the default); 2, 3 and 4 are kept; any other value becomes 1.
    static int clampSource(int value) { return value >= 2 && value <= 4 ? value : 1; }

    int source() const { return source_.load(); }
    void setSource(int value) { source_.store(clampSource(value)); }

    // Section is any settings section with readInt(key, default) and writeInt(key, value).
    // defaultTimeSetAllowed depends on the system type.
    template <class Section>
    void load(Section& section, TimeSync& sync, int defaultTimeSetAllowed) {
        setSource(section.readInt("TimeSyncSource", 1));
        sync.setAllowSetClock(section.readInt("TimeSetAllowed", defaultTimeSetAllowed) != 0);
    }
    template <class Section>
    void save(Section& section, const TimeSync& sync) const {
        section.writeInt("TimeSyncSource", source());
        section.writeInt("TimeSetAllowed", sync.getAllowSetClock() ? 1 : 0);
    }

private:
    std::atomic<int> source_{1};
};

// The program's settings, read by timeSync().
TimeSyncSettings& timeSyncSettings();

}  // namespace qv
