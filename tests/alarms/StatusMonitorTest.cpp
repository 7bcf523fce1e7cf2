// The monitor's settings in section "Status", its start, and its alerter's life.
#include <gtest/gtest.h>

#include <system_error>

#include "common/settings/ProfileSection.h"
#include "tests/alarms/AlarmsFixture.h"

namespace qv {
namespace {

using StatusMonitorTest = test::AlarmsTest;

TEST_F(StatusMonitorTest, LoadingGivesTheDefaultsAndEnablesTheDiskAndNavigationAlarms) {
    monitor.loadSettings();
    const AlertSettings s = monitor.getAlertSettings();
    EXPECT_FLOAT_EQ(s.altitudeLevel, 10.0f);
    EXPECT_EQ(s.minDiskFree, 100);
    EXPECT_EQ(s.depthEnable, 0);
    EXPECT_EQ(s.diskEnable, 1);
    EXPECT_EQ(s.navigationEnable, 1);
    EXPECT_EQ(s.diskAudible, 0);
    EXPECT_EQ(s.navigationAudible, 0);
    // The count belongs to the record, and a load raises it just as a stored change does, so
    // whoever follows the count sees loaded settings as new.
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), 1);
    monitor.loadSettings();
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), 2) << "every load counts";
}

// Saves through one monitor, then reads the result twice: by key from the file, and through a
// second monitor whose whole record is compared.
TEST_F(StatusMonitorTest, StatusRoundTripsAllSixteenKeys) {
    // The load has to come first, because a monitor that has not loaded saves nothing.
    monitor.loadSettings();
    AlertSettings s = monitor.getAlertSettings();
    // The fractions used here are exact in binary (4.5, 250.25, 7.75), which lets the byte
    // comparison below hold after the trip through the file.
    s.altitudeLevel = 4.5f;
    s.altitudeEnable = 1;
    s.altitudeAudible = 1;
    s.depthLevel = 250.25f;
    s.depthEnable = 1;
    s.depthAudible = 1;
    s.minDepthLevel = 3.5f;
    s.minDepthEnable = 1;
    s.minDepthAudible = 1;
    s.rollLevel = 12.5f;
    s.rollEnable = 1;
    s.rollAudible = 1;
    s.pitchLevel = 7.75f;
    s.pitchEnable = 1;
    s.pitchAudible = 1;
    s.minDiskFree = 40'000;
    s.diskEnable = 0;        // not stored: the next load enables it again
    s.navigationAudible = 1; // not stored
    monitor.setAlertSettings(s);
    monitor.saveSettings();

    // The file as another reader sees it, the lower-case key among the rest.
    settings::ProfileSection section("Status", tmp.file("settings.ini"));
    // The default of -1 is a value no key was given, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(section.readInt("pitchWarningAudibleEnable", -1), 1);
    EXPECT_FLOAT_EQ(section.readFloat("DepthWarningLevel", -1), 250.25f);
    EXPECT_EQ(section.readInt("MinDiskFree", -1), 40'000);

    // This monitor is only loaded, not started, so it takes nothing from the bus and its empty
    // freshness function plays no part.
    StatusMonitor other{{.profile = basics.app.profile(),
                         .displayBus = bus,
                         .storage = storage,
                         .navigationFreshness = {},
                         .tones = tones}};
    other.loadSettings();
    AlertSettings expected = s;
    // Three fields differ from what was saved: a load enables the disk alarm, the navigation sound
    // falls back to off, and the first load of a new monitor makes the count 1.
    expected.diskEnable = 1;
    expected.navigationAudible = 0;
    expected.changeCount = 1;
    const AlertSettings loaded = other.getAlertSettings();
    // Compares every byte of the record, so a field that is added but not stored shows up here
    // once the test gives it a value other than its default.
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof loaded), 0);
    EXPECT_FLOAT_EQ(loaded.pitchLevel, 7.75f);
    EXPECT_EQ(loaded.pitchAudible, 1);
    EXPECT_EQ(loaded.navigationEnable, 1);
}

TEST_F(StatusMonitorTest, NothingIsSavedBeforeALoad) {
    AlertSettings s = monitor.getAlertSettings();
    s.minDiskFree = 7;
    monitor.setAlertSettings(s);
    monitor.saveSettings();
    // Getting the default back means that the key was never written.
    EXPECT_EQ(settings::ProfileSection("Status", tmp.file("settings.ini")).readInt("MinDiskFree", -1), -1);
}

TEST_F(StatusMonitorTest, StoringCountsFromThePassedRecord) {
    AlertSettings s = monitor.getAlertSettings();
    // A count ahead of the monitor's own: the stored record continues from it, 41 becoming 42.
    s.changeCount = 41;
    monitor.setAlertSettings(s);
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), 42);
    EXPECT_EQ(monitor.getAlertSettings().changeCount, 42);
}

