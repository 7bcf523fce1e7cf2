/*
 * Drives the time synchronisation from its three kinds of reference, the computer clock, sonar
 * replies and navigation sentences, and checks which clock moves and by how much. Small offsets
 * pass through a filter whose value f feeds an accumulator a, and only whole milliseconds of a are
 * applied or returned; large offsets step at once. The mode is read through a callback, so a test
 * switches reference by assigning a variable. Filter, statistics and current GPS source live in
 * the sync object, so the order of samples within a test matters.
 */
#include <gtest/gtest.h>


#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "tests/core/clock/ClockFixture.h"

namespace qv {
namespace {

using test::kStartWallMs;

// Adds a sync object to the fake clocks and starts in CPU mode; tests that need another reference
// assign mode before they feed a sample.
class TimeSyncTest : public test::ClockTest {
protected:
    explicit TimeSyncTest(bool setterAccepts = true) : ClockTest(setterAccepts) {}
    // The callback reads the member on each call, which is why changing mode in the middle of a
    // test takes effect without building a new sync.
    TimeSync sync{program, [this] { return mode; }};
    int mode = static_cast<int>(TimeSyncMode::Cpu);
};

// ---- CPU ------------------------------------------------------------------------------

TEST_F(TimeSyncTest, SmallCpuOffsetIsSlewedGradually) {
    // Setting the wall time leaves the tick alone, so the program clock stays put and the two
    // clocks drift apart by exactly this amount.
    fake.setWallUnixMs(kStartWallMs + 150);  // computer clock 150 ms ahead
    sync.cpuTick();                          // f = 3.0, a = 0.15: nothing yet
    EXPECT_EQ(programMs(), kStartWallMs);
    EXPECT_EQ(sync.statistics().cpuOffset, 150);

    int64_t previous = programMs();
    int slews = 0;
    for (int second = 0; second < 60; ++second) {
        fake.advance(1000);
        sync.cpuTick();
        // Both clocks advance by the same second, so whatever is left after taking off 1000 is the
        // slew made by this tick.
        const int64_t moved = programMs() - previous - 1000;
        EXPECT_GE(moved, 0);
        EXPECT_LE(moved, 20) << "second " << second;  // a slew, never a jump
        slews += moved != 0;
        previous = programMs();
    }
    EXPECT_GT(slews, 5);
    // After a minute part of the offset must be gone, but the sign must not have changed: the slew
    // approaches the computer clock without overshooting it.
    const int64_t offset = fake.wallUnixMs() - programMs();
    EXPECT_LT(offset, 150);
    EXPECT_GT(offset, 0);
    // Only ticks that really moved the clock are counted. The first tick, which merely filled the
    // filter, adds nothing.
    EXPECT_EQ(sync.statistics().cpuAdjustments, slews);
}

TEST_F(TimeSyncTest, LargeCpuOffsetSteps) {
    fake.setWallUnixMs(kStartWallMs + 1500);
    sync.cpuTick();
    EXPECT_EQ(programMs(), kStartWallMs + 1500);
    EXPECT_EQ(sync.statistics().cpuAdjustments, 1);
    EXPECT_EQ(setter.calls, 0);  // the computer clock is the reference, not a target
}

TEST_F(TimeSyncTest, CpuTickDoesNothingInOtherModes) {
    // The offset is the one that steps the clock in CPU mode, so the mode alone accounts for the
    // clock staying where it is.
    mode = static_cast<int>(TimeSyncMode::Gps);
    fake.setWallUnixMs(kStartWallMs + 1500);
    sync.cpuTick();
    EXPECT_EQ(programMs(), kStartWallMs);
}

// ---- sonar ----------------------------------------------------------------------------

TEST_F(TimeSyncTest, SonarSamplesByLatencyAndMode) {
    const TimeStamp local{1'800'000'000, 0};
    auto at = [&](int32_t ms) { return normalizeTimeStamp(local.seconds, ms); };
    // A marker returned in place of a number of milliseconds. It is the same for 1500 ms ahead and
    // 5000 ms behind, so it tells neither size nor direction.
    const int32_t kStep = TimeSync::kStepCorrection;
    struct Case {
        const char* what;
        TimeSyncMode mode;
        int32_t latency, offset, expected;
    };
    // All cases run on one sync, so their order matters: the large offset expects f = 90 and a =
    // 4.5 from a single sample, which holds only while the rows before it have left the filter at
    // zero.
    const Case cases[] = {
        {"slow reply, offset within twice the latency", TimeSyncMode::Cpu, 60, 100, 0},
        {"negative latency", TimeSyncMode::Cpu, -1, 900, 0},
        {"slow reply in sonar mode", TimeSyncMode::Sonar, 60, 900, 0},
        {"slow reply, disabled", static_cast<TimeSyncMode>(0), 60, 900, 0},
        {"slow reply, large offset", TimeSyncMode::Topside, 60, 900, 4},  // f = 90, a = 4.5
        {"slow reply, step", TimeSyncMode::Gps, 60, 1500, kStep},
        {"fast reply, step", TimeSyncMode::Topside, 10, -5000, kStep},
        {"fast reply, disabled", static_cast<TimeSyncMode>(7), 10, -5000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mode = static_cast<int>(c.mode);
        EXPECT_EQ(sync.sonarSample(c.latency, at(c.offset), local), c.expected);
    }
    EXPECT_EQ(programMs(), kStartWallMs);  // none of these modes moves our clock
    const TimeSyncStatistics s = sync.statistics();
    // The three non-zero results are counted: the 4 ms correction and the two steps. The extremes
    // below also take in samples that gave no correction, such as the latency of -1.
    EXPECT_EQ(s.sonarCorrections, 3);
    EXPECT_EQ(s.latencyMin, -1);
    EXPECT_EQ(s.sonarOffsetMax, 1500);
    EXPECT_EQ(s.sonarOffsetMin, -5000);
}

TEST_F(TimeSyncTest, FastSonarRepliesReturnTheAccumulatedCorrection) {
    mode = static_cast<int>(TimeSyncMode::Gps);
    const TimeStamp local{1'800'000'000, 0};
    // 100 ms: f = 2, 3.96, 5.88, 7.76, 9.61; a = 0.1, 0.3, 0.59, 0.98, 1.46: the first
    // whole millisecond comes back on the fifth reply.
    int32_t first = 0;
    int replies = 0;
    // The limit of ten replies ends the loop if no correction ever comes back; the checks below
    // then fail instead of the test hanging.
    while (first == 0 && replies < 10) {
        first = sync.sonarSample(5, normalizeTimeStamp(local.seconds, 100), local);
        ++replies;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(replies, 5);
}

TEST_F(TimeSyncTest, SonarModeSlewsSmallOffsetsAndSetsTheClockForLargeOnes) {
    mode = static_cast<int>(TimeSyncMode::Sonar);
    const TimeStamp local = program.getProgramTime();
    // The result is 0 because in this mode our own clock is moved and the sonar gets no
    // correction. local is not read again, so each of the 20 replies shows the same 400 ms,
    // however far the clock has already moved.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sync.sonarSample(5, normalizeTimeStamp(local.seconds, 400), local), 0);
    const int64_t moved = programMs() - kStartWallMs;
    EXPECT_GT(moved, 10);
    EXPECT_LT(moved, 400);
    EXPECT_EQ(sync.statistics().lastAppliedSonarOffset, 400);

    // Needed for the computer clock to be touched at all; without it the same offset moves only
    // the program clock, as the next test shows.
    sync.setAllowSetClock(true);
    EXPECT_EQ(sync.sonarSample(5, TimeStamp{local.seconds + 3600, 0}, local), 0);
    EXPECT_EQ(setter.calls, 1);
    // Seconds are widened before the multiplication, as the product of about 1.77 million million
    // does not fit in 32 bits.
    EXPECT_EQ(fake.wallUnixMs(), (int64_t{local.seconds} + 3600) * 1000);
    EXPECT_EQ(programMs(), fake.wallUnixMs());
}

TEST_F(TimeSyncTest, SonarModeStepsTheProgramClockWhenSettingTheComputerClockIsNotAllowed) {
    mode = static_cast<int>(TimeSyncMode::Sonar);
    const TimeStamp local = program.getProgramTime();
    // The same one-hour offset as in the previous test, with permission left at its initial value:
    // the setter is not even asked.
    sync.sonarSample(5, TimeStamp{local.seconds + 3600, 0}, local);
    EXPECT_EQ(setter.calls, 0);
    EXPECT_EQ(programMs(), (int64_t{local.seconds} + 3600) * 1000);
}

// ---- GPS ------------------------------------------------------------------------------

class GpsTimeSyncTest : public TimeSyncTest {
protected:
    explicit GpsTimeSyncTest(bool setterAccepts = true) : TimeSyncTest(setterAccepts) {
        mode = static_cast<int>(TimeSyncMode::Gps);
    }

    // A new sentence of the given kind, carrying the given UTC time of 2026-01-01 (the
    // date of the fake computer clock), parsed at the program's current second.
    void parsed(NavTimeSentence kind, int hour, int minute, double seconds) {
        NavSentenceTime& s = nav[kind];
        // The marker tells a new sentence from one already handled. Adding a growing bump keeps it
        // different even when several sentences are parsed while the program clock stands still.
        s.marker = program.getProgramTime().seconds + (++bump);
        s.hour = hour;
        s.minute = minute;
        s.seconds = seconds;
        s.day = 1;
        s.month = 1;
        s.year = kind == NavTimeSentence::Rmc ? 26 : 2026;
        s.timeValid = s.dateValid = true;
    }
    void evaluate(bool enabled = true) { sync.processNavigationTime(enabled, nav, program.getProgramTime()); }

    NavigationTimeRecord nav;
    int bump = 0;
};

TEST_F(GpsTimeSyncTest, SmallOffsetIsSlewedLargeOneSetsTheComputerClock) {
    parsed(NavTimeSentence::Zda, 0, 10, 0.5);  // 500 ms ahead of the ping at 00:10:00.000
    // The sentence names 00:10:00.500 and the program clock now reaches 00:10:00.000, hence 500
    // ms. Ten past is used because fixes in the first minute of the day are skipped.
    fake.advance(10 * 60'000);
    evaluate();
    EXPECT_EQ(sync.currentGpsSource(), static_cast<int>(NavTimeSentence::Zda));
    EXPECT_EQ(sync.statistics().gpsOffset, 500);
    EXPECT_EQ(programMs(), kStartWallMs + 10 * 60'000 + 2);  // f = 50, a = 2.5 -> 2 ms

    sync.setAllowSetClock(true);
    parsed(NavTimeSentence::Zda, 3, 0, 0);
    evaluate();
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(programMs(), kStartWallMs + 3 * 3'600'000);
    EXPECT_EQ(fake.wallUnixMs(), kStartWallMs + 3 * 3'600'000);
    EXPECT_FALSE(sync.setClockFailed());
    // The 2 ms slew and the step to 03:00 count as one adjustment each.
    EXPECT_EQ(sync.statistics().gpsAdjustments, 2);
}

TEST_F(GpsTimeSyncTest, SentenceDatesAndFractions) {
    struct Case {
        NavTimeSentence kind;
        int day, month, year;
        bool dateValid;
        int64_t expectedMs;
    };
    const int64_t at = kStartWallMs + 2 * 3'600'000 + 125;  // 02:00:00.125
    const int64_t dayMs = 86'400'000;
    // A date taken from the sentence lands one day later than the marker's date, so the expected
    // time shows which of the two was used. An expected value of -1 marks a sentence that must be
    // ignored.
    const Case cases[] = {
        {NavTimeSentence::Zda, 2, 1, 2026, true, at + dayMs},
        {NavTimeSentence::Rmc, 2, 1, 26, true, at + dayMs},     // two-digit year
        {NavTimeSentence::Rkc, 2, 1, 2026, true, at + dayMs},
        {NavTimeSentence::Rkc, 2, 1, 2026, false, at},          // date not valid: marker's date
        {NavTimeSentence::Gll, 5, 5, 1999, true, at},           // no date of its own
        {NavTimeSentence::Zda, 30, 2, 2026, true, -1},          // no such date: not used
        {NavTimeSentence::Zda, 1, 13, 2026, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.year << "-" << c.month << "-" << c.day);
        sync.setAllowSetClock(true);
        // The previous case may have moved both clocks, so each case puts them back to the start
        // before it measures anything.
        program.stepProgramClock(TimeStamp::fromUnixMs(kStartWallMs));
        fake.setWallUnixMs(kStartWallMs);
        // A new object for each case starts with no current source, an empty filter and zero
        // counters, so no case can profit from the one before.
        TimeSync fresh(program, [this] { return mode; });
        fresh.setAllowSetClock(true);
        NavigationTimeRecord record;
        NavSentenceTime& s = record[c.kind];
        s.marker = program.getProgramTime().seconds;
        s.hour = 2;
        s.seconds = 0.125;
        s.day = c.day;
        s.month = c.month;
        s.year = c.year;
        s.timeValid = true;
        s.dateValid = c.dateValid;
        // Outrank nothing: make the sentence's source current by letting 31 updates pass.
        for (int k = 0; k < 31; ++k) {
            // The marker differs on each pass, so there is a change to find each time, while the
            // disabled call leaves the clock at its start.
            record.sentences[7].marker = k + 1;
            fresh.processNavigationTime(false, record, program.getProgramTime());
        }
        fresh.processNavigationTime(true, record, program.getProgramTime());
        // Raising the marker makes the same sentence count as new. If the first call has already
        // moved the clock, the repeat names the time just reached and changes nothing.
        s.marker += 1;
        fresh.processNavigationTime(true, record, program.getProgramTime());
        if (c.expectedMs < 0) {
            EXPECT_EQ(programMs(), kStartWallMs);
            EXPECT_EQ(fresh.statistics().gpsAdjustments, 0);
        } else {
            EXPECT_EQ(programMs(), c.expectedMs);
        }
    }
}

TEST_F(GpsTimeSyncTest, FixesAroundMidnightAreNotUsedButTheSourceBecomesCurrent) {
    // The program clock stands at 00:00:00 on 1 January, so 23:59:30 with that same date would
    // look almost a whole day ahead if it were used.
    for (auto [hour, minute] : {std::pair{23, 59}, std::pair{0, 0}}) {
        parsed(NavTimeSentence::Zda, hour, minute, 30.0);
        evaluate();
        EXPECT_EQ(sync.currentGpsSource(), 0);
        EXPECT_EQ(programMs(), kStartWallMs);
        // The maximum still holds its initial marker, so the offset was not merely left unapplied
        // but never recorded.
        EXPECT_EQ(sync.statistics().gpsOffsetMax, TimeSyncStatistics::kNoMax);
    }
}

TEST_F(GpsTimeSyncTest, SourceSwitching) {
    // GGA becomes current once enough updates passed without a better source.
    for (int i = 0; i < 31; ++i) {
        parsed(NavTimeSentence::Gga, 0, 0, 1);  // skipped time: only the selection runs
        evaluate();
        // The first 30 updates leave no source current (-1); the 31st makes GGA current. The
        // numbers compared here are sentence kinds: 0 is ZDA, 1 is RMC and 3 is GGA.
        if (i < 30) { EXPECT_EQ(sync.currentGpsSource(), -1) << i; }
    }
    EXPECT_EQ(sync.currentGpsSource(), 3);

    // Only RMC changed: the better source takes over.
    parsed(NavTimeSentence::Rmc, 0, 0, 1);
    evaluate();
    EXPECT_EQ(sync.currentGpsSource(), 1);

    // GGA changes now qualify only after more than 30 updates.
    for (int i = 0; i < 30; ++i) {
        // The count starts afresh once RMC has taken over: 30 updates with GGA alone keep RMC, and
        // the next one switches.
        parsed(NavTimeSentence::Gga, 0, 0, 1);
        evaluate();
        EXPECT_EQ(sync.currentGpsSource(), 1) << i;
    }
    parsed(NavTimeSentence::Gga, 0, 0, 1);
    evaluate();
    EXPECT_EQ(sync.currentGpsSource(), 3);

    // With GGA current, RMC and GGA changing together: both qualify, the last found wins.
    parsed(NavTimeSentence::Rmc, 0, 0, 1);
    parsed(NavTimeSentence::Gga, 0, 0, 1);
    evaluate();
    EXPECT_EQ(sync.currentGpsSource(), 3);

    // ZDA always takes over, and nothing happens while time synchronisation is not enabled.
    parsed(NavTimeSentence::Zda, 0, 0, 1);
    evaluate(false);
    EXPECT_EQ(sync.currentGpsSource(), 3);
    // Parsed again so that the enabled call gets a new marker, whatever the disabled call did with
    // the previous one.
    parsed(NavTimeSentence::Zda, 0, 0, 1);
    evaluate();
    EXPECT_EQ(sync.currentGpsSource(), 0);
}

TEST_F(GpsTimeSyncTest, NothingInOtherModes) {
    mode = static_cast<int>(TimeSyncMode::Cpu);
    parsed(NavTimeSentence::Zda, 3, 0, 0);
    evaluate();
    // Even the choice of source is skipped outside GPS mode, although ZDA would otherwise take
    // over at once.
    EXPECT_EQ(sync.currentGpsSource(), -1);
    EXPECT_EQ(programMs(), kStartWallMs);
}

class GpsRefusingSetterTest : public GpsTimeSyncTest {
protected:
    GpsRefusingSetterTest() : GpsTimeSyncTest(false) {}
};

TEST_F(GpsRefusingSetterTest, FirstStepMarksTheFailureLaterStepsMoveOnlyTheProgramClock) {
    sync.setAllowSetClock(true);
    parsed(NavTimeSentence::Zda, 3, 0, 0);
    evaluate();
    EXPECT_TRUE(sync.setClockFailed());
    // The setter was asked once and refused, yet the program clock still reaches 03:00, because it
    // is stepped on its own instead.
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(programMs(), kStartWallMs + 3 * 3'600'000);

    parsed(NavTimeSentence::Zda, 5, 0, 0);
    evaluate();
    // The count stays at 1: after the refusal the program clock runs free and the computer clock
    // is not tried again.
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(programMs(), kStartWallMs + 5 * 3'600'000);
    EXPECT_EQ(fake.wallUnixMs(), kStartWallMs);
}

// ---- status, statistics, settings ----------------------------------------------------

TEST_F(TimeSyncTest, StatusTextsByMode) {
    sync.sonarSample(12, TimeStamp{100, 40}, TimeStamp{100, 0});
    sync.noteTopsideQuery();
    sync.noteTopsideQuery();
    // The topside time lies 300 ms behind the program clock and is recorded below as +300, so the
    // offset is program time minus topside time.
    sync.noteTopsideTime(TimeStamp::fromUnixMs(kStartWallMs - 300));
    sync.noteTopsideOffset(-7);
    fake.setWallUnixMs(kStartWallMs + 20);
    // Has to run before the loop changes mode, since the CPU offset is only taken in CPU mode. At
    // 20 ms the filter yields no whole millisecond, so the program clock does not move.
    sync.cpuTick();
    const std::pair<int, const char*> cases[] = {
        {1, "GPS:0ms S:40ms L:12ms"},
        {2, "TOP: g:2 s:1 d:1 S:40ms"},
        {3, "SONAR:40ms L:12ms"},
        {4, "CPU:20ms S:40ms L:12ms"},
        {0, "Time Sync Disabled"},
        {5, "Time Sync Disabled"},
    };
    for (const auto& [m, text] : cases) {
        mode = m;
        EXPECT_EQ(sync.statusText(), text);
    }
    EXPECT_EQ(sync.statistics().topsideSetOffset, 300);
    EXPECT_EQ(sync.statistics().topsideOffset, -7);

    // Counters return to zero and extremes to their initial markers, so the next sample sets both
    // minimum and maximum again.
    sync.resetStatistics();
    const TimeSyncStatistics s = sync.statistics();
    EXPECT_EQ(s.topsideQueries, 0);
    EXPECT_EQ(s.latencyMin, TimeSyncStatistics::kNoMin);
    EXPECT_EQ(s.sonarOffsetMax, TimeSyncStatistics::kNoMax);
    EXPECT_EQ(s.sonarOffset, 40);  // latest values stay
}

TEST_F(TimeSyncTest, CanSetSystemClockReportsTheSetterResult) {
    EXPECT_TRUE(sync.canSetSystemClock());
    setter.setAccept(false);
    EXPECT_FALSE(sync.canSetSystemClock());
    // The question has a side effect: a refusal also leaves the program clock running free.
    EXPECT_TRUE(program.freeRunning());
}

TEST(TimeSyncSettingsTest, KeepsTheKnownSourcesOnly) {
    const std::pair<int, int> sources[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 1}, {5, 1}, {-3, 1}};
    for (const auto& [given, expected] : sources) {
        // Built anew for each value, so the fallback to 1 cannot be a leftover from an earlier
        // pass.
        TimeSyncSettings settings;
        settings.setSource(given);
        EXPECT_EQ(settings.source(), expected) << given;
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ProgramTimeSync, FollowsTheProgramSettings) {
    ProgramClock clock;
    TimeSyncSettings settings;
    // The callback holds a reference, so settings must outlive sync; being declared first, it is
    // destroyed last.
    TimeSync sync(clock, [&settings] { return settings.source(); });
    EXPECT_EQ(sync.mode(), 1);  // GPS until the settings say otherwise
    settings.setSource(4);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and ignores the figures after it.
    EXPECT_EQ(sync.statusText().rfind("CPU:", 0), 0u);
    // An unknown source replaces the 4 set before with 1; the earlier valid choice is not kept.
    settings.setSource(9);
    EXPECT_EQ(sync.mode(), 1);
}

}  // namespace
}  // namespace qv
