/*
 * Measures how far the program clock is from a reference and corrects it: offsets up to 1000 ms
 * pass through a filter that releases them in small portions, larger ones step the clock and clear
 * the filter. The CPU, sonar and GPS paths each read the mode anew and keep their own filter, but
 * share the statistics. One mutex is held through each public call, including the calls to the
 * clock and the mode reader, so neither of those may call back into this object.
 */
#include "core/clock/TimeSync.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/numeric/SaturatingInt.h"
#include "core/clock/TimeSyncSettings.h"
#include "platform/Clock.h"

namespace qv {

namespace {

// For these sources sentenceTime takes the date from the sentence; for the others it derives the
// date from the marker.
constexpr int kSourceWithOwnDate[] = {0, 1, 5};
constexpr int kRkc = static_cast<int>(NavTimeSentence::Rkc);
// Inclusive limit: 1000 ms is still slewed, 1001 ms steps.
constexpr int32_t kMaxSlewableOffset = 1000;

bool hasOwnDate(int source) {
    for (int s : kSourceWithOwnDate)
        if (s == source) return true;
    return false;
}

}  // namespace

TimeSync::TimeSync(ProgramClock& clock, std::function<int()> modeReader)
    : clock_(clock), modeReader_(std::move(modeReader)) {}

void TimeSync::setModeReader(std::function<int()> modeReader) {
    std::lock_guard lock(mutex_);
    modeReader_ = std::move(modeReader);
}

// The caller holds mutex_. Without a reader the mode is 0, which counts as disabled; calling an
// empty std::function would throw.
int TimeSync::modeLocked() const { return modeReader_ ? modeReader_() : 0; }

int TimeSync::mode() const {
    std::lock_guard lock(mutex_);
    return modeLocked();
}

std::string TimeSync::statusText() const {
    std::lock_guard lock(mutex_);
    char text[200];
    const TimeSyncStatistics& s = stats_;
    switch (static_cast<TimeSyncMode>(modeLocked())) {
    case TimeSyncMode::Gps:
        std::snprintf(text, sizeof text, "GPS:%dms S:%dms L:%dms", s.gpsOffset, s.sonarOffset, s.latency);
        break;
    case TimeSyncMode::Topside:
        std::snprintf(text, sizeof text, "TOP: g:%d s:%d d:%d S:%dms", s.topsideQueries, s.topsideSets,
                      s.topsideOffsets, s.sonarOffset);
        break;
    case TimeSyncMode::Sonar:
        std::snprintf(text, sizeof text, "SONAR:%dms L:%dms", s.sonarOffset, s.latency);
        break;
    case TimeSyncMode::Cpu:
        std::snprintf(text, sizeof text, "CPU:%dms S:%dms L:%dms", s.cpuOffset, s.sonarOffset, s.latency);
        break;
    default:
        return "Time Sync Disabled";
    }
    return text;
}

bool TimeSync::getAllowSetClock() const {
    std::lock_guard lock(mutex_);
    return allowSetClock_;
}

void TimeSync::setAllowSetClock(bool allow) {
    std::lock_guard lock(mutex_);
    allowSetClock_ = allow;
}

bool TimeSync::canSetSystemClock() {
    std::lock_guard lock(mutex_);
    TimeStamp now = clock_.getProgramTime();
    return clock_.setComputerClock(now) == 1;
}

void TimeSync::resetStatistics() {
    std::lock_guard lock(mutex_);
    TimeSyncStatistics& s = stats_;
    const TimeSyncStatistics fresh;
    s.gpsAdjustments = s.sonarCorrections = s.cpuAdjustments = 0;
    s.topsideQueries = s.topsideSets = s.topsideOffsets = 0;
    // The minimum restarts at the largest int32 and the maximum at the smallest, so the next
    // sample replaces both. One field of the fresh object serves all five because they share the
    // same start value.
    s.gpsIntervalMin = s.gpsOffsetMin = s.latencyMin = s.sonarOffsetMin = s.cpuOffsetMin = fresh.gpsIntervalMin;
    s.gpsIntervalMax = s.gpsOffsetMax = s.latencyMax = s.sonarOffsetMax = s.cpuOffsetMax = fresh.gpsIntervalMax;
}

TimeSyncStatistics TimeSync::statistics() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

int TimeSync::currentGpsSource() const {
    std::lock_guard lock(mutex_);
    return gps_.current;
}

bool TimeSync::setClockFailed() const {
    std::lock_guard lock(mutex_);
    return setClockFailed_;
}

void TimeSync::note(int32_t value, int32_t& latest, int32_t& min, int32_t& max) {
    latest = value;
    // Two separate tests, because the first sample after a reset has to become both minimum and
    // maximum.
    if (value < min) min = value;
    if (value > max) max = value;
}

// Smooths the offset in f, adds 5 % of f to the accumulator a, and hands out only the whole
// milliseconds of a. From a cleared filter, an offset of 1000 makes f 100 and returns 5; an offset
// of 100 makes f 2 and a 0.1, so it returns 0 and the fraction waits for later calls.
int32_t TimeSync::filterSmall(Filter& filter, int32_t offset) {
    const float x = float(offset);
    // Beyond 200 ms a new sample weighs 10 % instead of 2 %, so a large offset is taken up faster.
    filter.f = std::abs(offset) <= 200 ? 0.02f * x + 0.98f * filter.f : 0.1f * x + 0.9f * filter.f;
    filter.a += 0.05f * filter.f;
    const float whole = std::trunc(filter.a);
    filter.a -= whole;
    return saturatingInt<int32_t>(whole);
}

// ---- CPU ------------------------------------------------------------------------------

void TimeSync::cpuTick() {
    std::lock_guard lock(mutex_);
    if (modeLocked() != static_cast<int>(TimeSyncMode::Cpu)) return;
    const TimeStamp computer = getSystemTimeStamp();
    // Positive when the computer clock is ahead of the program clock.
    const int32_t x = timeStampDiffMs(computer, clock_.getProgramTime());
    note(x, stats_.cpuOffset, stats_.cpuOffsetMin, stats_.cpuOffsetMax);
    if (std::abs(int64_t{x}) > kMaxSlewableOffset) {
        clock_.stepProgramClock(computer);
        cpuFilter_.clear();
        ++stats_.cpuAdjustments;
        return;  // with the filter cleared nothing is left to slew this second
    }
    const int32_t c = filterSmall(cpuFilter_, x);
    if (c != 0) {
        clock_.slewProgramClock(-c);
        // The clock has just moved by c, so the smoothed offset shrinks by the same amount;
        // otherwise the filter would go on correcting what is already done.
        cpuFilter_.f -= float(c);
        ++stats_.cpuAdjustments;
    }
}

// ---- sonar ----------------------------------------------------------------------------

int32_t TimeSync::sonarSample(int32_t latencyMs, const TimeStamp& sonarTime, const TimeStamp& localTime) {
    std::lock_guard lock(mutex_);
    const int mode = modeLocked();
    const bool sonarMode = mode == static_cast<int>(TimeSyncMode::Sonar);
    const bool disabled = mode < 1 || mode > 4;
    // Latency and offset are recorded in every mode, even disabled, before any of the returns
    // below.
    note(latencyMs, stats_.latency, stats_.latencyMin, stats_.latencyMax);
    const int32_t x = timeStampDiffMs(sonarTime, localTime);
    note(x, stats_.sonarOffset, stats_.sonarOffsetMin, stats_.sonarOffsetMax);
    const int64_t m = std::abs(int64_t{x});

    int32_t result = 0;
    // With 60 ms latency an offset of 110 ms is ignored, since 120 >= 110, while 130 ms goes on.
    // In sonar mode a slow reply never steers the clock.
    if (latencyMs >= 50 || latencyMs < 0) {
        // A slow reply says little about the offset unless the offset dwarfs the latency.
        if (latencyMs < 0 || 2 * int64_t{latencyMs} >= m || sonarMode || disabled) return 0;
        if (m <= kMaxSlewableOffset) {
            result = filterSmall(sonarFilter_, x);
        } else {
            sonarFilter_.clear();
            result = kStepCorrection;
        }
    } else {
        const bool step = m > kMaxSlewableOffset;
        int32_t c = 0;
        if (step)
            sonarFilter_.clear();
        else
            c = filterSmall(sonarFilter_, x);
        if (sonarMode) {
            if (step) {
                TimeStamp target = sonarTime;
                // Without leave to set the computer clock the program clock still follows
                // the sonar; otherwise it would stay off by the whole offset.
                if (allowSetClock_)
                    clock_.setComputerClock(target);
                else
                    clock_.stepProgramClock(target);
            } else if (c != 0) {
                clock_.slewProgramClock(-c);
                sonarFilter_.f -= float(c);
            }
            // Noted for each fast reply in sonar mode, also when the filter released nothing and
            // the clock stayed as it was.
            stats_.lastAppliedSonarOffset = x;
            return 0;
        }
        if (disabled) return 0;
        result = step ? kStepCorrection : c;
    }
    // Counts only corrections handed back to the caller; steering done here in sonar mode has
    // already returned.
    if (result != 0) ++stats_.sonarCorrections;
    return result;
}

// ---- GPS ------------------------------------------------------------------------------

std::optional<TimeStamp> TimeSync::sentenceTime(int source, const NavSentenceTime& s) {
    int year = 0, month = 0, day = 0;
    // Rkc must also have both valid flags set, otherwise its date comes from the marker.
    const bool ownDate = hasOwnDate(source) && (source != kRkc || (s.timeValid && s.dateValid));
    if (ownDate) {
        // Rmc carries a two-digit year: 24 becomes 2024.
        year = source == static_cast<int>(NavTimeSentence::Rmc) ? 2000 + s.year : s.year;
        month = s.month;
        day = s.day;
    } else {
        // The marker is read as Unix seconds, and only its date is used; the time of day still
        // comes from the sentence.
        const platform::WallTime markerDate = platform::WallTime::fromUnixMs(int64_t{s.marker} * 1000);
        year = markerDate.year;
        month = markerDate.month;
        day = markerDate.day;
    }
    // The fields come from a device: a time that cannot be a UTC time is not used.
    if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year))
        return std::nullopt;
    // Seconds up to just below 61 let a leap second through. The finite test is needed because NaN
    // would pass both comparisons.
    if (s.hour < 0 || s.hour > 23 || s.minute < 0 || s.minute > 59 || !std::isfinite(s.seconds) || s.seconds < 0 ||
        s.seconds >= 61)
        return std::nullopt;
    // Seconds go in as milliseconds so that normalizing carries them: 60.5 becomes 60500 ms, half
    // a second into the next minute.
    const int64_t dayMs = saturatingInt<int64_t>(s.seconds * 1000.0, Rounding::Nearest);
    return normalizeTimeStamp(utcSecondsFromCivil(year, month, day, s.hour, s.minute, 0), dayMs);
}

