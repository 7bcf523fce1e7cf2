#pragma once
// The program clock: UTC time computed from a monotonic millisecond tick plus a clock base.
// Time synchronisation, the sonar link and the topside links correct it by slewing (moving
// the base by a few milliseconds), stepping (setting it to a given time) or setting the
// computer clock and re-basing on it. When the computer clock cannot be set the program
// clock runs free of it from then on.
//
// Ticks and bases are 64-bit throughout: a 32-bit tick wraps (or, taken as a signed
// difference, jumps back) after some weeks, and survey crews run for longer than that.
//
// Readers never block: every change writes the slot after the current one of a four-slot
// ring and then publishes it; a reader that was overtaken while copying a slot retries.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/clock/ClockStatistics.h"
#include "core/clock/TimeStamp.h"

namespace qv {

struct ClockBase {
    int64_t seconds = 0;  // program time at `tick`, whole seconds since 1970
    int64_t tick = 0;     // tick value (ms) at which the program time was `seconds`.000
    bool operator==(const ClockBase&) const = default;
};

// The computer's own UTC time, read from the injectable platform clock.
TimeStamp getSystemTimeStamp();
int64_t getSystemTimeMs();
// The monotonic counter in milliseconds (tenths of a millisecond when asked).
int64_t getPerfCounterMs(bool tenths);

class ProgramClock {
public:
    // Tick sources selectClockSource chooses between.
    enum Source : int { kSourceNotChosen = 0, kSourceTickCount = 1, kSourcePerfCounter = 2, kSourceSystemTime = 3 };

    ProgramClock() = default;
    ProgramClock(const ProgramClock&) = delete;
    ProgramClock& operator=(const ProgramClock&) = delete;

    // Code 0 -> tick count, 1 -> not chosen (performance counter at first use),
    // 2 -> tick count, 3 -> system time; other codes change nothing. Only effective before
    // the first getTickMs: changing the source later would make the tick jump.
    void selectClockSource(int code);
    int clockSource() const { return source_.load(); }

    // Milliseconds of the chosen source since the start value fixed at the first call.
    int64_t getTickMs();
    int64_t tickSinceStart(int64_t tick) const { return tick - start_.load(); }

    TimeStamp getProgramTime();
    TimeStamp programTimeFromTick(int64_t tick) const;
    int64_t tickFromTimeStamp(const TimeStamp& time) const;

    ClockBase getClockBase() const;
    void setClockBase(const ClockBase& base);

    // Program time becomes ms milliseconds earlier (a negative value moves it later).
    void slewProgramClock(int64_t ms);
    // Program time is now `time`.
    void stepProgramClock(const TimeStamp& time);
    // Re-bases the program clock on the computer clock (nothing while free running).
    void resyncProgramClock();
    // Sets the computer clock to `time` and re-bases on it: 1 done; 0 the computer clock
    // could not be set (or the clock already runs free) and only the program clock was
    // stepped; -1 refused, a time before 1980. An unconvertible time is replaced in `time`
    // by 316000000 s first.
    int setComputerClock(TimeStamp& time);
    // Sets the computer clock only; 1 on success.
    int setSystemClockRaw(TimeStamp time);
    bool freeRunning() const { return freeRunning_.load(); }

    // Offset filters for the sonar and topside time exchanges (see ClockStatistics.h).
    // Returns the correction for the caller to apply, or kClockStepCode when the offset is
    // too large to slew.
    int32_t filterClockOffset(int32_t roundTripMs, const TimeStamp& timeA, const TimeStamp& timeB, int source);
    // Filters reference - receivedAt and applies the result to this clock; returns the
    // correction applied (kClockStepCode for a step, 0 when rejected or too small).
    int32_t adjustClockFromReference(const TimeStamp& reference, const TimeStamp& receivedAt, int mode,
                                     bool forceStep);
    std::optional<ClockStatistics> readClockStatistics(int index) const;
    void resetClockStatistics();

    static constexpr int32_t kClockStepCode = 4096;
    static constexpr int64_t kEarliestSettableSeconds = 315'360'000;  // 1980-01-01
    static constexpr int32_t kFallbackSeconds = 316'000'000;

private:
    struct Slot {
        std::atomic<int64_t> seconds{0};
        std::atomic<int64_t> tick{0};
    };

    ClockBase currentBase() const;
    // Writes a new entry into the next slot and makes it current; callers hold writeMutex_.
    void publishLocked(const ClockBase& base);
    static TimeStamp timeFrom(const ClockBase& base, int64_t tick);

    std::array<Slot, 4> slots_{};
    std::atomic<uint64_t> generation_{0};
    std::mutex writeMutex_;

    std::atomic<bool> freeRunning_{false};
    std::atomic<int> source_{kSourceNotChosen};
    std::atomic<bool> started_{false};
    std::atomic<int64_t> start_{0};
    std::mutex startMutex_;

    mutable std::mutex statsMutex_;
    std::array<ClockStatistics, 4> stats_{};
};

}  // namespace qv
