// The main frame's display, layout and transport commands triggered by id through the real
// frame of the running program: "&Display" twice, "&Controls", "Show Port Only" then "Reset
// Displays", a waterfall command, and Record then Stop Record against the sonar stand-in; and
// where the control panel's room goes when "&Controls" hides it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <filesystem>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "display/frames/MiniFrame.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/StandinLinks.h"
#include "ui/WindowPlacement.h"

namespace qv {
namespace {

class WindowCommandsStandinTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        std::filesystem::create_directories(tmp.path() / "rec");
    }
    // The program on the type, its links off.
    void startWithoutLinks(Program& program, int type) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1),
                  "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    }
};

TEST_F(WindowCommandsStandinTest, DisplayLayoutAndRecordCommandsOfTheRunningProgram) {
    standin::SonarStandin sonar;
    sonar.changeModel([](standin::SonarModel& m) { m.setSonarType(42); });  // the type 75 sonar
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "75");
    tmp.write(std::string(systemTypeRow(SystemType{75}).lastUsedName).substr(1),
              test::sonarLinkSections(sonar) + "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();

    // "&Display" opens and closes the type's dialog.
    ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
    EXPECT_TRUE(frame.children().isOpen(ChildRow::ConfigDisplayGantor));
    ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::ConfigDisplayGantor));

    // "&Controls" hides and shows the control panel, and checks the third "&View" item.
    DisplayWindow* window = program.displays()->window();
    ASSERT_NE(window, nullptr);
    QMenu* view = MainFrameProbe::topLevelMenu(frame, 1);
    ASSERT_NE(view, nullptr);
    QAction* third = view->actions().value(2);
    ASSERT_NE(third, nullptr);
    const bool shown = frame.state().controlsVisible;
    ASSERT_TRUE(frame.triggerCommand(cmd::kControls));
    EXPECT_EQ(frame.state().controlsVisible, !shown);
    EXPECT_EQ(third->isChecked(), !shown);
    EXPECT_EQ(window->controlSheet()->isVisibleTo(window), !shown);
    ASSERT_TRUE(frame.triggerCommand(cmd::kControls));
    EXPECT_EQ(third->isChecked(), shown);
    EXPECT_EQ(window->controlSheet()->isVisibleTo(window), shown);

    // "Show Port Only" gives the port side the whole width; "Reset Displays" both sides again.
    ASSERT_TRUE(frame.triggerCommand(cmd::kShowPortOnly));
    EXPECT_EQ(frame.state().sideMode, 1);
    EXPECT_FLOAT_EQ(program.paneLayout().columnFraction(0), 1.0f);
    ASSERT_TRUE(frame.triggerCommand(cmd::kResetDisplays));
    EXPECT_EQ(frame.state().sideMode, 0);
    EXPECT_FLOAT_EQ(program.paneLayout().columnFraction(0), 0.5f);

    // A waterfall command switches its floating frame between normal and minimised.
    MiniFrame* low = program.displays()->floatingFrame(FloatingFrameSlot::LowFrequency);
    ASSERT_NE(low, nullptr);
    const bool wasMinimised = low->isMinimized();
    ASSERT_TRUE(frame.triggerCommand(cmd::kLowFrequencyWaterfall));
    EXPECT_NE(low->isMinimized(), wasMinimised);
    ASSERT_TRUE(frame.triggerCommand(cmd::kLowFrequencyWaterfall));
    EXPECT_EQ(low->isMinimized(), wasMinimised);

    // Record, pings, Stop Record: one file of the stand-in's pings.
    ASSERT_TRUE(waitProcessing([&] { return program.diskPage().page() != nullptr; }));
    ASSERT_TRUE(frame.triggerCommand(cmd::kRecord));
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return program.storage().getStorageStatus().recordState == StorageStatus::kRecording &&
               program.waterfallLines() >= 20;
    })) << program.storage().getStorageStatus().recordState << " " << program.waterfallLines();
    ASSERT_TRUE(frame.triggerCommand(cmd::kStopRecord));
    ASSERT_TRUE(waitProcessing(
        [&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped; }));
    const std::vector<std::filesystem::path> files = test::okdFilesIn(tmp.path() / "rec");
    ASSERT_EQ(files.size(), 1u);
    const test::Walk walk = test::walkOkdFile(files[0].string());
    EXPECT_TRUE(walk.whole);
    EXPECT_GT(test::recordsOfType(walk, SonarDataMessage), 0);

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The motion-tolerant waterfall's frame is also hidden while minimised.
TEST_F(WindowCommandsStandinTest, TheMotionTolerantFrameIsHiddenWhileMinimised) {
    Program program;
    ASSERT_NO_FATAL_FAILURE(startWithoutLinks(program, 72));
    MiniFrame* frame = program.displays()->floatingFrame(FloatingFrameSlot::MotionTolerant);
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    ASSERT_TRUE(program.mainFrame()->triggerCommand(cmd::kMotionTolerantWaterfall));
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(program.mainFrame()->triggerCommand(cmd::kMotionTolerantWaterfall));
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isVisible());
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A floating frame's close box puts the frame aside as its "&View" item does, and the item's
// tick follows the frame: ticked while it shows normally, whichever way it was put aside.
TEST_F(WindowCommandsStandinTest, CloseBoxPutsTheFrameAsideAndTheViewItemBringsItBack) {
    Program program;
    ASSERT_NO_FATAL_FAILURE(startWithoutLinks(program, 72));
    CMainFrame& frame = *program.mainFrame();
    struct Row {
        FloatingFrameSlot slot;
        int command;
        bool hiddenWhenMinimised;
    };
    const Row rows[] = {
        {FloatingFrameSlot::LowFrequency, cmd::kLowFrequencyWaterfall, false},
        {FloatingFrameSlot::SubBottom, cmd::kSubBottomWaterfall, false},
        {FloatingFrameSlot::MotionTolerant, cmd::kMotionTolerantWaterfall, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        MiniFrame* waterfall = program.displays()->floatingFrame(row.slot);
        ASSERT_NE(waterfall, nullptr);
        // The hidden frame is brought up by its item first; the others show from the start.
        if (!waterfall->isVisible()) {
            EXPECT_FALSE(MainFrameProbe::isViewMenuItemChecked(frame, row.command));
            ASSERT_TRUE(frame.triggerCommand(row.command));
        }
        ASSERT_TRUE(waitProcessing([&] { return MainFrameProbe::isViewMenuItemChecked(frame, row.command); }));
        EXPECT_TRUE(waterfall->isVisible());

        // The close box: the frame goes aside (not closed for good) and the tick goes.
        EXPECT_FALSE(waterfall->close());
        EXPECT_TRUE(waterfall->isMinimized());
        EXPECT_EQ(waterfall->isVisible(), !row.hiddenWhenMinimised);
        EXPECT_TRUE(waitProcessing([&] { return !MainFrameProbe::isViewMenuItemChecked(frame, row.command); }));

        // The item brings it back, ticked.
        ASSERT_TRUE(frame.triggerCommand(row.command));
        EXPECT_FALSE(waterfall->isMinimized());
        EXPECT_TRUE(waterfall->isVisible());
        EXPECT_TRUE(MainFrameProbe::isViewMenuItemChecked(frame, row.command));
    }
    program.exit(startup::ExitKind::DontSaveSettings);
}

// "&Controls" hidden leaves no blank area: with the classic pane frame the panes take the
// control panel's room; with floating waterfall frames (nothing left to show in the displays
// window) the frame closes up around its toolbars and status lines, and opens again by as much
// when the panel comes back.
TEST_F(WindowCommandsStandinTest, HiddenControlsLeaveNoBlankArea) {
    for (int type : {4, 75}) {
        SCOPED_TRACE(type);
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1),
                  "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
        Program program;
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        CMainFrame& frame = *program.mainFrame();
        DisplayWindow* window = program.displays()->window();
        QWidget* toolbars = frame.findChild<QWidget*>(QStringLiteral("toolbars"));
        QWidget* statusLine = frame.findChild<QWidget*>(QStringLiteral("statusBar2"));
        ASSERT_NE(toolbars, nullptr);
        ASSERT_NE(statusLine, nullptr);
        ASSERT_TRUE(frame.state().controlsVisible);
        ASSERT_TRUE(window->controlSheet()->isVisible());
        // The room between the toolbars and the status lines, and whether the displays window
        // fills it.
        auto gap = [&] { return statusLine->geometry().top() - toolbars->geometry().bottom() - 1; };
        auto filled = [&] { return gap() > 0 && window->geometry().height() == gap(); };
        ASSERT_TRUE(waitProcessing(filled)) << gap() << " " << window->geometry().height();
        const int frameHeight = frame.height();
        const settings::WindowPlacementRecord full = ui::placementOf(frame);
        const int room = gap();

        ASSERT_TRUE(frame.triggerCommand(cmd::kControls));
        ASSERT_FALSE(window->controlSheet()->isVisible());
        if (CSplitterFrame* panes = program.displays()->paneFrame()) {
            // The panes fill the whole displays window, which keeps filling the room (the window
            // may fill it before the panes are laid out again).
            EXPECT_TRUE(waitProcessing([&] { return filled() && panes->geometry() == window->rect(); }))
                << gap() << " " << window->geometry().height();
            EXPECT_EQ(panes->geometry(), window->rect());
        } else {
            // Nothing is left between the bars: the frame is shorter by the displays' room.
            EXPECT_TRUE(waitProcessing([&] { return gap() == 0 && frame.height() == frameHeight - room; }))
                << gap() << " " << frame.height();
            EXPECT_EQ(frame.height(), frameHeight - room);
            EXPECT_EQ(window->geometry().height(), 0);
            // Saved meanwhile, the frame keeps its full height for the next start.
            config::LiveLayout live;
            live.mainFrame = ui::placementOf(frame);
            frame.fillLiveLayout(live);
            EXPECT_EQ(live.mainFrame.bottom - live.mainFrame.top, full.bottom - full.top);
        }

        ASSERT_TRUE(frame.triggerCommand(cmd::kControls));
        EXPECT_TRUE(window->controlSheet()->isVisible());
        EXPECT_TRUE(waitProcessing([&] {
            return filled() && (program.displays()->paneFrame() || (frame.height() == frameHeight && gap() == room));
        })) << gap() << " " << window->geometry().height() << " " << frame.height();
        if (!program.displays()->paneFrame()) {
            EXPECT_EQ(frame.height(), frameHeight);
            EXPECT_EQ(gap(), room);
        }
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

}  // namespace
}  // namespace qv
