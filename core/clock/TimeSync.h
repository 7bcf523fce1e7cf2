#pragma once
// Keeps the program clock in step with one chosen time reference and collects the offset
// statistics the sonar status window shows.
//
// The reference is read from the "TimeSyncSource" setting at every call (so a change takes
// effect at once): 1 GPS (the time in the navigation sentences), 2 TOP (a topside peer),
// 3 SONAR (the sonar's clock), 4 CPU (the computer clock), anything else disabled. In GPS,
// SONAR and CPU mode TimeSync steers the program clock itself; in the others it only
// measures and returns corrections for the sonar link to send.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "core/clock/NavigationTime.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeStamp.h"

namespace qv {

enum class TimeSyncMode : int { Gps = 1, Topside = 2, Sonar = 3, Cpu = 4 };

struct TimeSyncStatistics {
    static constexpr int32_t kNoMin = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kNoMax = std::numeric_limits<int32_t>::min();

    // GPS: intervals between the ping times of successive evaluations, and offsets.
    int32_t gpsAdjustments = 0;
    int32_t gpsInterval = 0, gpsIntervalMin = kNoMin, gpsIntervalMax = kNoMax;
    int32_t gpsOffset = 0, gpsOffsetMin = kNoMin, gpsOffsetMax = kNoMax;
    // Sonar: reply latencies and offsets.
    int32_t sonarCorrections = 0;
    int32_t latency = 0, latencyMin = kNoMin, latencyMax = kNoMax;
    int32_t sonarOffset = 0, sonarOffsetMin = kNoMin, sonarOffsetMax = kNoMax;
    int32_t lastAppliedSonarOffset = 0;
    // Computer clock.
    int32_t cpuAdjustments = 0;
    int32_t cpuOffset = 0, cpuOffsetMin = kNoMin, cpuOffsetMax = kNoMax;
    // Topside: time queries (g), time sets (s) and offset messages (d).
    int32_t topsideQueries = 0;
    int32_t topsideSets = 0, topsideSetOffset = 0;
    int32_t topsideOffsets = 0, topsideOffset = 0;
};

class TimeSync {
public:
    // Correction returned when the offset is too large to slew: the sonar link then sends
    // the full time instead.
    static constexpr int32_t kStepCorrection = std::numeric_limits<int32_t>::max();

    // modeReader returns the current "TimeSyncSource" value.
    TimeSync(ProgramClock& clock, std::function<int()> modeReader);
    TimeSync(const TimeSync&) = delete;
    TimeSync& operator=(const TimeSync&) = delete;

    void setModeReader(std::function<int()> modeReader);
    int mode() const;

    std::string statusText() const;
    bool getAllowSetClock() const;
    void setAllowSetClock(bool allow);
    // Tries to set the computer clock to the program time; true when that worked.
    bool canSetSystemClock();
    // Resets the smallest and largest values and the counts; latest values and filters stay.
    void resetStatistics();
    TimeSyncStatistics statistics() const;

    // Once a second: in CPU mode, steers the program clock toward the computer clock.
    void cpuTick();
    // One time reply of the sonar: latency (ms) and the sonar's and our time of the reply.
    // Returns the correction for the sonar link to send (0 none, kStepCorrection: send
    // the full time).
    int32_t sonarSample(int32_t latencyMs, const TimeStamp& sonarTime, const TimeStamp& localTime);
    // For each ping: in GPS mode, steers the program clock toward the time of the best
    // navigation sentence that arrived since the last call.
    void processNavigationTime(bool enabled, const NavigationTimeRecord& navigation, const TimeStamp& pingTime);

    void noteTopsideQuery();
    void noteTopsideTime(const TimeStamp& time);
    void noteTopsideOffset(int32_t value);

    // GPS source selection, for the status window and tests: -1 none yet.
    int currentGpsSource() const;
    bool setClockFailed() const;

private:
    struct Filter {
        float f = 0;
        float a = 0;
        void clear() { f = a = 0; }
    };
    struct Gps {
        std::array<int32_t, kNavTimeSentenceCount> lastMarker{};
        int updateCount = 0;
        int current = -1;
        int64_t markerLastUsed = 0;
        std::optional<TimeStamp> previousPingTime;
    };

    int modeLocked() const;
    // Runs the common filter over an offset of at most 1000 ms; returns the whole
    // milliseconds taken out of the accumulator.
    static int32_t filterSmall(Filter& filter, int32_t offset);
    static void note(int32_t value, int32_t& latest, int32_t& min, int32_t& max);
    // The reference time of a sentence, or nothing when its fields do not make a time.
    static std::optional<TimeStamp> sentenceTime(int source, const NavSentenceTime& s);

    ProgramClock& clock_;
    mutable std::mutex mutex_;
    std::function<int()> modeReader_;
    bool allowSetClock_ = false;
    bool setClockFailed_ = false;
    TimeSyncStatistics stats_;
    Filter gpsFilter_, sonarFilter_, cpuFilter_;
    Gps gps_;
};

}  // namespace qv
