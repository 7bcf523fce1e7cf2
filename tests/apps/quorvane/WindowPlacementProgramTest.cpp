// Where the running program's windows open at their first placements on the screen the test
// program was given (the demo's 1680 x 1050, or a narrow 1024 x 768): every window's frame, with
// the offscreen platform's own window-manager margin, lies on the screen and leaves the main
// window's title bar, menu bar, toolbars and status lines visible, and no two of them overlap.
// The bathymetry engine is started after the windows start-up shows, so it opens in front.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bathymetry/link/EngineLauncher.h"
#include "display/frames/MiniFrame.h"
#include "display/views/DisplayView.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/GantorProgramTest.h"

namespace qv {
namespace {

// The parts of the main window another window must leave visible, as far as the window shows
// them (a toolbar wider than a narrow window is cut at its edge).
std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left()) + "+" +
           std::to_string(r.top());
}

std::vector<std::pair<std::string, QRect>> mainWindowParts(const CMainFrame& frame) {
    const QRect outer = frame.frameGeometry();
    auto onScreen = [&](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) & outer; };
    std::vector<std::pair<std::string, QRect>> parts{
        {"title bar", QRect(outer.left(), outer.top(), outer.width(), frame.geometry().top() - outer.top())}};
    if (frame.menuBar()->isVisible()) parts.emplace_back("menu bar", onScreen(frame.menuBar()));
    for (int i = 0; i < 5; ++i)
        if (const CToolBarNew* bar = frame.toolBar(i); bar && bar->isVisible())
            parts.emplace_back("toolbar " + std::to_string(i), onScreen(bar));
    for (const CColorStatusBar* bar : {frame.statusBar(), frame.statusBar2()})
        if (bar && bar->isVisible()) parts.emplace_back("status line", onScreen(bar));
    return parts;
}

class WindowPlacementProgramTest : public test::GantorProgramTest {
protected:
    CMainFrame& started() { return *startProgram().mainFrame(); }

public:
    // What keeps each window from lying whole on the screen, leaving the main window's parts
    // visible and covering none of the others: one line a fault.
    static std::vector<std::string> notSeenWhole(const CMainFrame& frame, const std::vector<const QWidget*>& windows) {
        std::vector<std::string> faults;
        const QRect screen = frame.screen()->availableGeometry();
        const auto parts = mainWindowParts(frame);
        if (parts.size() < 4u) faults.push_back("the main window lacks a title bar, a menu bar, a toolbar or a status line");
        for (size_t i = 0; i < windows.size(); ++i) {
            const QRect f = windows[i]->frameGeometry();
            const std::string name = windows[i]->windowTitle().toStdString() + " " + text(f);
            if (f == windows[i]->geometry()) faults.push_back(name + ": not framed");
            if (!screen.contains(f)) faults.push_back(name + " off the screen " + text(screen));
            for (const auto& [part, r] : parts)
                if (f.intersects(r)) faults.push_back(name + " covers the main window's " + part + " " + text(r));
            for (size_t j = i + 1; j < windows.size(); ++j)
                if (f.intersects(windows[j]->frameGeometry()))
                    faults.push_back(name + " over " + windows[j]->windowTitle().toStdString() + " " +
                                     text(windows[j]->frameGeometry()));
        }
        return faults;
    }

    static void expectSeenWhole(const CMainFrame& frame, const std::vector<const QWidget*>& windows) {
        for (const std::string& fault : notSeenWhole(frame, windows)) ADD_FAILURE() << fault;
    }
};

std::vector<const QWidget*> floatingFrames() {
    std::vector<const QWidget*> frames;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("qv::MiniFrame")) frames.push_back(top);
    return frames;
}

// The floating waterfall frames at their default rectangles: on the screen, clear of the main
// window's menus, toolbars and status lines and of each other, the sub-bottom frame among them
// (below 1100 pixels its default rectangle used to lie off the screen).
TEST_F(WindowPlacementProgramTest, TheFloatingFramesOpenOnTheScreenBesideTheMainWindow) {
    CMainFrame& frame = started();
    std::vector<const QWidget*> frames;
    ASSERT_TRUE(waitProcessing([&] {
        frames = floatingFrames();
        for (const QWidget* f : frames)
            if (f->frameGeometry() == f->geometry()) return false;
        return frames.size() >= 3;
    }));
    bool subBottom = false;
    for (const QWidget* f : frames) subBottom = subBottom || f->windowTitle().contains("Sub");
    EXPECT_TRUE(subBottom);
    expectSeenWhole(frame, frames);
    EXPECT_TRUE(frame.screen()->availableGeometry().contains(frame.frameGeometry())) << "the main window";
}

