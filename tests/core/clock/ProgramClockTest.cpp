#include <gtest/gtest.h>

#include "core/clock/ProgramClock.h"
#include "tests/core/clock/ClockFixture.h"

namespace qv {
namespace {

using test::ClockTest;
using test::kStartWallMs;

TEST(ProgramClockStart, CountsFrom1970UntilFirstRebase) {
    platform::FakeClock fake(1'000, kStartWallMs);
    platform::ScopedClock use(fake);
    ProgramClock program;
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{1, 0}));
    EXPECT_EQ(program.clockSource(), ProgramClock::kSourcePerfCounter);  // chosen at first use
    program.selectClockSource(3);  // too late: the tick would jump
    EXPECT_EQ(program.clockSource(), ProgramClock::kSourcePerfCounter);
}

TEST(ProgramClockStart, SystemTimeSourceCountsFromFirstTick) {
    platform::FakeClock fake(1'000, kStartWallMs);
    platform::ScopedClock use(fake);
    ProgramClock program;
    program.selectClockSource(3);
    EXPECT_EQ(program.getTickMs(), 0);
    fake.advance(250);
    EXPECT_EQ(program.getTickMs(), 250);
    EXPECT_EQ(program.tickSinceStart(250), 250 - kStartWallMs);
}

TEST_F(ClockTest, RunsSixtyDaysWithoutWrappingOrJumpingBack) {
    // A 32-bit tick difference turns negative after 24.8 days and a 32-bit tick wraps
    // after 49.7; the program time must simply keep counting.
    EXPECT_EQ(programMs(), kStartWallMs);
    const int64_t hour = 3'600'000;
    int64_t previous = programMs();
    for (int64_t h = 1; h <= 60 * 24; ++h) {
        fake.advance(hour);
        const int64_t now = programMs();
        ASSERT_EQ(now - previous, hour) << "after " << h << " hours";
        previous = now;
    }
    EXPECT_EQ(programMs(), kStartWallMs + 60 * 24 * hour);
    EXPECT_GT(program.getTickMs(), int64_t{1} << 32);
    // The conversions both ways hold beyond the 32-bit range too.
    const TimeStamp now = program.getProgramTime();
    EXPECT_EQ(program.tickFromTimeStamp(now), program.getTickMs());
    EXPECT_EQ(program.programTimeFromTick(program.getTickMs() - 1), normalizeTimeStamp(now.seconds, now.milliseconds - 1));
}

TEST_F(ClockTest, SlewAndStepMoveOnlyTheProgramClock) {
    program.slewProgramClock(30);
    EXPECT_EQ(programMs(), kStartWallMs - 30);
    program.slewProgramClock(-50);
    EXPECT_EQ(programMs(), kStartWallMs + 20);
    program.stepProgramClock(TimeStamp{1'800'000'000, 250});
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{1'800'000'000, 250}));
    fake.advance(800);
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{1'800'000'001, 50}));
    EXPECT_EQ(fake.wallUnixMs(), kStartWallMs + 800);
    program.setClockBase(ClockBase{5, program.getTickMs()});
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{5, 0}));
    EXPECT_EQ(program.getClockBase().seconds, 5);
}

TEST_F(ClockTest, ResyncFollowsTheComputerClockOnlyWhenHalfASecondOff) {
    fake.setWallUnixMs(kStartWallMs + 400);
    program.resyncProgramClock();
    EXPECT_EQ(programMs(), kStartWallMs);  // within 500 ms: left alone
    fake.setWallUnixMs(kStartWallMs + 90'000);
    program.resyncProgramClock();
    EXPECT_EQ(programMs(), kStartWallMs + 90'000);
}

TEST_F(ClockTest, SettingTheComputerClockRebasesOnIt) {
    TimeStamp t{1'800'000'000, 500};
    EXPECT_EQ(program.setComputerClock(t), 1);
    EXPECT_EQ(fake.wallUnixMs(), 1'800'000'000'500);
    EXPECT_EQ(programMs(), 1'800'000'000'500);
    EXPECT_FALSE(program.freeRunning());
    EXPECT_EQ(program.setSystemClockRaw(TimeStamp{1'700'000'000, 0}), 1);
    EXPECT_EQ(fake.wallUnixMs(), 1'700'000'000'000);
    EXPECT_EQ(programMs(), 1'800'000'000'500);  // the raw setter leaves the program clock
}

TEST_F(ClockTest, TimesBefore1980AreRefused) {
    TimeStamp early{ProgramClock::kEarliestSettableSeconds - 1, 999};
    EXPECT_EQ(program.setComputerClock(early), -1);
    EXPECT_EQ(setter.calls, 0);
    EXPECT_EQ(programMs(), kStartWallMs);
    EXPECT_FALSE(program.freeRunning());
}

class RefusingSetterTest : public ClockTest {
protected:
    RefusingSetterTest() : ClockTest(false) {}
};

TEST_F(RefusingSetterTest, FailureReportedClockRunsFreeAndLaterStepsMoveOnlyTheProgramClock) {
    TimeStamp t{1'800'000'000, 0};
    EXPECT_EQ(program.setComputerClock(t), 0);
    EXPECT_TRUE(program.freeRunning());
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(programMs(), 1'800'000'000'000);  // stepped instead
    EXPECT_EQ(fake.wallUnixMs(), kStartWallMs);

    // Free running: the computer clock is neither set again nor followed.
    program.resyncProgramClock();
    EXPECT_EQ(programMs(), 1'800'000'000'000);
    TimeStamp later{1'800'001'000, 0};
    EXPECT_EQ(program.setComputerClock(later), 0);
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(programMs(), 1'800'001'000'000);

    // A large reference offset steps the program clock directly.
    const TimeStamp now = program.getProgramTime();
    EXPECT_EQ(program.adjustClockFromReference(TimeStamp{now.seconds + 10, 0}, now, 0, false),
              ProgramClock::kClockStepCode);
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{now.seconds + 10, 0}));
}

TEST_F(ClockTest, FilterClockOffsetRejectsStepsAndAccumulates) {
    const TimeStamp b{1'000, 0};
    EXPECT_EQ(program.filterClockOffset(10, TimeStamp{1'000, 100}, b, 0), 0);  // no such source
    EXPECT_EQ(program.filterClockOffset(200, TimeStamp{1'000, 100}, b, 1), 0);
    EXPECT_EQ(program.readClockStatistics(1)->rejected, 1);
    EXPECT_EQ(program.filterClockOffset(10, TimeStamp{1'002, 0}, b, 1), ProgramClock::kClockStepCode);
    EXPECT_EQ(program.readClockStatistics(1)->steps, 1);

    // 100 ms: f = 20 and a = 6 on the first sample, so a correction of -6 comes back and
    // f drops to 14; the next sample gives f = 31.2, a = 9.36 -> -9.
    EXPECT_EQ(program.filterClockOffset(10, TimeStamp{1'000, 100}, b, 2), -6);
    EXPECT_EQ(program.filterClockOffset(10, TimeStamp{1'000, 100}, b, 2), -9);
    const ClockStatistics s = *program.readClockStatistics(2);
    EXPECT_EQ(s.samples, 2);
    EXPECT_EQ(s.corrections, 2);
    EXPECT_EQ(s.minCorrection, -9);
    EXPECT_EQ(s.maxCorrection, -6);
    EXPECT_NEAR(s.filteredOffset, 22.2, 1e-3);
    EXPECT_FALSE(program.readClockStatistics(4).has_value());
    program.resetClockStatistics();
    EXPECT_EQ(program.readClockStatistics(2)->samples, 0);
    EXPECT_EQ(programMs(), kStartWallMs);  // the filter only returns corrections
}

TEST_F(ClockTest, AdjustFromReferenceSlewsAndRejectsStaleSamples) {
    const TimeStamp now = program.getProgramTime();
    const TimeStamp later = normalizeTimeStamp(now.seconds, now.milliseconds + 1);
    EXPECT_EQ(program.adjustClockFromReference(now, later, 0, false), 0);  // received in the future
    EXPECT_EQ(program.adjustClockFromReference(now, normalizeTimeStamp(now.seconds, now.milliseconds - 2001), 0, false), 0);
    EXPECT_EQ(program.readClockStatistics(0)->rejected, 2);

    // Mode 3 only counts small offsets.
    EXPECT_EQ(program.adjustClockFromReference(normalizeTimeStamp(now.seconds, now.milliseconds + 299), now, 3, false), 0);
    EXPECT_EQ(program.readClockStatistics(0)->smallOffsets, 1);

    // 400 ms ahead: f = 80, a = 24 -> the clock moves 24 ms later at once.
    const int32_t c = program.adjustClockFromReference(normalizeTimeStamp(now.seconds, now.milliseconds + 400), now, 0, false);
    EXPECT_EQ(c, -24);
    EXPECT_EQ(programMs(), kStartWallMs + 24);

    // Far off and allowed to set the computer clock: it is set and followed.
    const TimeStamp again = program.getProgramTime();
    EXPECT_EQ(program.adjustClockFromReference(TimeStamp{again.seconds + 60, 0}, again, 0, false),
              ProgramClock::kClockStepCode);
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(program.getProgramTime(), (TimeStamp{again.seconds + 60, 0}));
}

}  // namespace
}  // namespace qv