void TimeSync::processNavigationTime(bool enabled, const NavigationTimeRecord& navigation, const TimeStamp& pingTime) {
    std::lock_guard lock(mutex_);
    if (modeLocked() != static_cast<int>(TimeSyncMode::Gps)) return;

    int candidate = -1;
    for (int k = 0; k < kNavTimeSentenceCount; ++k) {
        const int32_t marker = navigation.sentences[static_cast<std::size_t>(k)].marker;
        int32_t& last = gps_.lastMarker[static_cast<std::size_t>(k)];
        // An unchanged marker means no new sentence from this source since the last call.
        if (marker == last) continue;
        // Counts new markers of all sources since the last evaluation. While no source is current
        // (-1), only index 0 qualifies at once; another has to wait for the 31st new marker.
        ++gps_.updateCount;
        last = marker;
        // A lower-priority source takes over only from one no better than itself, or once
        // the better one has been silent for a while.
        if (k == 0 || gps_.updateCount > 30 || gps_.current >= k) candidate = k;
    }
    // The markers are already stored at this point, so a sentence that arrives while disabled is
    // not evaluated later.
    if (!enabled || candidate < 0) return;
    const NavSentenceTime& sentence = navigation.sentences[static_cast<std::size_t>(candidate)];
    if (candidate == gps_.current && sentence.marker == gps_.markerLastUsed) return;

    gps_.updateCount = 0;
    const std::optional<TimeStamp> reference = sentenceTime(candidate, sentence);
    // Around midnight the date and the time of day may come from different days.
    const bool nearMidnight = (sentence.hour == 23 && sentence.minute == 59) || (sentence.hour == 0 && sentence.minute == 0);
    // The source still becomes current, but clock, filter and statistics stay untouched. A date
    // one day off would otherwise look like an offset of about 86400 seconds and step the clock.
    if (!reference || nearMidnight) {
        gps_.current = candidate;
        return;
    }

    const int32_t x = timeStampDiffMs(*reference, pingTime);
    // The first evaluation has no earlier ping to measure an interval from.
    if (gps_.previousPingTime) {
        const int32_t interval = timeStampDiffMs(pingTime, *gps_.previousPingTime);
        note(interval, stats_.gpsInterval, stats_.gpsIntervalMin, stats_.gpsIntervalMax);
    }
    gps_.previousPingTime = pingTime;
    note(x, stats_.gpsOffset, stats_.gpsOffsetMin, stats_.gpsOffsetMax);

    if (std::abs(int64_t{x}) <= kMaxSlewableOffset) {
        const int32_t c = filterSmall(gpsFilter_, x);
        if (c != 0) {
            clock_.slewProgramClock(-c);
            gpsFilter_.f -= float(c);
            ++stats_.gpsAdjustments;
        }
        gps_.markerLastUsed = int64_t{sentence.marker} + c;
    } else {
        TimeStamp target = *reference;
        // After one failure the flag stays set, and later large offsets step the program clock
        // only.
        if (!setClockFailed_ && allowSetClock_) {
            // setComputerClock steps the program clock itself when the computer clock
            // cannot be set.
            if (clock_.setComputerClock(target) == 0) setClockFailed_ = true;
        } else {
            clock_.stepProgramClock(target);
        }
        // The smoothed offset belongs to the time before the step and would pull the clock away
        // again.
        gpsFilter_.clear();
        ++stats_.gpsAdjustments;
        gps_.markerLastUsed = int64_t{sentence.marker} + x / 1000;
    }
    gps_.current = candidate;
}

// ---- topside --------------------------------------------------------------------------

void TimeSync::noteTopsideQuery() {
    std::lock_guard lock(mutex_);
    ++stats_.topsideQueries;
}

void TimeSync::noteTopsideTime(const TimeStamp& time) {
    std::lock_guard lock(mutex_);
    ++stats_.topsideSets;
    // The sign is program clock minus given time, the reverse of the other offsets here. The clock
    // itself is not changed.
    stats_.topsideSetOffset = timeStampDiffMs(clock_.getProgramTime(), time);
}

void TimeSync::noteTopsideOffset(int32_t value) {
    std::lock_guard lock(mutex_);
    ++stats_.topsideOffsets;
    stats_.topsideOffset = value;
}

}  // namespace qv