// The sub-bottom frame at its default rectangle: its right pane, the waveform beside the
// waterfall, is wide enough to read the trace (a quarter of the frame), not the eighth that
// left it a sliver of some 60 pixels on the demo's screen.
TEST_F(WindowPlacementProgramTest, TheSubBottomFramesWaveformPaneIsUsableAtItsDefaultSize) {
    started();
    DisplayWindowAssembly* displays = program().displays();
    ASSERT_NE(displays, nullptr);
    const MiniFrame* frame = displays->floatingFrame(FloatingFrameSlot::SubBottom);
    ASSERT_NE(frame, nullptr);
    const auto* waterfall = dynamic_cast<const QWidget*>(displays->views().at(ViewKind::SubBottomWaterfall, 0));
    const auto* waveform = dynamic_cast<const QWidget*>(displays->views().at(ViewKind::SubBottomWaveform, 0));
    ASSERT_NE(waterfall, nullptr);
    ASSERT_NE(waveform, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return frame->frameGeometry() != frame->geometry() && waveform->isVisible(); }));
    // The pane set under the frame's toolbar.
    const auto* panes = frame->findChild<const QWidget*>(QStringLiteral("Split Holder"));
    ASSERT_NE(panes, nullptr);
    const int width = panes->width();
    EXPECT_GE(waveform->width(), width / 4) << "waveform " << waveform->width() << " of " << width;
    // The waterfall keeps the larger share, and the waveform lies beside it, inside the frame.
    EXPECT_GT(waterfall->width(), waveform->width());
    EXPECT_LE(waveform->mapTo(panes, QPoint(waveform->width(), 0)).x(), width);
}

// View > Cable Counter, Depth, Pitch/Roll and the altitude readout without stored positions:
// each opens on the screen, covering no menu, toolbar, status line, floating frame's title bar
// or other readout.
TEST_F(WindowPlacementProgramTest, ReadoutsWithoutStoredPositionsOpenClearOfTheMenusAndOfEachOther) {
    CMainFrame& frame = started();
    ASSERT_TRUE(waitProcessing([&] { return floatingFrames().size() >= 3; }));
    const struct {
        int command;
        ChildRow row;
    } readouts[] = {{cmd::kCableCounter, ChildRow::CableCounter},
                    {cmd::kDepthReadout, ChildRow::FloatingDepth},
                    {cmd::kPitchRollReadout, ChildRow::FloatingPitchRoll},
                    {cmd::kAltitudeReadout, ChildRow::FloatingAltitude}};
    std::vector<const QWidget*> windows;
    for (const auto& r : readouts) {
        ASSERT_TRUE(frame.triggerCommand(r.command));
        const QWidget* w = frame.children().window(r.row);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitProcessing([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }));
        windows.push_back(w);
    }
    expectSeenWhole(frame, windows);
    for (const QWidget* w : windows)
        for (const QWidget* f : floatingFrames()) {
            const QRect title(f->frameGeometry().topLeft(), QSize(f->frameGeometry().width(), f->geometry().top() - f->frameGeometry().top()));
            EXPECT_FALSE(w->frameGeometry().intersects(title))
                << w->windowTitle().toStdString() << " over the title bar of " << f->windowTitle().toStdString();
        }
}

// A stored position is kept where it is clear of the main window's parts and its title bar can
// be reached; one over the menu bar is moved onto the screen clear of them, one off the screen
// brought back by its title bar.
TEST_F(WindowPlacementProgramTest, AStoredReadoutPositionIsKeptOrBroughtClearOfTheMenus) {
    CMainFrame& frame = started();
    const QRect screen = frame.screen()->availableGeometry();
    const QPoint clear(screen.width() / 2, screen.height() - 200);
    frame.children().position(ChildRow::FloatingDepth) = ReadoutPosition{clear.x(), clear.y()};
    frame.children().position(ChildRow::CableCounter) = ReadoutPosition{200, 20};  // over the menu bar
    frame.children().position(ChildRow::FloatingPitchRoll) = ReadoutPosition{-400, screen.height() + 50};
    std::vector<const QWidget*> windows;
    for (auto [command, row] : {std::pair{cmd::kDepthReadout, ChildRow::FloatingDepth},
                                std::pair{cmd::kCableCounter, ChildRow::CableCounter},
                                std::pair{cmd::kPitchRollReadout, ChildRow::FloatingPitchRoll}}) {
        ASSERT_TRUE(frame.triggerCommand(command));
        const QWidget* w = frame.children().window(row);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitProcessing([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }));
        windows.push_back(w);
    }
    EXPECT_EQ(windows[0]->frameGeometry().topLeft(), clear) << "kept";
    EXPECT_EQ(windows[1]->frameGeometry().left(), 200) << "moved down only";
    EXPECT_TRUE(screen.contains(windows[1]->frameGeometry()));
    for (const QWidget* w : windows) {
        const QRect f = w->frameGeometry();
        const std::string name = w->windowTitle().toStdString();
        for (const auto& [part, r] : mainWindowParts(frame)) EXPECT_FALSE(f.intersects(r)) << name << " covers the main window's " << part;
        // Its title bar can be reached: on the screen, a grip of it at least.
        const QRect title(f.left(), f.top(), f.width(), w->geometry().top() - f.top());
        EXPECT_GE(title.top(), screen.top()) << name;
        EXPECT_LE(title.bottom(), screen.bottom()) << name;
        EXPECT_GE((title & screen).width(), std::min(100, f.width())) << name;
    }
}

