// The engine's input checks in the running bathymetric program: a rising stale-attitude count
// (the engine's check status, message 3062) opens the roll input warning while the bathymetric
// subsystem pings, a rising stale sound-speed count the sound velocity input warning, each on
// its own, and the Bathymetry pane reads "Bathymetry: ERR" while either input is missing,
// whether its warning is open or was ended with "Done".
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/WarningWindows.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/support/MainFrameProbe.h"

namespace qv {
namespace {

TEST(EngineInputWarningsProgram, StaleCountsOpenTheirWarningsAndTheBathymetryPaneReadsErr) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    MainFrameProbe::stopUpdates(frame);  // the test drives the status update
    ChildWindows& windows = frame.children();
    auto fourSeconds = [&] {
        for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    };
    // The pane as the panes' next pass shows it after the evaluation.
    auto bathymetryPane = [&] {
        frame.statusBarUpdater().updateSonarPanes();
        return frame.statusBar()->paneText(2);
    };

    test::takeEngineCheckStatus(program, 0, 3);
    fourSeconds();
    EXPECT_FALSE(windows.isOpen(ChildRow::RollWarning)) << "the bathymetric subsystem does not ping";

    // Both side-scan slots on: the bathymetric one pings whichever it is.
    for (int slot : {1, 2}) {
        program.sonar()->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = 1;
        });
    }
    fourSeconds();
    auto* roll = dynamic_cast<WarningWindow*>(windows.window(ChildRow::RollWarning));
    ASSERT_NE(roll, nullptr);
    EXPECT_TRUE(roll->isVisible());
    EXPECT_EQ(roll->windowTitle(), "Roll Input Warning");
    EXPECT_FALSE(windows.isOpen(ChildRow::SoundVelocityWarning));
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ERR");

    // "Done" ends the window, not the fault: while the count keeps rising the pane says so.
    QTest::mouseClick(roll->doneButton(), Qt::LeftButton);
    MainFrameProbe::updateOnTick(frame);  // the frame's pass deletes a warning after its "Done"
    EXPECT_FALSE(windows.isOpen(ChildRow::RollWarning));
    test::takeEngineCheckStatus(program, 0, 7);
    fourSeconds();
    EXPECT_FALSE(windows.isOpen(ChildRow::RollWarning)) << "ended with Done while the input stays missing";
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ERR") << "the roll input is still missing";
    fourSeconds();
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ON") << "the count stands still: the roll is back";

    test::takeEngineCheckStatus(program, 5, 7);
    fourSeconds();
    EXPECT_TRUE(windows.isOpen(ChildRow::SoundVelocityWarning));
    EXPECT_FALSE(windows.isOpen(ChildRow::RollWarning)) << "the count has not moved";
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ERR");
    auto* soundVelocity = dynamic_cast<WarningWindow*>(windows.window(ChildRow::SoundVelocityWarning));
    ASSERT_NE(soundVelocity, nullptr);
    QTest::mouseClick(soundVelocity->doneButton(), Qt::LeftButton);
    MainFrameProbe::updateOnTick(frame);
    test::takeEngineCheckStatus(program, 9, 7);
    fourSeconds();
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ERR") << "the sound velocity is still missing";
    fourSeconds();
    EXPECT_EQ(bathymetryPane(), "Bathymetry: ON");
}

// A warning ended with "Done" stays away while its input stays missing (the count rises at
// every evaluation), and returns only once the input came back and was lost again. Each
// warning on its own.
TEST(EngineInputWarningsProgram, AWarningEndedWithDoneStaysAwayWhileItsInputStaysMissing) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    MainFrameProbe::stopUpdates(frame);
    ChildWindows& windows = frame.children();
    auto fourSeconds = [&] {
        for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    };
    for (int slot : {1, 2}) {
        program.sonar()->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = 1;
        });
    }

    for (ChildRow row : {ChildRow::SoundVelocityWarning, ChildRow::RollWarning}) {
        SCOPED_TRACE(static_cast<int>(row));
        uint32_t count = 0;
        // Another 40 pings without the input, then one evaluation and the frame's pass.
        auto evaluation = [&](uint32_t more) {
            count += more;
            if (row == ChildRow::SoundVelocityWarning) test::takeEngineCheckStatus(program, count, 0);
            else test::takeEngineCheckStatus(program, 0, count);
            fourSeconds();
            MainFrameProbe::updateOnTick(frame);
            QApplication::processEvents();
        };
        evaluation(40);
        auto* warning = dynamic_cast<WarningWindow*>(windows.window(row));
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->isVisible());
        QTest::mouseClick(warning->doneButton(), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            evaluation(40);
            EXPECT_FALSE(windows.isOpen(row)) << "came back " << i + 1 << " evaluations after Done";
        }
        // The input is back (the count stands still), then lost again.
        evaluation(0);
        EXPECT_FALSE(windows.isOpen(row));
        evaluation(40);
        EXPECT_TRUE(windows.isOpen(row));
        QTest::mouseClick(dynamic_cast<WarningWindow*>(windows.window(row))->doneButton(), Qt::LeftButton);
        MainFrameProbe::updateOnTick(frame);
        // The next row starts from a still count of its own.
        test::takeEngineCheckStatus(program, 0, 0);
        fourSeconds();
    }
}

}  // namespace
}  // namespace qv
