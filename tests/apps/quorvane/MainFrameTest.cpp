// The program's start-up in-process on the offscreen platform: the real frame, the clock
// timer and the termination signal ending it through the exit sequence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "mainframe/CMainFrame.h"
#include "apps/quorvane/Program.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "mainframe/LeastChildWindow.h"
#include "platform/MessageBoxService.h"
#include "ui/FileChooser.h"
#include "core/sonarif/SonarIF.h"
#include "display/window/DisplayWindowAssembly.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"
#include "core/startup/AboutDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class MainFrameTest : public test::TempDirTest {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
        tmp.write("systemType.ncf", "12");  // a type no other test of the suite runs
        // No sonar to talk to here: the links stay off.
        tmp.write("QuorvaneLastDashel.Okg", "[Message]\nEnableNetworkIO=0\n");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    bool waitProcessing(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            return cond();
        });
    }

    std::vector<int64_t> waits;

private:
    std::filesystem::path previous_;
};

TEST_F(MainFrameTest, StartsWithTheTitleOfTheTypeAndEndsOnSigtermThroughTheExitSequence) {
    Program wiring;
    wiring.setShutdownWait([&](int64_t ms) { waits.push_back(ms); });
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    // The displays window fills the frame, with the classic pane frame of the type and its
    // waterfalls registered where the document finds them.
    DisplayWindowAssembly* displays = wiring.displays();
    ASSERT_NE(displays, nullptr);
    EXPECT_EQ(displays->window()->parentWidget(), frame->clientArea());
    ASSERT_NE(displays->paneFrame(), nullptr);
    EXPECT_TRUE(displays->paneFrame()->isVisible());
    EXPECT_NE(displays->views().at(ViewKind::SideScanWaterfall, 0), nullptr);
    EXPECT_EQ(wiring.app().startingUp, 0);
    EXPECT_EQ(wiring.network().sonarInputBus().state(), BusState::Running);
    // The type's bars: its toolbar set, two status bars with its panes.
    ASSERT_NE(frame->toolBar(1), nullptr);
    EXPECT_EQ(frame->toolBar(1)->resource(), 291);
    EXPECT_TRUE(frame->toolBar(1)->isVisible());
    EXPECT_FALSE(frame->toolBar(0)->isVisible());
    ASSERT_NE(frame->statusBar(), nullptr);
    ASSERT_NE(frame->statusBar2(), nullptr);
    EXPECT_EQ(frame->statusBar()->paneCount(), 6);
    EXPECT_TRUE(frame->statusBar()->isVisible());
    // The control pages of the type validate the pulse: the transmit command may be enabled.
    EXPECT_TRUE(displays->window()->core().isTransmitCommandEnabled());

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(waitProcessing([&] { return wiring.exited(); }));
    EXPECT_EQ(waits, (std::vector<int64_t>{500, 1000, 1000}));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(wiring.app().profileName(), ".\\temp.ini");
    EXPECT_NE(wiring.network().sonarInputBus().state(), BusState::Running);
    EXPECT_EQ(wiring.displays(), nullptr);
}

