// The smaller pieces of start-up: the clock timer, the termination signals, the About box
// texts.
#include <gtest/gtest.h>

#include "core/clock/ProgramClock.h"

#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/startup/AboutBox.h"
#include "core/startup/ClockTimer.h"

namespace qv::startup {
namespace {

TEST(ClockTimer, SteersTheProgramClockOnlyWhileTheComputerClockIsTheReference) {
    ProgramClock clock;
    clock.resyncProgramClock();  // as start-up leaves it: on the computer clock
    TimeSyncSettings settings;
    TimeSync sync(clock, [&settings] { return settings.source(); });
    settings.setSource(1);
    clockTimerTick(settings, sync);
    EXPECT_EQ(sync.statistics().cpuOffsetMin, TimeSyncStatistics::kNoMin);
    settings.setSource(4);  // read on every tick: takes effect at the next one
    clockTimerTick(settings, sync);
    EXPECT_NE(sync.statistics().cpuOffsetMin, TimeSyncStatistics::kNoMin);
}

TEST(AboutBox, EditionNameAndVersion) {
    AboutBoxContent playback = aboutBoxContent(SystemType{0});
    EXPECT_EQ(playback.caption, "About Quorvane");
    EXPECT_EQ(playback.text, "Quorvane Playback Version 43.0.1.103");
    EXPECT_EQ(playback.icon, 104);
    AboutBoxContent nerrin = aboutBoxContent(SystemType{62});
    EXPECT_EQ(nerrin.caption, "About Quorvane Nerrin");
    EXPECT_EQ(nerrin.text, "Quorvane Nerrin Version 43.0.1.103");
    EXPECT_EQ(nerrin.icon, 447);
    EXPECT_EQ(aboutBoxContent(SystemType{68}, true).text, "Quorvane Dual Frequency SBP Version 43.0.1.103");
    EXPECT_EQ(aboutBoxContent(SystemType{68}, false).text, "Quorvane Kavrin SBP Version 43.0.1.103");
}


}  // namespace
}  // namespace qv::startup
