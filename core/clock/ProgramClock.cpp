/*
 * Computes program time as a base (a second and the tick at which it began) plus the ticks since
 * then. Reads take the newest base from the ring without a lock, while slews, steps and resyncs
 * build a new base and publish it under writeMutex_. The offset filters turn measured time
 * differences into small corrections or a step code, keeping their state in stats_ under
 * statsMutex_. filterClockOffset only returns its result, whereas adjustClockFromReference also
 * applies it to the clock.
 */
#include "core/clock/ProgramClock.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/numeric/SaturatingInt.h"
#include "platform/Clock.h"
#include "platform/ClockSetter.h"

namespace qv {

TimeStamp getSystemTimeStamp() { return TimeStamp::fromUnixMs(platform::clock().wallUnixMs()); }

int64_t getSystemTimeMs() { return platform::clock().wallUnixMs(); }

int64_t getPerfCounterMs(bool tenths) {
    // The counter is read in whole milliseconds, so asking for tenths changes the unit but not the
    // resolution.
    const int64_t ms = platform::clock().monotonicMs();
    return tenths ? ms * 10 : ms;
}

// ---- tick source ----------------------------------------------------------------------

void ProgramClock::selectClockSource(int code) {
    // Code 2 stores 4, which is none of the named sources. getTickMs handles it in its default
    // branch, exactly like the tick count, but clockSource() reports 4.
    static constexpr int kMap[4] = {kSourceTickCount, kSourceNotChosen, 4, kSourceSystemTime};
    if (code < 0 || code > 3 || started_.load()) return;
    source_.store(kMap[code]);
}

int64_t ProgramClock::getTickMs() {
    // The first call fixes source and start value, and the second check under the mutex lets only
    // one thread do so. The release store of started_ comes last, so a thread that sees it true
    // also sees the other two.
    if (!started_.load(std::memory_order_acquire)) {
        std::lock_guard lock(startMutex_);
        if (!started_.load(std::memory_order_relaxed)) {
            if (source_.load() == kSourceNotChosen) source_.store(kSourcePerfCounter);
            // Only system time counts from its first reading; the other sources keep start 0 and
            // return the monotonic value itself.
            start_.store(source_.load() == kSourceSystemTime ? getSystemTimeMs() : 0);
            started_.store(true, std::memory_order_release);
        }
    }
    switch (source_.load()) {
    case kSourcePerfCounter:
        return getPerfCounterMs(false);
    case kSourceSystemTime:
        return getSystemTimeMs() - start_.load();
    default:
        return platform::clock().monotonicMs() - start_.load();
    }
}

// ---- clock base ring ------------------------------------------------------------------

ClockBase ProgramClock::currentBase() const {
    for (;;) {
        const uint64_t before = generation_.load(std::memory_order_acquire);
        const Slot& slot = slots_[before % slots_.size()];
        const ClockBase base{slot.seconds.load(std::memory_order_relaxed), slot.tick.load(std::memory_order_relaxed)};
        // Keeps the slot reads ahead of the second generation read. Example: at generation 5 the
        // reader copies slot 1, which generation 9 rewrites while the counter still shows 8; 8 - 5
        // is not below 3, so the copy is retried.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The slot just read is rewritten only by the change that follows generation
        // before + 3; until then the copy is whole.
        if (generation_.load(std::memory_order_relaxed) - before < slots_.size() - 1) return base;
    }
}

void ProgramClock::publishLocked(const ClockBase& base) {
    const uint64_t next = generation_.load(std::memory_order_relaxed) + 1;
    Slot& slot = slots_[next % slots_.size()];
    // Pairs with the reader's acquire fence: a reader that picks up a value stored below also sees
    // a generation of at least next - 1, and therefore discards its copy.
    std::atomic_thread_fence(std::memory_order_release);
    slot.seconds.store(base.seconds, std::memory_order_relaxed);
    slot.tick.store(base.tick, std::memory_order_relaxed);
    generation_.store(next, std::memory_order_release);
}

TimeStamp ProgramClock::timeFrom(const ClockBase& base, int64_t tick) {
    return normalizeTimeStamp(base.seconds, tick - base.tick);
}

TimeStamp ProgramClock::getProgramTime() { return programTimeFromTick(getTickMs()); }

TimeStamp ProgramClock::programTimeFromTick(int64_t tick) const { return timeFrom(currentBase(), tick); }

int64_t ProgramClock::tickFromTimeStamp(const TimeStamp& time) const {
    const ClockBase base = currentBase();
    // Inverse of programTimeFromTick. With base 100 s at tick 5000, the time 102.250 gives 2 *
    // 1000 + 250 + 5000 = 7250.
    return (int64_t{time.seconds} - base.seconds) * 1000 + time.milliseconds + base.tick;
}

ClockBase ProgramClock::getClockBase() const { return currentBase(); }

void ProgramClock::setClockBase(const ClockBase& base) {
    std::lock_guard lock(writeMutex_);
    publishLocked(base);
}

// ---- corrections ----------------------------------------------------------------------

void ProgramClock::slewProgramClock(int64_t ms) {
    std::lock_guard lock(writeMutex_);
    // The base is read under writeMutex_, so a concurrent change cannot be lost between this read
    // and the publish.
    ClockBase base = currentBase();
    base.tick += ms;
    publishLocked(base);
}

void ProgramClock::stepProgramClock(const TimeStamp& time) {
    const int64_t tick = getTickMs();
    std::lock_guard lock(writeMutex_);
    // A base marks the start of a whole second, so the milliseconds are taken off the tick:
    // 100.250 at tick 9000 becomes 100 s at tick 8750.
    publishLocked(ClockBase{time.seconds, tick - time.milliseconds});
}

void ProgramClock::resyncProgramClock() {
    if (freeRunning_.load()) return;
    std::lock_guard lock(writeMutex_);
    ClockBase base = currentBase();
    // Each round tests the local base against the computer clock and replaces it when they differ
    // by 500 ms or more. Readers see only the final base, and a smaller difference leaves the base
    // as it was.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const TimeStamp system = getSystemTimeStamp();
        const TimeStamp program = timeFrom(base, getTickMs());
        if (std::abs(int64_t{timeStampDiffMs(program, system)}) < 500) break;
        const TimeStamp again = getSystemTimeStamp();
        base = ClockBase{again.seconds, getTickMs() - again.milliseconds};
    }
    publishLocked(base);
}