TEST_F(MainFrameTest, PlainExitSavesTheDisplaySettingsAndTheWindowLayoutToTheLastUsedFile) {
    tmp.write("QuorvaneLastDashel.Okg", "[Message]\nEnableNetworkIO=0\n[Position]\nspecialDisplay=3\n");
    Program wiring;
    wiring.setShutdownWait([&](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    wiring.exit(startup::ExitKind::Close);
    ASSERT_TRUE(wiring.exited());
    const std::string saved = test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg"));
    // The layout keeps the special display code it was started with and the frame's state.
    EXPECT_NE(saved.find("specialDisplay=3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("maximized=1"), std::string::npos) << saved;
    // The display document saved its view settings.
    EXPECT_NE(saved.find("[Motif]"), std::string::npos) << saved;
}

TEST_F(MainFrameTest, ClosingTheWindowRunsTheSequenceOnceAndMinimizedStartsMinimised) {
    Program wiring;
    wiring.setShutdownWait([&](int64_t ms) { waits.push_back(ms); });
    ASSERT_EQ(wiring.start(startup::interpretFileName("minimized")).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    EXPECT_TRUE(frame->isMinimized());
    frame->close();  // the window's close box: "E&xit"
    EXPECT_TRUE(wiring.exited());
    EXPECT_FALSE(frame->isVisible());
    frame->close();
    EXPECT_EQ(waits.size(), 3u) << "the sequence runs once";
}

// An AUV type starts pinging on its own: the slots its option file switches on are on after
// start-up, with the option file's range, and the others stay off.
TEST_F(MainFrameTest, AnAuvTypeSwitchesOnTheSlotsItsOptionFileMarks) {
    tmp.write("systemType.ncf", "54");
    tmp.write("QuorvaneLastTesmirAUVL.Okg", "[Message]\nEnableNetworkIO=0\n");
    tmp.write("auvConfig.ini", "[SIDESCAN_LOW]\nTransmitOn=1\nRange=75\n");
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    ASSERT_NE(wiring.sonar(), nullptr);
    const SubsystemConfig low = wiring.sonar()->getSubsystemConfig(1);
    EXPECT_EQ(low.SonarOn, 1);
    EXPECT_EQ(low.RangeOrRate, 1);
    EXPECT_FLOAT_EQ(low.PingRate, 75.0f);
    EXPECT_EQ(wiring.sonar()->getSubsystemConfig(0).SonarOn, 0);
    wiring.exit(startup::ExitKind::DontSaveSettings);
}

// A toolbar resource that cannot be loaded ends start-up with the resource error.
TEST_F(MainFrameTest, AFrameThatCannotBeLoadedEndsStartUp) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.clearRecords();
    ProgramOptions options;
    options.toolbarResource = [](int resource) {
        return resource == 291 ? std::vector<ToolbarItem>{} : toolbarItems(resource);
    };
    Program wiring(options);
    const startup::StartupOutcome outcome = wiring.start({});
    EXPECT_EQ(outcome.exitCode, startup::kResourceErrorExitCode);
    ASSERT_FALSE(boxes.records().empty());
    EXPECT_EQ(boxes.records().back().caption, "Resource Error");
    EXPECT_EQ(boxes.records().back().text, "Can't Load Resources");
    EXPECT_EQ(boxes.records().back().exitCode, -101);
    boxes.clearRecords();
}

// The saved layout: an altitude readout active at (300, 200) reopens there, checked, and a
// plain exit writes it back.
TEST_F(MainFrameTest, AFloatingReadoutOfTheLayoutReopensWhereItWas) {
    tmp.write("QuorvaneLastDashel.Okg",
              "[Message]\nEnableNetworkIO=0\n[FloatingDataWindowPosition]\nfloatingAltitudeActive=1\n"
              "floatingAltitudeRectLeft=300\nfloatingAltitudeRectTop=200\n");
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ui::ChildWindow* readout = frame->children().window(ChildRow::FloatingAltitude);
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->pos(), QPoint(300, 200));
    EXPECT_TRUE(frame->isViewMenuItemChecked(cmd::kAltitudeReadout));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::FloatingDepth));
    wiring.exit(startup::ExitKind::Close);
    const std::string saved = test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg"));
    EXPECT_NE(saved.find("floatingAltitudeActive=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("floatingAltitudeRectLeft=300"), std::string::npos) << saved;
    EXPECT_NE(saved.find("floatingAltitudeRectTop=200"), std::string::npos) << saved;
    EXPECT_NE(saved.find("floatingDepthRectTop=43"), std::string::npos) << saved;
}

// "&Save Configuration" writes the file chosen; the plain exit then writes the last-used file
// as well. "&Load Configuration ..." of a file with another range brings it in and reloads
// the open windows.
TEST_F(MainFrameTest, SaveAndLoadConfigurationCommands) {
    ui::ScriptedFileChooser chooser;
    Program wiring;
    wiring.setFileChooser(&chooser);
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();

    chooser.answer(tmp.file("Chosen.Okg"));
    ASSERT_TRUE(frame->triggerCommand(cmd::kSaveConfiguration));
    EXPECT_NE(test::TempDir::read(tmp.file("Chosen.Okg")).find("[SBSonar1]"), std::string::npos);

    tmp.write("Other.Okg", "[Message]\nEnableNetworkIO=0\n[SBSonar1]\nPingRate=150\n");
    frame->children().toggle(ChildRow::ConfigNav);
    frame->children().toggle(ChildRow::ConfigAlerts);
    QTest::mouseClick(dynamic_cast<LeastChildWindow*>(frame->children().window(ChildRow::ConfigAlerts))->doneButton(),
                      Qt::LeftButton);
    chooser.answer(tmp.file("Other.Okg"));
    ASSERT_TRUE(frame->triggerCommand(cmd::kLoadConfiguration));
    EXPECT_FLOAT_EQ(wiring.sonar()->getSubsystemConfig(1).PingRate, 150.0f);
    auto* nav = dynamic_cast<LeastChildWindow*>(frame->children().window(ChildRow::ConfigNav));
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->loads(), 1);
    EXPECT_FALSE(frame->children().isOpen(ChildRow::ConfigAlerts));

    std::filesystem::remove(tmp.file("QuorvaneLastDashel.Okg"));
    wiring.exit(startup::ExitKind::Close);
    EXPECT_NE(test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg")).find("[FloatingDataWindowPosition]"),
              std::string::npos);
}

// "E&xit / Save Settings" with the chooser cancelled saves nothing and still exits.
TEST_F(MainFrameTest, ExitSaveSettingsCancelledSavesNothing) {
    ui::ScriptedFileChooser chooser;
    Program wiring;
    wiring.setFileChooser(&chooser);
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    const std::string before = test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg"));
    ASSERT_TRUE(wiring.mainFrame()->triggerCommand(cmd::kExitSaveSettings));
    EXPECT_TRUE(wiring.exited());
    EXPECT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg")), before);
}

// The engine's status reaches the records only while the results display is open.
TEST_F(MainFrameTest, EngineStatusIsKeptWhileTheResultsDisplayIsOpen) {
    tmp.write("systemType.ncf", "27");
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n");
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    auto post = [&] {
        SonarMessagePtr status = makeMessage(EngineStatusMessage, kEngineStatusBodySize);
        ASSERT_EQ(wiring.network().sonarInputBus().postMessage(std::move(status), MessageSourceBathyEngine), 0);
    };
    post();
    const uint32_t before = wiring.engineStatus().engineStatus().updates;
    ASSERT_TRUE(wiring.mainFrame()->children().toggle(ChildRow::BathyInterferometryDisplay));
    post();
    ASSERT_TRUE(waitProcessing([&] { return wiring.engineStatus().engineStatus().updates > before; }));
    EXPECT_EQ(before, 0u);
    wiring.exit(startup::ExitKind::DontSaveSettings);
}

// A ping-off the commandBus does not take is tried again during the wait after it and, when
// it never goes out, reported; the sequence still ends.
TEST_F(MainFrameTest, APingOffThatCannotBeQueuedIsRetriedAndReported) {
    Program wiring;
    int64_t waited = 0;
    wiring.setShutdownWait([&](int64_t ms) { waited += ms; });
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    SubsystemConfig slot = wiring.sonar()->getSubsystemConfig(1);
    slot.EnableControl = 1;
    slot.SubSystem = 20;
    wiring.sonar()->setSubsystemConfig(slot, 1);
    wiring.network().commandBus().stop();  // takes nothing more
    testing::internal::CaptureStderr();
    wiring.exit(startup::ExitKind::DontSaveSettings);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(wiring.exited());
    EXPECT_NE(errors.find("ping-off for sonar subsystem 20 could not be sent"), std::string::npos) << errors;
    EXPECT_EQ(waited, 2500);
}

TEST(AboutBoxDialog, ShowsTheEditionAndVersion) {
    std::unique_ptr<QDialog> box(startup::makeAboutBox(nullptr, 12, false));
    EXPECT_EQ(box->windowTitle(), "About Quorvane");
    auto* text = box->findChild<QLineEdit*>("aboutText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Quorvane Dashel-M Version 43.0.1.103");
    std::unique_ptr<QDialog> nerrin(startup::makeAboutBox(nullptr, 62, false));
    EXPECT_EQ(nerrin->windowTitle(), "About Quorvane Nerrin");
}

}  // namespace
}  // namespace qv
