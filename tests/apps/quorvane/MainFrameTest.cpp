// The program's start-up in-process on the offscreen platform: the real frame, the clock
// timer and the termination signal ending it through the exit sequence.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QDialog>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "mainframe/CMainFrame.h"
#include "apps/quorvane/Program.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "core/sonarif/SonarIF.h"
#include "display/window/DisplayWindowAssembly.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"
#include "mainframe/AboutDialog.h"
#include "ui/ModelessConfigDialog.h"
#include "display/document/CSubBottomData.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallViewBase.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/MainFrameFixture.h"
#include "ui/ValueBox.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/TopsidePorts.h"

namespace qv {
namespace {

TEST_F(MainFrameTest, StartsWithTheTitleOfTheTypeAndEndsOnSigtermThroughTheExitSequence) {
    Program wiring;
    wiring.setShutdownWait([&](int64_t ms) { waits.push_back(ms); });
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    for (int command : {cmd::kBathymetryDisplay, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay})
        EXPECT_TRUE(frame->commands().actions(command).empty()) << "a model without bathymetry has no bathymetry displays";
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
    ASSERT_NE(MainFrameProbe::statusBar2(*frame), nullptr);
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
    tmp.write("QuorvaneLastDashel.Okg", "[Message]\nEnableNetworkIO=0\n[Position]\nspecialDisplay=3\n"
                                        "[General]\npopupKavrin=0\nexternalKavrin=1\nonePPSWendrik=1\n" +
                                        test::topsidePortsAnyFree());
    Program wiring;
    wiring.setShutdownWait([&](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    wiring.exit(startup::ExitKind::Close);
    ASSERT_TRUE(wiring.exited());
    const std::string saved = test::TempDir::read(tmp.file("QuorvaneLastDashel.Okg"));
    // The layout keeps the special display code it was started with and the frame's state.
    EXPECT_NE(saved.find("specialDisplay=3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("maximized=1"), std::string::npos) << saved;
    // The main frame's option flags are saved as they were read, not reset to their defaults.
    for (const char* flag : {"popupKavrin=0", "externalKavrin=1", "onePPSWendrik=1"})
        EXPECT_NE(saved.find(flag), std::string::npos) << flag << "\n" << saved;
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
    tmp.write("QuorvaneLastTesmirAUVL.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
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







TEST(AboutBoxDialog, ShowsTheEditionAndVersion) {
    std::unique_ptr<QDialog> box(makeAboutBox(nullptr, SystemType{12}, false));
    EXPECT_EQ(box->windowTitle(), "About Quorvane");
    auto* text = box->findChild<QLineEdit*>("aboutText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Quorvane Dashel-M Version 43.0.1.103");
    std::unique_ptr<QDialog> nerrin(makeAboutBox(nullptr, SystemType{62}, false));
    EXPECT_EQ(nerrin->windowTitle(), "About Quorvane Nerrin");
}

// The longest edition names show whole, from their first letter, in the box at its own size.
TEST(AboutBoxDialog, TheLongestEditionNamesShowFromTheirStart) {
    for (int type : {75, 69}) {
        std::unique_ptr<QDialog> box(makeAboutBox(nullptr, SystemType{type}, false));
        box->show();
        QApplication::processEvents();
        auto* text = box->findChild<QLineEdit*>("aboutText");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().startsWith("Quorvane Gantor Sidescan / Sub-bottom")) << type;
        EXPECT_EQ(text->cursorPosition(), 0) << type;
        EXPECT_GT(text->width(), text->fontMetrics().horizontalAdvance(text->text())) << type << ": the whole text fits";
    }
}

// The About box of the running program, minimised while it is up, comes straight back; the
// main window stays up behind it, and "OK" still ends it.
TEST_F(MainFrameTest, MinimisingTheAboutBoxTakesNothingAway) {
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ASSERT_NE(frame, nullptr);
    QPointer<QDialog> box;
    bool minimised = false, cameBack = false, frameUp = false, ended = false;
    // The box runs its own loop: the operator's steps come from a timer inside it.
    QTimer operatorHand;
    QElapsedTimer since;
    since.start();
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (!box) {
            box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box && since.elapsed() > 10'000) operatorHand.stop();
            if (!box) return;
            EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
            box->setWindowState(box->windowState() | Qt::WindowMinimized);
            minimised = true;
            since.restart();
            return;
        }
        if (!box->isMinimized() || since.elapsed() > 10'000) {
            cameBack = !box->isMinimized();
            frameUp = !frame->isMinimized() && frame->isVisible();
            auto* ok = box->findChild<QAbstractButton*>();
            if (ok) ok->click();
            operatorHand.stop();
        }
    });
    operatorHand.start(10);
    QTimer::singleShot(0, [&] {
        frame->triggerCommand(cmd::kAbout);
        ended = true;
    });
    ASSERT_TRUE(waitProcessing([&] { return ended; }, 30'000));
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(cameBack) << "the box stays minimised";
    EXPECT_TRUE(frameUp);
    EXPECT_TRUE(box.isNull()) << "the box is gone once ended";
    wiring.exit(startup::ExitKind::DontSaveSettings);
}

// "&Display" opens the display configuration dialog of the type: a sound speed typed into it
// reaches the general settings and the displays' document, and "Slant Range Correction On"
// turns the waterfall to ground range at the next display tick.
TEST_F(MainFrameTest, DisplayConfigurationDialogDrivesTheDisplays) {
    tmp.write("systemType.ncf", "27");
    Program wiring;
    wiring.setShutdownWait([](int64_t) {});
    ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = wiring.mainFrame();
    ASSERT_TRUE(frame->triggerCommand(cmd::kDisplayConfiguration));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigDisplayTesmir));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "configDisplayTesmir");
    EXPECT_TRUE(dialog->isVisible());

    auto* box = qobject_cast<ui::ValueBox*>(dialog->control(255));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "1450");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(wiring.general().WaterSoundSpeed.load(), 1450.0f);
    EXPECT_EQ(wiring.displays()->document()->state().waterSoundSpeed, 1450.0f);

    auto* view = dynamic_cast<WaterfallViewBase*>(wiring.displays()->views().at(ViewKind::SideScanWaterfall, 0));
    ASSERT_NE(view, nullptr);
    auto* waterfall = dynamic_cast<WaterfallEngine*>(&view->engine());
    ASSERT_NE(waterfall, nullptr);
    EXPECT_FALSE(waterfall->state().groundDisplay);
    QTest::mouseClick(qobject_cast<QCheckBox*>(dialog->control(1782)), Qt::LeftButton);
    wiring.displays()->window()->core().tick();
    EXPECT_TRUE(waterfall->state().groundDisplay);
    wiring.exit(startup::ExitKind::Close);
}

}  // namespace
}  // namespace qv