int ProgramClock::setComputerClock(TimeStamp& time) {
    if (time.seconds < kEarliestSettableSeconds) return -1;
    if (!freeRunning_.load()) {
        std::tm broken{};
        if (gmtimeFromSeconds(broken, time.seconds) != 0) time.seconds = kFallbackSeconds;
        std::string error;
        if (platform::clockSetter().setWallUnixMs(time.toUnixMs(), error)) {
            freeRunning_.store(false);
            resyncProgramClock();
            return 1;
        }
    }
    // Set before stepping and kept from then on: later calls skip the computer clock, and
    // resyncProgramClock returns at once.
    freeRunning_.store(true);
    stepProgramClock(time);
    return 0;
}

// Leaves the clock base and the free-running state untouched. The time is a copy, so the caller
// does not see a fallback replacement.
int ProgramClock::setSystemClockRaw(TimeStamp time) {
    std::tm broken{};
    if (gmtimeFromSeconds(broken, time.seconds) != 0) time.seconds = kFallbackSeconds;
    std::string error;
    return platform::clockSetter().setWallUnixMs(time.toUnixMs(), error) ? 1 : 0;
}

// ---- offset filters -------------------------------------------------------------------

namespace {

struct FilterGains {
    float early;      // offset weight before the tenth sample
    float earlyAcc;   // accumulator weight before the tenth sample
    float late;
    float lateAcc;
};

void noteRaw(ClockStatistics& s, int32_t offset) {
    s.lastRawOffset = offset;
    if (offset < s.minRawOffset) s.minRawOffset = offset;
    if (offset > s.maxRawOffset) s.maxRawOffset = offset;
}

// Zeroing samples brings the early gains back for the next nine samples. Raw extremes and the
// rejected count are kept.
void clearFilter(ClockStatistics& s) {
    s.filteredOffset = 0;
    s.accumulator = 0;
    s.samples = 0;
    s.lastCorrection = 1000;
    ++s.steps;
}

// One filter sample: returns the whole-millisecond correction to apply (already taken out
// of the filtered offset), or kClockStepCode when it grew too large to slew.
int32_t filterSample(ClockStatistics& s, int32_t offset, const FilterGains& g) {
    ++s.samples;
    const bool settled = s.samples >= 10;
    const float w = settled ? g.late : g.early;
    // Example: a first offset of 110 gives a filtered offset of 22 and an accumulator of 6.6. The
    // result is correction -6, with 0.6 carried on and 16 left in the filtered offset.
    s.filteredOffset = w * float(offset) + (1.0f - w) * s.filteredOffset;
    s.accumulator += (settled ? g.lateAcc : g.earlyAcc) * s.filteredOffset;
    const float whole = std::trunc(s.accumulator);
    s.accumulator -= whole;
    const int32_t h = saturatingInt<int32_t>(whole);
    if (h == 0) return 0;
    if (std::abs(h) >= 2000) {
        clearFilter(s);
        return ProgramClock::kClockStepCode;
    }
    s.filteredOffset -= float(h);
    // A positive offset gives a negative correction, which slewProgramClock turns into a later
    // program time.
    const int32_t correction = -h;
    ++s.corrections;
    s.lastCorrection = correction;
    if (correction < s.minCorrection) s.minCorrection = correction;
    if (correction > s.maxCorrection) s.maxCorrection = correction;
    return correction;
}

}  // namespace

