// The alarms in the running program against the sonar stand-in: configuration management
// loads, starts and stops them under their step names, and the monitor's snapshot follows the
// stand-in's side-scan pings through the program's displayBus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kSystemType = 27;  // takes the stand-in's sonar type 23, side-scan subsystems 20 and 21

TEST(AlarmsProgram, TheMonitorRunsWithTheSubsystemsAndFollowsTheStandinsPings) {
    test::TempDir tmp;
    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    const std::string folder = (tmp.path() / "program").string();
    std::filesystem::create_directories(folder + "/rec");
    const std::string startupFile = test::writeProgramFiles(
        folder, kSystemType,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[Storage]\nRecordDir=" + folder + "/rec\n"
            "[Status]\nMinDiskFree=-1\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    StatusMonitor& monitor = program.statusMonitor();
    test::startWithoutWindows(program, kSystemType, folder);

    const auto unwired = program.subsystems().unwiredSteps();
    for (const char* step : {"StatusMonitor::loadSettings", "StatusMonitor::saveSettings", "StatusMonitor::start",
                             "StatusMonitor::createAlerter", "StatusMonitor::destroyAlerter"})
        EXPECT_EQ(std::ranges::find(unwired, step), unwired.end()) << step;
    EXPECT_TRUE(monitor.started());
    EXPECT_TRUE(monitor.alerterRunning());
    EXPECT_EQ(monitor.getAlertSettings().minDiskFree, -1) << "the settings file's \"Status\" is loaded";

    const standin::SeafloorScene scene(standin::SceneSettings{});
    standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.setPinging(SubsystemSideScan1, true, 100);
    int64_t now = 0;
    auto pingUntil = [&](const std::function<bool(const StatusSnapshot&)>& done) {
        return test::waitUntil([&] {
            now += 100;
            pinger.step(now);
            return done(monitor.getStatusSnapshot());
        });
    };
    // Slots 2-3: subsystem 20's channels 0 and 1; 4-5: subsystem 21's.
    auto allSideScanSlots = [](const StatusSnapshot& s, const StatusSnapshot& than) {
        for (size_t slot = 2; slot <= 5; ++slot)
            if (s.pingNumber[slot] <= than.pingNumber[slot]) return false;
        return true;
    };
    StatusSnapshot first;
    ASSERT_TRUE(pingUntil([&](const StatusSnapshot& s) {
        first = s;
        return allSideScanSlots(s, StatusSnapshot{});
    }));
    StatusSnapshot later;
    ASSERT_TRUE(pingUntil([&](const StatusSnapshot& s) {
        later = s;
        return allSideScanSlots(s, first);
    })) << "the ping numbers rise";
    for (size_t slot : {0u, 1u, 6u, 7u}) EXPECT_EQ(later.pingNumber[slot], 0u) << slot;
    EXPECT_GT(later.sampleRate[2], 0.0f);

    // No navigation port in this program: with pings flowing the navigation alarm is raised;
    // the disk alarm is off (a negative "MinDiskFree").
    ASSERT_TRUE(pingUntil([&](const StatusSnapshot&) { return monitor.getAlarmFlags() != 0; }));
    EXPECT_EQ(monitor.getAlarmFlags(), uint32_t{AlarmNavigationLost});

    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(monitor.alerterRunning()) << "the stop of the subsystems destroys the alerter";
}

}  // namespace
}  // namespace qv