// Two changes stored from one copy (a dialog that kept the record it opened with): the second
// must not reuse the first one's count, or the processor, which follows the count, never
// takes it.
TEST_F(StatusMonitorTest, ASecondChangeFromAnOlderCopyStillCountsAndReachesTheProcessor) {
    monitor.start();
    AlertSettings copy = monitor.getAlertSettings();
    // A load enables these two alarms. They are turned off so that the exact comparisons below see
    // the roll bit alone.
    copy.navigationEnable = 0;
    copy.diskEnable = 0;
    copy.rollEnable = 1;
    monitor.setAlertSettings(copy);
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), copy.changeCount + 1);
    // The processor evaluates only after a read, so each delivery that should change the bits
    // needs one before it.
    monitor.getStatusSnapshot();
    deliver({.pingNumber = 1, .roll = 100});
    ASSERT_EQ(monitor.getAlarmFlags(), AlarmRoll);

    copy.rollLevel = 5;
    // The copy still holds its old count c while the monitor is at c + 1. The result is c + 2, one
    // more than the larger of the two.
    monitor.setAlertSettings(copy);
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), copy.changeCount + 2);
    monitor.getStatusSnapshot();
    deliver({.pingNumber = 2, .roll = 100});
    EXPECT_EQ(monitor.getAlarmFlags(), 0u) << "0.55 degrees is inside the new level";
}

TEST_F(StatusMonitorTest, AFirstSnapshotReadStartsTheMonitorOnce) {
    EXPECT_FALSE(monitor.started());
    monitor.getStatusSnapshot();
    EXPECT_TRUE(monitor.started());
    EXPECT_TRUE(monitor.loaded());
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), 1);
    monitor.start();
    monitor.getStatusSnapshot();
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), 1) << "started once";
    // Registered once: one message counts one ping.
    deliver({.pingNumber = 1});
    deliver({.pingNumber = 2});
    // A second registration would have shown each ping to the processor twice, and a repeated ping
    // number counts as a gap.
    EXPECT_EQ(monitor.getStatusSnapshot().gapCount, 0u);
}

// A read starts only a monitor that has not been loaded yet. Once settings are loaded, going on
// the bus is left to an explicit start.
TEST_F(StatusMonitorTest, AMonitorLoadedButNotStartedIsNotStartedByAReader) {
    monitor.loadSettings();
    monitor.getStatusSnapshot();
    EXPECT_FALSE(monitor.started());
    deliver({.pingNumber = 5});
    // Slot 2 is the one that these default pings update, as the delivery after the start shows.
    EXPECT_EQ(monitor.getStatusSnapshot().pingNumber[2], 0u) << "not on the bus yet";
    monitor.start();
    deliver({.pingNumber = 6});
    EXPECT_EQ(monitor.getStatusSnapshot().pingNumber[2], 6u);
}

TEST_F(StatusMonitorTest, TheAlerterStepsCreateAndDestroyTheAlerter) {
    EXPECT_FALSE(monitor.alerterRunning());
    monitor.alerterSteps().start();
    EXPECT_TRUE(monitor.alerterRunning());
    // Starting again without a stop is allowed and leaves an alerter running.
    monitor.alerterSteps().start();  // replaces it
    EXPECT_TRUE(monitor.alerterRunning());
    monitor.alerterSteps().stop();
    EXPECT_FALSE(monitor.alerterRunning());
}

TEST_F(StatusMonitorTest, ABeeperThreadThatCannotStartIsReportedOnceAndTheAlarmsGoOn) {
    int tries = 0;
    StatusMonitor failing{{.profile = basics.app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [] { return 0; },
                           .tones = tones,
                           .beeperThread = [&](std::function<void()>) -> std::thread {
                               ++tries;
                               // Throws what std::thread itself throws when the system has no
                               // thread to give.
                               throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                           }}};
    failing.start();
    // Capturing begins after the start, so the text checked below comes from the two attempts
    // alone.
    testing::internal::CaptureStderr();
    failing.createAlerter();
    // The second attempt does try the thread again, hence two tries, but adds no second report.
    failing.createAlerter();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(failing.alerterRunning());
    EXPECT_NE(err.find("alarm beeper thread could not start"), std::string::npos) << err;
    // The first line break is also the last character, so exactly one line was written.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;

    failing.getStatusSnapshot();
    deliver({.pingNumber = 1});
    // The freshness function returns 0, which is not fresh, and the load enabled the navigation
    // alarm, so one ping after a read is enough to raise the bit.
    EXPECT_EQ(failing.getAlarmFlags(), AlarmNavigationLost) << "the alarms go on without sound";
}

}  // namespace
}  // namespace qv
