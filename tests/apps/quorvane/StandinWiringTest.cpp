// The program in-process against the sonar stand-in: what it keeps of the sonar's description
// of itself, and the stand-in's pings on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "apps/quorvane/ProgramNavigation.h"
#include "apps/quorvane/ProgramSystemInfo.h"
#include "apps/quorvane/Program.h"
#include "mainframe/CMainFrame.h"
#include "common/settings/ProfileFiles.h"
#include "core/netmgr/NetworkManager.h"
#include "display/sysinfo/SystemTypeCheck.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class StandinWiringTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        ASSERT_TRUE(sonar.start());
    }

    standin::SonarStandin sonar;  // sonar type 23
    void writeSettings() {
        tmp.write("systemType.ncf", "12");
        tmp.write("QuorvaneLastDashel.Okg", test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
    }
};

// Type 12 takes sonar type 1 as it is. The stand-in's pings reach the waterfalls through the
// whole wiring, and the link dropping takes the live copy of the sonar's description away, so
// nothing recorded later describes a sonar that is gone.
TEST_F(StandinWiringTest, TheSonarsDescriptionIsKeptAndForgottenWhenItsLinkDrops) {
    sonar.changeModel([](standin::SonarModel& m) { m.setSonarType(1); });
    writeSettings();
    auto& boxes = platform::MessageBoxService::instance();
    boxes.clearRecords();
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    ASSERT_NE(wiring.systemInfo(), nullptr);
    ASSERT_NE(wiring.navigation(), nullptr);
    EXPECT_TRUE(wiring.navigation()->input().started()) << "started with the subsystems";
    SystemInfoStore& store = wiring.systemInfo()->store();

    ASSERT_TRUE(waitProcessing([&] {
        SystemInfoSnapshot live = store.live();
        return live && live->sonarType() == 1;
    }));
    // The ping flags follow the description just after it is stored.
    EXPECT_TRUE(waitProcessing([&] { return wiring.sonar()->transmitState().pingFlags() == 3u; }))
        << wiring.sonar()->transmitState().pingFlags() << ": subsystems 20 and 21 are both on at the stand-in";

    // The stand-in's seafloor reaches the waterfalls on screen through the whole wiring, and
    // the displays took the layout of the frequencies the sonar has.
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(
        seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    for (int n = 0; n < 10; ++n) pinger.step(n * 100);
    ASSERT_TRUE(waitProcessing([&] { return wiring.waterfallLines() >= 20; })) << wiring.waterfallLines();
    // The frame's periodic pass applies the layout; the lines need not wait for it.
    EXPECT_TRUE(waitProcessing([&] { return wiring.sonar()->transmitState().appliedPingFlags() == 3; }))
        << wiring.sonar()->transmitState().appliedPingFlags();
    for (const auto& box : boxes.records()) EXPECT_NE(box.text, kSwitchChoiceText);

    sonar.setFault(standin::SonarPort::Data, standin::SonarFault::Close);
    ASSERT_TRUE(waitProcessing([&] { return store.live() == nullptr; }));
    ASSERT_NE(store.current(), nullptr);
    EXPECT_EQ(store.current()->sonarType(), 0u) << "the stand-by copy is in force";

    wiring.exit(startup::ExitKind::DontSaveSettings);
}

// Type 12 does not take sonar type 23: the check offers the type that does, the recorded
// answer (OK) writes it into the file start-up read, and the program closes itself through
// the main frame (the operator restarts it as the new type).
TEST_F(StandinWiringTest, AConfirmedSystemTypeSwitchRewritesTheFileAndClosesTheProgram) {
    writeSettings();
    auto& boxes = platform::MessageBoxService::instance();
    boxes.clearRecords();
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    ASSERT_TRUE(waitProcessing([&] { return test::TempDir::read(tmp.file("systemType.ncf")).starts_with("27\n"); }));
    bool offered = false;
    for (const auto& box : boxes.records()) offered = offered || box.text == kSwitchChoiceText;
    EXPECT_TRUE(offered);
    ASSERT_TRUE(waitProcessing([&] { return wiring.exited(); })) << "the close request ends the program";
    EXPECT_FALSE(wiring.mainFrame()->isVisible());
}

}  // namespace
}  // namespace qv
