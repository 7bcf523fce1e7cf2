// The running program judges the sonar's health through its status update and opens the
// diagnostic window itself, against the sonar stand-in: a fault the sonar reports opens the
// window and its end hides it; a sonar that is switched on but cannot be reached is pinged and
// the window names the outcome in the alert colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/DiagnosticInfoSonar.h"
#include "mainframe/SonarHealthWindows.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"

namespace qv {
namespace {

class SonarHealthProgramTest : public test::InFolderTest {
protected:
    void writeSettings(const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg", "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                                std::to_string(sonar.commandPort()) +
                                                "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                                std::to_string(sonar.dataPort()) + "\n[Message]\nEnableTimeSync=0\n" +
                                                test::topsidePortsAnyFree());
    }
    static standin::SonarStandinOptions gantorSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        return options;
    }
    // Twenty status updates: one health query and one evaluation, as 4 s of the running frame.
    static void fourSeconds(CMainFrame& frame) {
        for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    }
    static DiagnosticInfoSonar* sonarWindow(CMainFrame& frame) {
        return dynamic_cast<DiagnosticInfoSonar*>(frame.children().window(ChildRow::DiagnosticInfoSonar));
    }
};

// Fault bit 0 (no acquisition device) opens the window within two evaluations and the window
// lists it; the fault's end hides it at the next evaluation after the sonar reported it.
TEST_F(SonarHealthProgramTest, ASonarFaultOpensTheDiagnosticWindowAndItsEndHidesIt) {
    standin::SonarStandinOptions options = gantorSonar();
    options.model.health.faultFlags = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    writeSettings(sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    frame.stopUpdates();  // the test drives the status update
    SonarIF& facade = *program.sonar();
    ASSERT_TRUE(waitProcessing([&] { return facade.connection() == SonarConnection::Configured; }));

    fourSeconds(frame);
    ASSERT_TRUE(waitProcessing([&] { return facade.getHealthBlock()[76] == 1; }));
    fourSeconds(frame);
    DiagnosticInfoSonar* window = sonarWindow(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->refresh();
    EXPECT_EQ(window->text().lines[0], "Connection to Towfish Electronics Good");
    EXPECT_EQ(window->text().lines[2], "No Acquisition Device");

    sonar.changeModel([](standin::SonarModel& m) { m.options().health.faultFlags = 0; });
    fourSeconds(frame);
    ASSERT_TRUE(waitProcessing([&] { return facade.getHealthBlock()[76] == 0; }));
    fourSeconds(frame);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sonarWindow(frame), window) << "hidden, not destroyed";

    // The menu command shows it again and holds it there.
    ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
    EXPECT_TRUE(window->isVisible());
    fourSeconds(frame);
    EXPECT_TRUE(window->isVisible());
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The sonar gone and slot 1 switched on: the injected pinger is asked for the command host,
// its time-out is stored as -10060 and the window's headline says so in red.
TEST_F(SonarHealthProgramTest, AnUnreachableSonarIsPingedAndNamedInRed) {
    std::optional<standin::SonarStandin> held;
    ASSERT_TRUE(held.emplace(gantorSonar()).start());
    writeSettings(*held);
    held.reset();
    std::vector<std::string> pinged;
    ProgramOptions options;
    options.pinger = [&pinged](std::string_view host) {
        pinged.emplace_back(host);
        return -ETIMEDOUT;
    };
    Program program(options);
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    frame.stopUpdates();
    SubsystemConfig slot1 = program.sonar()->getSubsystemConfig(1);
    slot1.SonarOn = 1;
    program.sonar()->setSubsystemConfig(slot1, 1);

    fourSeconds(frame);
    ASSERT_FALSE(pinged.empty());
    EXPECT_EQ(pinged.back(), "127.0.0.1");
    EXPECT_EQ(program.network().getLinkStatus().pingResult, -10060);
    DiagnosticInfoSonar* window = sonarWindow(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->refresh();
    EXPECT_EQ(window->text().lines[0], "Problem:  Cannot Ping Towfish Electronics");
    int red = 0;
    for (int y = 3; y < 29; ++y)
        for (int x = 4; x < 500; ++x)
            if ((window->panel().pixel(x, y) & 0xFFFFFF) == (DiagnosticWindow::kAlertRed & 0xFFFFFF)) ++red;
    EXPECT_GT(red, 20);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