int32_t ProgramClock::filterClockOffset(int32_t roundTripMs, const TimeStamp& timeA, const TimeStamp& timeB,
                                        int source) {
    // Source 0 is refused because that record belongs to adjustClockFromReference.
    if (source < 1 || source > 3) return 0;
    std::lock_guard lock(statsMutex_);
    ClockStatistics& s = stats_[static_cast<std::size_t>(source)];
    // A slow exchange is only counted; it reaches neither the raw extremes nor the filter.
    if (roundTripMs >= 200) {
        ++s.rejected;
        return 0;
    }
    const int32_t b = timeStampDiffMs(timeA, timeB);
    noteRaw(s, b);
    // Widened before abs, since the smallest int32_t has no positive counterpart.
    if (std::abs(int64_t{b}) >= 2000) {
        clearFilter(s);
        return kClockStepCode;
    }
    return filterSample(s, b, FilterGains{0.2f, 0.3f, 0.02f, 0.03f});
}

int32_t ProgramClock::adjustClockFromReference(const TimeStamp& reference, const TimeStamp& receivedAt, int mode,
                                               bool forceStep) {
    const int32_t age = timeStampDiffMs(getProgramTime(), receivedAt);
    int32_t correction = 0;
    {
        std::lock_guard lock(statsMutex_);
        ClockStatistics& s = stats_[0];
        // A negative age means the program time now lies before the reception stamp, so the sample
        // cannot be used.
        if (age < 0 || age > 2000) {
            ++s.rejected;
            return 0;
        }
        const int32_t b = timeStampDiffMs(reference, receivedAt);
        noteRaw(s, b);
        // An offset of 5000 ms is still filtered; 5001 steps the clock at once.
        if (std::abs(int64_t{b}) > 5000) {
            clearFilter(s);
            correction = kClockStepCode;
        } else if (std::abs(b) < 300 && mode == 3) {
            ++s.smallOffsets;
            return 0;
        } else {
            correction = filterSample(s, b, FilterGains{0.2f, 0.3f, 0.02f, 0.05f});
        }
    }
    // The statistics lock is already released here, so it is not held while the clock changes.
    // Filtered corrections stay within 1999 either way and cannot be mistaken for the step code.
    if (correction == kClockStepCode) {
        TimeStamp target = reference;
        if (forceStep || freeRunning())
            stepProgramClock(target);
        else
            setComputerClock(target);
    } else if (correction != 0) {
        slewProgramClock(correction);
    }
    return correction;
}

std::optional<ClockStatistics> ProgramClock::readClockStatistics(int index) const {
    if (index < 0 || index > 3) return std::nullopt;
    std::lock_guard lock(statsMutex_);
    return stats_[static_cast<std::size_t>(index)];
}

void ProgramClock::resetClockStatistics() {
    std::lock_guard lock(statsMutex_);
    // Clears the filter state along with the counters, so every filter starts again with its early
    // gains.
    stats_.fill(ClockStatistics{});
}

}  // namespace qv