// The three bathymetry displays of type 41 without stored placements (its main window
// maximised): side by side on the screen, between the main window's toolbars and its status
// lines.
TEST(BathyDisplayPlacement, TheThreeDisplaysOpenSideBySideClearOfTheMenus) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    std::vector<const QWidget*> displays;
    for (auto [command, row] : {std::pair{cmd::kBathymetryDisplay, ChildRow::BathyInterferometryDisplay},
                                std::pair{cmd::kBinnedDataDisplay, ChildRow::BathyBinningDisplay},
                                std::pair{cmd::kSeafloorDisplay, ChildRow::SeafloorDisplay}}) {
        ASSERT_TRUE(frame->triggerCommand(command));
        const QWidget* w = frame->children().window(row);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(test::waitUntil([&] {
            QApplication::processEvents();
            return w->isVisible() && w->frameGeometry() != w->geometry();
        }));
        displays.push_back(w);
    }
    WindowPlacementProgramTest::expectSeenWhole(*frame, displays);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The same displays reopening at start-up from a layout that keeps them open without a place
// of their own: placed where the maximised main window's menus, toolbars and status lines
// will be, not where its parts lay before it was shown.
TEST(BathyDisplayPlacement, DisplaysReopenedAtStartUpOpenClearOfTheMenus) {
    test::BathyProgramRig rig("localProcessor=0\n", nullptr, test::BathyProgramRig::standinOptions(), test::BathyProgramRig::kSystemType,
                              "[InterferometryPosition]\nvisible=1\n[BinningPosition]\nvisible=1\n"
                              "[SeafloorPosition]\nvisible=1\n");
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    std::vector<const QWidget*> displays;
    for (ChildRow row : {ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay, ChildRow::SeafloorDisplay}) {
        const QWidget* w = frame->children().window(row);
        ASSERT_NE(w, nullptr);
        displays.push_back(w);
    }
    auto framed = [](const QWidget* w) { return w->isVisible() && w->frameGeometry() != w->geometry(); };
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return framed(frame) && std::all_of(displays.begin(), displays.end(), framed);
    }));
    // The window manager frames and maximises the main window in its own time, and the displays
    // are placed again once it has: they are judged where they come to rest, not on their way.
    test::waitUntil([&] {
        QApplication::processEvents();
        return frame->isMaximized() && WindowPlacementProgramTest::notSeenWhole(*frame, displays).empty();
    });
    EXPECT_TRUE(frame->isMaximized());
    WindowPlacementProgramTest::expectSeenWhole(*frame, displays);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Notes, when the engine is started, which of the program's windows are shown already (the
// window manager puts a window mapped later in front of those mapped before it).
class ShownAtLaunch final : public EngineLauncher {
public:
    bool engineRunning() override { return false; }
    bool launch() override {
        // Later tries come from the bus worker: only the first, on the user-interface thread,
        // looks at the windows.
        if (launches.fetch_add(1) == 0 && QThread::currentThread() == qApp->thread())
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) shown.insert(top);
        return true;
    }
    std::atomic<int> launches{0};
    std::set<const QWidget*> shown;
};

// Type 41 with the local engine and its three bathymetry displays reopening: the engine is
// started once start-up has shown the maximised main window and every window it opens, so the
// engine's window opens in front of them instead of behind the main window.
TEST(EngineWindowOrder, TheEngineStartsOnceTheProgramsWindowsAreShown) {
    ShownAtLaunch launcher;
    test::BathyProgramRig rig("localProcessor=1\n", &launcher, test::BathyProgramRig::standinOptions(),
                              test::BathyProgramRig::kSystemType,
                              "[InterferometryPosition]\nvisible=1\n[BinningPosition]\nvisible=1\n"
                              "[SeafloorPosition]\nvisible=1\n");
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    ASSERT_GE(launcher.launches.load(), 1) << "the engine was started";
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(launcher.shown.contains(frame)) << "the main window was shown before the engine started";
    int displays = 0;
    for (ChildRow row : {ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay, ChildRow::SeafloorDisplay}) {
        const QWidget* w = frame->children().window(row);
        ASSERT_NE(w, nullptr);
        displays += w->isVisible();
        EXPECT_TRUE(launcher.shown.contains(w)) << w->windowTitle().toStdString() << " shown after the engine started";
    }
    EXPECT_EQ(displays, 3);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
