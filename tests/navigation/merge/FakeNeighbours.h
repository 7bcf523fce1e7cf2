/*
 * Answers what the navigation merge asks of the rest of the program from plain members that a test
 * sets, and collects what the merge sends back. Switches are atomics and the remaining shared
 * values sit behind one mutex, because the reader threads and the test can touch them at the same
 * time. A mark number set by the merge goes into the same settings that the merge reads next,
 * while ping effects are only stored.
 */
#pragma once
// Neighbours of the navigation input for tests: settings and playback state set by the
// test, effects collected.

#include <atomic>
#include <mutex>
#include <vector>

#include "core/clock/ProgramClock.h"
#include "navigation/merge/NavigationNeighbours.h"

namespace qv::test {

class FakeNeighbours : public NavigationNeighbours {
public:
    int64_t tickMs() const override { return clock.getTickMs(); }
    TimeStamp programTime() const override { return clock.getProgramTime(); }
    bool isPlayback() const override { return playback.load(); }
    int lastBathyElementChannel() const override { return 9; }
    // Returns a copy made under the lock, so one ping is completed with one consistent set of
    // settings.
    PingCompletionSettings pingSettings() const override {
        std::lock_guard lock(mutex_);
        return ping;
    }
    void applyPingEffects(const PingCompletionEffects& fx) override {
        std::lock_guard lock(mutex_);
        effects.push_back(fx);
    }

    void setMarkNumber(uint32_t m) override {
        std::lock_guard lock(mutex_);
        ping.markNumber = m;
        ++markChanges;
    }
    void setSecondCableValue(float v) override {
        std::lock_guard lock(mutex_);
        secondCableValue = v;
    }
    bool gpsTimeSync() const override { return gpsMode.load(); }
    // Keeps only the flag and drops the parser state; the length of timeCalls is the number of
    // calls.
    void navigationTimeParsed(const nav::NavParserState&, bool fromSensorReader) override {
        std::lock_guard lock(mutex_);
        timeCalls.push_back(fromSensorReader);
    }
    bool bathymetrySystem() const override { return bathySystem.load(); }
    bool navigationKeptOnBathySystem() const override { return keptOnBathy.load(); }
    bool bathyNavTimePort() const override { return navTimePortOnBathy.load(); }

    // Mutable so that the const getters can use it whatever the constness of its own methods.
    mutable ProgramClock clock;
    std::atomic<bool> playback{false};
    std::atomic<bool> gpsMode{false};
    std::atomic<bool> bathySystem{false};
    std::atomic<bool> keptOnBathy{false};
    std::atomic<bool> navTimePortOnBathy{false};
    int markChanges = 0;            // under mutex_
    float secondCableValue = -1;    // under mutex_
    std::vector<bool> timeCalls;    // under mutex_
    mutable std::mutex mutex_;
    PingCompletionSettings ping;                // under mutex_ once threads run
    std::vector<PingCompletionEffects> effects;  // under mutex_
};

}  // namespace qv::test
