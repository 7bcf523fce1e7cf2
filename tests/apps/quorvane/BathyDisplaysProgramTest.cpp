// The bathymetry displays in the running program with its windows, on a bathymetric type
// against the sonar stand-in: the frame's commands open and close them, the display window's
// tick paints them, an engine result pair reaches the binning display's queue and is drawn, and
// the engine's status reaches the results display's counters.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <iterator>
#include <QPointer>

#include "bathymetry/ui/BathyDisplayBase.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/support/MainFrameProbe.h"

namespace qv {
namespace {

int pixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000) == colour;
    return n;
}

bool binningOpen(Program& program) { return program.displaySettings().getBathyDisplay().binningOpen != 0; }

TEST(BathyDisplaysProgram, TheFramesCommandsOpenTheDisplaysAndTheBinningDisplayDrawsAnEngineResultPair) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    ChildWindows& windows = frame->children();
    auto shown = [&](int command) {
        const std::vector<QAction*> items = frame->commands().actions(command);
        return !items.empty() && items.front()->isEnabled();
    };
    ASSERT_TRUE(shown(cmd::kBathymetryDisplay) && shown(cmd::kBinnedDataDisplay) && shown(cmd::kSeafloorDisplay));
    auto display = [&](ChildRow row) { return dynamic_cast<BathyDisplayBase*>(windows.window(row)); };

    EXPECT_FALSE(binningOpen(program));
    ASSERT_TRUE(frame->triggerCommand(cmd::kBinnedDataDisplay));
    ASSERT_TRUE(windows.isOpen(ChildRow::BathyBinningDisplay));
    EXPECT_TRUE(binningOpen(program));
    BathyDisplayBase* binning = display(ChildRow::BathyBinningDisplay);
    ASSERT_NE(binning, nullptr);
    EXPECT_TRUE(binning->isVisible());
    // The display's first paint writes its rectangle, so the processor makes its lists.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return program.displaySettings().getBathyDisplay().binningArea.right > 0;
    }));

    // An engine result pair: binned by distance, listed for the display and drawn there.
    ASSERT_TRUE(test::postEngineResultPair(program, 5));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QApplication::processEvents();
            return pixelsOf(binning->backBuffer(), BathyDisplayBase::kPoint) > 20;
        },
        20'000))
        << "the tick painted the queued point list";

    // The command again closes it and clears the field.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBinnedDataDisplay));
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyBinningDisplay));
    EXPECT_FALSE(binningOpen(program));

    // Closed from its own window, it ends at the next periodic update.
    ASSERT_TRUE(frame->triggerCommand(cmd::kSeafloorDisplay));
    ASSERT_TRUE(windows.isOpen(ChildRow::SeafloorDisplay));
    windows.window(ChildRow::SeafloorDisplay)->close();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return !windows.isOpen(ChildRow::SeafloorDisplay);
    }));
    EXPECT_EQ(program.displaySettings().getBathyDisplay().seafloorOpen, 0);

    // The engine's status posted on the bus while the results display is open shows in its
    // counter strip.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathymetryDisplay));
    auto* results = dynamic_cast<BathymetricInterferometryDisplay*>(display(ChildRow::BathyInterferometryDisplay));
    ASSERT_NE(results, nullptr);
    // Posts the engine's status with this count of processed pings; true once the strip shows it.
    auto statusShown = [&](uint32_t pings) {
        EngineStatus status;
        status.processedPings = pings;
        return program.network().sonarInputBus().postMessage(makeEngineResult(EngineStatusMessage, status, 0),
                                                             MessageSourceBathyEngine) == kPostQueued &&
               test::waitUntil([&] {
                   QApplication::processEvents();
                   const auto texts = results->counterTexts();
                   return !texts.empty() && texts[0].second == std::to_string(pings);
               });
    };
    ASSERT_TRUE(statusShown(4321));

    // Closed and opened again: the counters from before are not the engine's now; the strip
    // waits for the next status.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathymetryDisplay));
    ASSERT_FALSE(windows.isOpen(ChildRow::BathyInterferometryDisplay));
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathymetryDisplay));
    results = dynamic_cast<BathymetricInterferometryDisplay*>(display(ChildRow::BathyInterferometryDisplay));
    ASSERT_NE(results, nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(results->counterTexts().empty());
    EXPECT_EQ(results->counterTexts()[0].second, "") << "shown before the engine said anything since the opening";
    ASSERT_TRUE(statusShown(4400));

    QPointer<ui::ChildWindow> open = windows.window(ChildRow::BathyInterferometryDisplay);
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(program.displaySettings().getBathyDisplay().interferometryOpen, 0) << "the exit closed the open display";
}

// Type 41 transmitting against the stand-in: the status line's power is the level the pings
// report, the same the Power pane shows from the slot ("Power: FULL", 100 %), and "Power: OFF"
// with the pane once transmission is off; and its course,
// which no input of this type gives (the engine's navigation carries none), reads "NA" rather
// than a course of 0.
TEST(BathyDisplaysProgram, TheStatusLineShowsThePingsPowerBesideItsPaneAndNoMadeUpCourse) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return rig.linked();
    }));
    rig.pingBathymetry(true);
    auto lineA = [&] { return MainFrameProbe::statusBar2(frame)->paneText(0).toStdString(); };
    auto lineB = [&] { return frame.statusBar()->paneText(0).toStdString(); };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QApplication::processEvents();
            // The line may first show what it held before the first ping (0 %) under load.
            return program.waterfallLines() >= 3 && frame.statusBar()->paneText(5) == "Power: FULL" &&
                   lineB().find("Power: 100%") != std::string::npos;
        },
        20'000))
        << program.waterfallLines() << " " << frame.statusBar()->paneText(5).toStdString() << "\n" << lineB();
    EXPECT_NE(lineA().find("Course: NA"), std::string::npos) << lineA();

    // Half power: the pings report it, and both say so.
    program.sonar()->changeSlot(1, [](SubsystemConfig& c) { std::fill(std::begin(c.PulsePower), std::end(c.PulsePower), 50.0f); });
    program.sonar()->heartbeat();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return frame.statusBar()->paneText(5) == "Power: LOW" && lineB().find("Power:  50%") != std::string::npos;
    })) << frame.statusBar()->paneText(5).toStdString() << "\n" << lineB();

    // Transmission off: the level of the last ping is no transmitter's any more; the line says
    // what the pane says.
    rig.pingBathymetry(false);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return frame.statusBar()->paneText(5) == "Power: OFF" && frame.statusBar()->paneText(1) == "Sonar: OFF";
    })) << frame.statusBar()->paneText(5).toStdString();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return lineB().find("Power: OFF") != std::string::npos;
    })) << lineB();
    EXPECT_EQ(lineB().find("Power:  50%"), std::string::npos) << lineB();
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
