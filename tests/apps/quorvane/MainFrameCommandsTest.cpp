// The main frame's commands and saved layout in the running program: the resource error of
// start-up, a floating readout of the layout, the configuration load and save commands, the
// exit that saves to a chosen file, the engine status the results display keeps, and a
// ping-off the commandBus does not take.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/IniStore.h"
#include "core/bus/BusObservation.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/LeastChildWindow.h"
#include "ui/ModelessConfigDialog.h"
#include "platform/MessageBoxService.h"
#include "tests/apps/quorvane/MainFrameFixture.h"
#include "tests/support/MainFrameProbe.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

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
// The saved layout: an altitude readout active at (120, 200) reopens there, checked, and a
// plain exit writes it back.
TEST_F(MainFrameTest, AFloatingReadoutOfTheLayoutReopensWhereItWas) {
    tmp.write("QuorvaneLastDashel.Okg",
              "[Message]\nEnableNetworkIO=0\n[FloatingDataWindowPosition]\nfloatingAltitudeActive=1\n"
              "floatingAltitudeRectLeft=120\nfloatingAltitudeRectTop=200\n" +
                  test::topsidePortsAnyFree());
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ui::ChildWindow* readout = frame->children().window(ChildRow::FloatingAltitude);
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->pos(), QPoint(120, 200));
    EXPECT_TRUE(MainFrameProbe::isViewMenuItemChecked(*frame, cmd::kAltitudeReadout));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::FloatingDepth));
    wiring.exit(startup::ExitKind::Close);
    const std::string saved = test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg"));
    EXPECT_NE(saved.find("floatingAltitudeActive=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("floatingAltitudeRectLeft=120"), std::string::npos) << saved;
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

    // One Save Configuration is one settings pass: each file it writes is replaced once.
    std::map<std::string, int> replaced;
    settings::IniStore::global().setBeforeRename([&replaced](const std::string& temp) {
        ++replaced[temp.substr(0, temp.rfind('.'))];  // the temporary file is "<file>.XXXXXX"
        return true;
    });
    chooser.answer(tmp.file("Chosen.Okg"));
    const bool saved = frame->triggerCommand(cmd::kSaveConfiguration);
    settings::IniStore::global().setBeforeRename(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_NE(test::TempDir::read(tmp.file("Chosen.Okg")).find("[SBSonar1]"), std::string::npos);
    EXPECT_EQ(replaced.count(tmp.file("Chosen.Okg")), 1u);
    for (const auto& [file, times] : replaced) EXPECT_EQ(times, 1) << file;

    tmp.write("Other.Okg", "[Message]\nEnableNetworkIO=0\n[SBSonar1]\nPingRate=150\n" + test::topsidePortsAnyFree());
    // A window that counts its reloads in the place of the trigger dialog.
    frame->windowFactory().setMaker(ChildRow::CouplingConfigurationAuto, [](const ChildWindowRequest& r) {
        return std::make_unique<LeastChildWindow>(childRowSpec(r.row), r.parent);
    });
    frame->children().toggle(ChildRow::CouplingConfigurationAuto);
    frame->children().toggle(ChildRow::ConfigAlerts);
    auto* alerts = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigAlerts));
    ASSERT_NE(alerts, nullptr);
    QTest::mouseClick(qobject_cast<QPushButton*>(alerts->control(ui::ChildWindow::kDoneControlId)), Qt::LeftButton);
    chooser.answer(tmp.file("Other.Okg"));
    ASSERT_TRUE(frame->triggerCommand(cmd::kLoadConfiguration));
    EXPECT_FLOAT_EQ(wiring.sonar()->getSubsystemConfig(1).PingRate, 150.0f);
    auto* least = dynamic_cast<LeastChildWindow*>(frame->children().window(ChildRow::CouplingConfigurationAuto));
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(least->loads(), 1);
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
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    // The bus hands a status to the records before any observer sees it: one seen here has
    // been kept, or refused, already.
    struct StatusSeen final : MessageObserver {
        void process(const SonarMessage* m, int32_t, int32_t) override {
            if (m && m->header.type == EngineStatusMessage) count.fetch_add(1);
        }
        std::atomic<int> count{0};
    } seen;
    BusObservation observing(wiring.network().sonarInputBus(), seen);
    auto post = [&] {
        SonarMessagePtr status = makeMessage(EngineStatusMessage, kEngineStatusBodySize);
        const int before = seen.count.load();
        ASSERT_EQ(wiring.network().sonarInputBus().postMessage(std::move(status), MessageSourceBathyEngine), 0);
        ASSERT_TRUE(waitProcessing([&] { return seen.count.load() > before; }));
    };
    ASSERT_NO_FATAL_FAILURE(post());
    EXPECT_EQ(wiring.engineStatus().engineStatus().updates, 0u) << "kept while the results display was closed";
    ASSERT_TRUE(wiring.mainFrame()->children().toggle(ChildRow::BathyInterferometryDisplay));
    ASSERT_NO_FATAL_FAILURE(post());
    EXPECT_EQ(wiring.engineStatus().engineStatus().updates, 1u);
    wiring.exit(startup::ExitKind::DontSaveSettings);
}
// A ping-off the commandBus does not take is tried again during the wait after it and, when
// it never goes out, reported; the sequence still ends.
TEST_F(MainFrameTest, APingOffThatCannotBeQueuedIsRetriedAndReported) {
    Program wiring;
    int64_t waited = 0;
    wiring.setShutdownWait([&](int64_t ms) { waited += ms; });
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    wiring.sonar()->changeSlot(1, [&](SubsystemConfig& slot) {
        slot.EnableControl = 1;
        slot.SubSystem = 20;
    });
    wiring.network().commandBus().stop();  // takes nothing more
    testing::internal::CaptureStderr();
    wiring.exit(startup::ExitKind::DontSaveSettings);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(wiring.exited());
    EXPECT_NE(errors.find("ping-off for sonar subsystem 20 could not be sent"), std::string::npos) << errors;
    EXPECT_EQ(waited, 2500);
}

}  // namespace
}  // namespace qv
