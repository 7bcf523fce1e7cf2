// Where the running program's windows open at their first placements on the screen the test
// program was given (the demo's 1680 x 1050, or a narrow 1024 x 768): every window's frame, with
// the offscreen platform's own window-manager margin, lies on the screen and leaves the main
// window's title bar, menu bar, toolbars and status lines visible, and no two of them overlap.
// The bathymetry engine is started after the windows start-up shows, so it opens in front.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bathymetry/link/EngineLauncher.h"
#include "display/frames/MiniFrame.h"
#include "display/views/DisplayView.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "mainframe/StatusPanes.h"
#include "mainframe/WindowCommandTable.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/GantorProgramTest.h"
#include "tests/apps/quorvane/SondrelLauncher.h"
#include "tests/support/MainFrameProbe.h"
#include "ui/WindowPlacement.h"

#include <xcb/xcb.h>

namespace qv {
namespace {

// The parts of the main window another window must leave visible, as far as the window shows
// them (a toolbar wider than a narrow window is cut at its edge).
std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left()) + "+" +
           std::to_string(r.top());
}

// Waits, the program's events handled meanwhile, until a condition holds.
bool processingUntil(const std::function<bool()>& condition) {
    return test::waitUntil([&] {
        QApplication::processEvents();
        return condition();
    });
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
    for (const CColorStatusBar* bar : {frame.statusBar(), MainFrameProbe::statusBar2(frame)})
        if (bar && bar->isVisible()) parts.emplace_back("status line", onScreen(bar));
    return parts;
}

// The shown control of a window whose bottom edge lies lowest in it (a dialog's last row or its
// "Done").
QWidget* lowestControl(const QWidget& window) {
    QWidget* lowest = nullptr;
    int bottom = -1;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || !child->findChildren<QWidget*>().isEmpty() || child->inherits("QScrollBar")) continue;
        const int b = child->mapTo(&window, QPoint(0, child->height())).y();
        if (b > bottom) lowest = child, bottom = b;
    }
    return lowest;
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
    // Framed, and placed again by their frames (the window manager frames a window where it
    // stands, and the program then moves it to its place).
    ASSERT_TRUE(waitProcessing([&] {
        frames = floatingFrames();
        for (const QWidget* f : frames)
            if (f->frameGeometry() == f->geometry() || ui::framePlacementPending(*f)) return false;
        return frames.size() >= 3 && !ui::framePlacementPending(frame);
    }));
    bool subBottom = false;
    for (const QWidget* f : frames) subBottom = subBottom || f->windowTitle().contains("Sub");
    EXPECT_TRUE(subBottom);
    expectSeenWhole(frame, frames);
    EXPECT_TRUE(frame.screen()->availableGeometry().contains(frame.frameGeometry())) << "the main window";
}

// Windows of the menus that Qt would centre over the main window (Diagnostic Information and
// Connection Information opened over its menu bar, toolbar and status lines, so the next click
// meant for a menu landed in them): each opens on the screen clear of the main window's title
// bar, menu bar, toolbars and status lines.
TEST_F(WindowPlacementProgramTest, WindowsOfTheMenusOpenClearOfTheMenusToolbarsAndStatusLines) {
    CMainFrame& frame = started();
    ASSERT_TRUE(waitProcessing([&] {
        return floatingFrames().size() >= 3 && frame.frameGeometry() != frame.geometry() && !ui::framePlacementPending(frame);
    }));
    const QRect screen = frame.screen()->availableGeometry();
    const WindowChoice choice{program().app().systemType.load(), false};
    const struct {
        int command;
        std::optional<ChildRow> row;  // none: the row the command's table names
    } commands[] = {{cmd::kDiagnosticInformation, ChildRow::DiagnosticInfoSonar},
                    {cmd::kConnectionInformation, std::nullopt},
                    {cmd::kAdvancedSonarControls, std::nullopt},
                    {cmd::kDisplayConfiguration, std::nullopt},
                    {cmd::kRecordConfiguration, std::nullopt},
                    {cmd::kSerialPorts, std::nullopt},
                    {cmd::kNetwork, std::nullopt},
                    {cmd::kAlerts, std::nullopt}};
    for (const auto& c : commands) {
        const std::optional<ChildRow> row = c.row ? c.row : windowRowFor(c.command, choice);
        ASSERT_TRUE(row.has_value()) << c.command;
        ASSERT_TRUE(frame.triggerCommand(c.command)) << c.command;
        const QWidget* w = frame.children().window(*row);
        ASSERT_NE(w, nullptr) << c.command;
        ASSERT_TRUE(waitProcessing([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); })) << c.command;
        const QRect f = w->frameGeometry();
        const std::string name = w->windowTitle().toStdString();
        // Whole on the screen under the menus and toolbars, clear of the status lines too when
        // it fits under the main window or beside it. A dialog taller than the room under the
        // toolbars (Serial Ports and Displays on the narrow screen, their buttons past its
        // bottom edge) is made as low as the room, its contents scrolling down to its last row.
        const QRect main = frame.frameGeometry();
        const bool fitsClear = f.height() < screen.bottom() - main.bottom() - kPlacementRoom ||
                               f.width() < screen.right() - main.right() - kPlacementRoom;
        if (f.width() <= screen.width()) {
            EXPECT_TRUE(screen.contains(f)) << name << " off the screen";
        }
        for (const auto& [part, r] : mainWindowParts(frame))
            if (fitsClear || part != "status line") {
                EXPECT_FALSE(f.intersects(r)) << name << " covers the main window's " << part;
            }
        QWidget* last = lowestControl(*w);
        ASSERT_NE(last, nullptr) << name;
        if (auto* scrolled = w->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            scrolled->ensureWidgetVisible(last, 0, 0);
        QApplication::processEvents();
        const QRect lastOnScreen(last->mapToGlobal(QPoint(0, 0)), last->size());
        EXPECT_TRUE(lastOnScreen.top() >= screen.top() && lastOnScreen.bottom() <= screen.bottom())
            << name << ": its lowest control is past the screen's edge";
        frame.children().closeChild(*row);
        frame.children().setKeepOpen(*row, 0, false);
    }
}

// A dialog that grows by itself once shown (a list the sonar fills, a longer text) is placed
// again where it would reach over the status lines: grown where it stood just above them, it
// used to cover them.
TEST_F(WindowPlacementProgramTest, ADialogThatGrowsOnceShownIsPlacedAgainClearOfTheStatusLines) {
    CMainFrame& frame = started();
    ASSERT_TRUE(waitProcessing([&] {
        return floatingFrames().size() >= 3 && frame.frameGeometry() != frame.geometry() && !ui::framePlacementPending(frame);
    }));
    ASSERT_TRUE(frame.triggerCommand(cmd::kNetwork));
    const std::optional<ChildRow> row = windowRowFor(cmd::kNetwork, WindowChoice{program().app().systemType.load(), false});
    ASSERT_TRUE(row.has_value());
    QWidget* w = frame.children().window(*row);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }));
    int statusTop = frame.frameGeometry().bottom();
    int barsBottom = frame.geometry().top();
    for (const auto& [part, r] : mainWindowParts(frame)) {
        if (part == "status line")
            statusTop = std::min(statusTop, r.top());
        else
            barsBottom = std::max(barsBottom, r.bottom());
    }
    const QMargins margins = ui::frameMarginsOf(*w);
    // Just above the status lines, over the main window's controls (where a dialog may stand).
    const int top = statusTop - kPlacementRoom - 2 - w->frameGeometry().height();
    ASSERT_GT(top, barsBottom + kPlacementRoom) << "no room above the status lines for the dialog";
    w->move(frame.geometry().left() + 40 + margins.left(), top + margins.top());
    QApplication::processEvents();
    ASSERT_TRUE(notSeenWhole(frame, {w}).empty()) << text(w->frameGeometry()) << " placed where it may stand";
    // Grows by itself (no resize of the window manager's).
    w->resize(w->width(), w->height() + 60);
    QApplication::processEvents();
    expectSeenWhole(frame, {w});
}

// The main window at its default placement shows every control: its toolbars and status lines
// whole inside it (on the narrow screen its last toolbar button and both status lines were cut
// at the window's right edge), every tab of the control bar and every page's last column and
// row within reach (visible, or by the tab arrows and the sheet's scrolling).
TEST_F(WindowPlacementProgramTest, TheMainWindowsToolbarsStatusLinesAndPagesCanBeReached) {
    CMainFrame& frame = started();
    ASSERT_TRUE(waitProcessing([&] { return frame.frameGeometry() != frame.geometry(); }));
    const QRect screen = frame.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame.frameGeometry()));
    const QRect client = frame.geometry();
    for (int i = 0; i < 5; ++i) {
        const CToolBarNew* bar = frame.toolBar(i);
        if (!bar || !bar->isVisible()) continue;
        EXPECT_TRUE(client.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))) << "toolbar " << i << " cut";
    }
    for (const CColorStatusBar* bar : {frame.statusBar(), MainFrameProbe::statusBar2(frame)}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(client.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
        for (int pane = 0; pane < bar->paneCount(); ++pane)
            EXPECT_LE(bar->paneRect(pane).right(), bar->width() - 1) << bar->paneText(pane).toStdString() << " cut";
    }
    DisplayWindow* window = program().displays()->window();
    ASSERT_NE(window, nullptr);
    QTabWidget* sheet = window->controlSheet();
    QScrollArea* holder = window->controlSheetHolder();
    QTabBar* tabs = sheet->tabBar();
    // The sheet scrolls as far as it reaches.
    EXPECT_LE(sheet->width(), holder->viewport()->width() + holder->horizontalScrollBar()->maximum());
    EXPECT_LE(sheet->height(), holder->viewport()->height() + holder->verticalScrollBar()->maximum());
    for (int i = 0; i < sheet->count(); ++i) {
        const std::string name = sheet->tabText(i).toStdString();
        sheet->setCurrentIndex(i);
        QApplication::processEvents();
        // The chosen tab in the tab bar's sight (its arrows bring it there), the bar in the
        // holder's once scrolled to it.
        const QRect tab = tabs->tabRect(i);
        EXPECT_TRUE(tabs->rect().contains(tab)) << "tab " << name;
        holder->ensureVisible(tabs->mapTo(sheet, tab.center()).x(), tabs->mapTo(sheet, tab.center()).y(), tab.width() / 2, 0);
        QApplication::processEvents();
        const QRect shown(tabs->mapTo(holder->viewport(), tab.topLeft()), tab.size());
        EXPECT_TRUE(holder->viewport()->rect().contains(shown)) << "tab " << name;
        // Every control of the page lies on the sheet, which scrolls to it.
        QWidget* page = sheet->widget(i);
        for (QWidget* child : page->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(page) || !child->findChildren<QWidget*>().isEmpty()) continue;
            const QRect r(child->mapTo(sheet, QPoint(0, 0)), child->size());
            EXPECT_TRUE(sheet->rect().contains(r)) << name << ": control " << child->objectName().toStdString() << " cut";
        }
        holder->horizontalScrollBar()->setValue(0);
    }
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

// A readout opened while a window of the menus is open (Cable Counter after Connection
// Information, which it used to lie over) opens beside it, covering neither the window nor
// the main window's parts.
TEST_F(WindowPlacementProgramTest, AReadoutOpensClearOfTheWindowsAlreadyOpen) {
    CMainFrame& frame = started();
    ASSERT_TRUE(waitProcessing([&] {
        return floatingFrames().size() >= 3 && frame.frameGeometry() != frame.geometry() && !ui::framePlacementPending(frame);
    }));
    const WindowChoice choice{program().app().systemType.load(), false};
    const std::optional<ChildRow> information = windowRowFor(cmd::kConnectionInformation, choice);
    ASSERT_TRUE(information.has_value());
    ASSERT_TRUE(frame.triggerCommand(cmd::kConnectionInformation));
    const QWidget* open = frame.children().window(*information);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return open->isVisible() && open->frameGeometry() != open->geometry(); }));
    ASSERT_TRUE(frame.triggerCommand(cmd::kCableCounter));
    const QWidget* counter = frame.children().window(ChildRow::CableCounter);
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return counter->isVisible() && counter->frameGeometry() != counter->geometry(); }));
    expectSeenWhole(frame, {open, counter});
}

// A stored position is kept where the readout lies whole on the screen clear of the main
// window's parts; one over the menu bar is moved down clear of them, one off the screen or cut
// by its bottom edge (the demo's altitude readout on a 768-pixel screen, its value under the
// edge) is brought whole onto the screen.
TEST_F(WindowPlacementProgramTest, AStoredReadoutPositionIsKeptOrBroughtWholeOntoTheScreenClearOfTheMenus) {
    CMainFrame& frame = started();
    const QRect screen = frame.screen()->availableGeometry();
    const struct {
        int command;
        ChildRow row;
        QPoint stored;
        const char* expected;  // "kept", "down" (moved down only) or "onto" (onto the screen)
    } cases[] = {{cmd::kDepthReadout, ChildRow::FloatingDepth, {screen.width() / 2, screen.height() - 200}, "kept"},
                 {cmd::kCableCounter, ChildRow::CableCounter, {200, 20}, "down"},
                 {cmd::kPitchRollReadout, ChildRow::FloatingPitchRoll, {-400, screen.height() + 50}, "onto"},
                 {cmd::kAltitudeReadout, ChildRow::FloatingAltitude, {60, screen.height() - 48}, "onto"}};
    for (const auto& c : cases) frame.children().position(c.row) = ReadoutPosition{c.stored.x(), c.stored.y()};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame.triggerCommand(c.command));
        const QWidget* w = frame.children().window(c.row);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitProcessing([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }));
        const QRect f = w->frameGeometry();
        const std::string name = w->windowTitle().toStdString();
        if (std::string_view(c.expected) == "kept") {
            EXPECT_EQ(f.topLeft(), c.stored) << name << " kept";
        }
        if (std::string_view(c.expected) == "down") {
            // Straight down where nothing is free; a free place clear of the waterfalls (a
            // narrow screen's hidden motion-tolerant corner) is better than covering one.
            if (f.left() != c.stored.x()) {
                for (const QWidget* waterfall : floatingFrames())
                    EXPECT_FALSE(f.intersects(waterfall->frameGeometry()))
                        << name << " moved aside over " << waterfall->windowTitle().toStdString();
            }
            EXPECT_GT(f.top(), c.stored.y()) << name << " moved down";
        }
        EXPECT_TRUE(screen.contains(f)) << name << " whole on the screen";
        for (const auto& [part, r] : mainWindowParts(frame)) EXPECT_FALSE(f.intersects(r)) << name << " covers the main window's " << part;
    }
}

// A readout reopened at start-up at the position it was saved at (its frame's corner) stands
// there once the main window is framed: placed before either frame was known, its client area
// took the corner, a title bar higher at every start.
TEST_F(WindowPlacementProgramTest, AReadoutReopenedAtStartUpStandsWhereItWasSaved) {
    const QPoint saved(300, 500);
    const std::string settings = test::TempDir::read(tmp.file("QuorvaneLastGantor.Okg"));
    tmp.write("QuorvaneLastGantor.Okg", settings + "[FloatingDataWindowPosition]\nfloatingDepthActive=1\nfloatingDepthRectLeft=" +
                                            std::to_string(saved.x()) + "\nfloatingDepthRectTop=" + std::to_string(saved.y()) + "\n");
    CMainFrame& frame = started();
    const QWidget* depth = frame.children().window(ChildRow::FloatingDepth);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(waitProcessing([&] {
        return frame.frameGeometry() != frame.geometry() && depth->isVisible() && depth->frameGeometry().topLeft() == saved;
    })) << depth->frameGeometry().left() << "," << depth->frameGeometry().top();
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
    // Opened by the operator once the main window stands framed.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return frame->isVisible() && frame->frameGeometry() != frame->geometry();
    }));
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
    // In one row: the Seafloor display, right of where the toolbar ends, opened higher.
    for (const QWidget* w : displays)
        EXPECT_EQ(w->frameGeometry().top(), displays.front()->frameGeometry().top()) << w->windowTitle().toStdString();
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

// Bathymetry windows reopened at start-up at the rectangles the saved layout holds: one stored
// on another screen (off this one), one over the menu bar and one half under the status lines
// are brought whole onto the screen clear of the main window's parts; one stored at a free place
// stays there.
TEST(BathyDisplayPlacement, StoredPlacesAreBroughtOntoTheScreenClearOfTheMenus) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect kept(screen.width() / 3, screen.height() / 2 - 60, 300, 120);
    auto stored = [](const char* section, const QRect& r) {
        return std::string("[") + section + "]\nvisible=1\nleft=" + std::to_string(r.left()) + "\ntop=" +
               std::to_string(r.top()) + "\nright=" + std::to_string(r.left() + r.width()) +
               "\nbottom=" + std::to_string(r.top() + r.height()) + "\n";
    };
    test::BathyProgramRig rig("localProcessor=0\n", nullptr, test::BathyProgramRig::standinOptions(),
                              test::BathyProgramRig::kSystemType,
                              stored("InterferometryPosition", QRect(-2000, screen.height() + 300, 400, 300)) +
                                  stored("BinningPosition", QRect(200, 10, 400, 250)) + stored("SeafloorPosition", kept) +
                                  stored("BathyParametersPosition", QRect(40, screen.height() - 60, 400, 300)));
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    std::vector<const QWidget*> windows;
    for (ChildRow row : {ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay, ChildRow::SeafloorDisplay,
                         ChildRow::BathyBasicConfiguration}) {
        const QWidget* w = frame->children().window(row);
        ASSERT_NE(w, nullptr) << static_cast<int>(row);
        windows.push_back(w);
    }
    auto framed = [](const QWidget* w) { return w->isVisible() && w->frameGeometry() != w->geometry(); };
    ASSERT_TRUE(processingUntil([&] { return framed(frame) && std::all_of(windows.begin(), windows.end(), framed); }));
    for (const QWidget* w : windows) {
        const QRect f = w->frameGeometry();
        const std::string name = w->windowTitle().toStdString() + " " + text(f);
        EXPECT_TRUE(screen.contains(f)) << name << " off the screen";
        for (const auto& [part, r] : mainWindowParts(*frame))
            EXPECT_FALSE(f.intersects(r)) << name << " covers the main window's " << part << " " << text(r);
    }
    EXPECT_EQ(windows[2]->geometry(), kept) << "the stored place at a free place";
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The roll and sound velocity input warnings open together (both inputs lost at once): each
// shows whole on the screen, the one not over the other, clear of the main window's parts.
TEST(EngineInputWarningPlacement, BothWarningsShowWholeSideBySide) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(processingUntil([&] { return frame.isVisible() && frame.frameGeometry() != frame.geometry(); }));
    MainFrameProbe::stopUpdates(frame);  // the test drives the status update
    for (int slot : {1, 2}) program.sonar()->changeSlot(slot, [](SubsystemConfig& c) { c.SonarOn = 1; });
    test::takeEngineCheckStatus(program, 0, 0);
    for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    test::takeEngineCheckStatus(program, 40, 40);
    for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    std::vector<const QWidget*> warnings;
    for (ChildRow row : {ChildRow::RollWarning, ChildRow::SoundVelocityWarning}) {
        const QWidget* w = frame.children().window(row);
        ASSERT_NE(w, nullptr) << static_cast<int>(row);
        warnings.push_back(w);
    }
    ASSERT_TRUE(processingUntil([&] {
        return std::all_of(warnings.begin(), warnings.end(),
                           [](const QWidget* w) { return w->isVisible() && w->frameGeometry() != w->geometry(); });
    }));
    WindowPlacementProgramTest::expectSeenWhole(frame, warnings);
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

// The X screen as another program (a pager) sees it: the window manager's lists of the
// windows, their titles, and requests made of the window manager.
class ScreenView {
public:
    ScreenView() : connection_(xcb_connect(nullptr, nullptr)) {
        if (connected()) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~ScreenView() { xcb_disconnect(connection_); }
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    bool connected() const { return xcb_connection_has_error(connection_) == 0; }
    // A window list property of the root.
    std::vector<uint32_t> list(const char* property) const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom(property), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        std::vector<uint32_t> windows;
        if (reply && reply->format == 32) {
            const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            windows.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }
    uint32_t titled(const std::string& title) const {
        for (const uint32_t w : list("_NET_CLIENT_LIST")) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr);
            const bool same = reply && std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                                   static_cast<size_t>(xcb_get_property_value_length(reply))) == title;
            std::free(reply);
            if (same) return w;
        }
        return 0;
    }
    uint32_t active() const {
        const std::vector<uint32_t> a = list("_NET_ACTIVE_WINDOW");
        return a.empty() ? 0 : a.front();
    }
    // Whether `upper` lies above `lower` in the window manager's stacking order.
    bool above(uint32_t upper, uint32_t lower) const {
        const std::vector<uint32_t> stacked = list("_NET_CLIENT_LIST_STACKING");
        const auto u = std::find(stacked.begin(), stacked.end(), upper), l = std::find(stacked.begin(), stacked.end(), lower);
        return u != stacked.end() && l != stacked.end() && u > l;
    }
    bool shown(uint32_t window) const {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }
    // A request about a window sent to the window manager, as a pager sends it.
    void ask(uint32_t window, const char* request, uint32_t first) const {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(request);
        message.data.data32[0] = first;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// A click of the operator's at a point of the screen: the window manager sees it first.
bool clickAt(QPoint global) {
    return std::system(("xdotool mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y()) +
                        " click 1")
                           .c_str()) == 0;
}

// Type 41 with the engine on this computer, its main window maximised over the whole screen: a
// click in the main window raises it, and the engine's window stays in front of it (it went
// behind, out of reach without a taskbar); minimised, a click on the Bathymetry pane brings it
// back.
TEST(EngineWindowOrder, TheEnginesWindowStaysAboveTheMainWindowAndItsPaneBringsItForward) {
    const ScreenView screen;
    ASSERT_TRUE(screen.connected());
    test::BathyProgramRig* rigPointer = nullptr;
    test::SondrelLauncher launcher(rigPointer);
    test::BathyProgramRig rig("localProcessor=1\n", &launcher);
    rigPointer = &rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    uint32_t engine = 0;
    ASSERT_TRUE(processingUntil([&] {
        engine = screen.titled(CompanionEngineLauncher::kTitle);
        return frame.isMaximized() && frame.frameGeometry() != frame.geometry() && engine && screen.shown(engine);
    })) << launcher.err();
    const auto main = static_cast<uint32_t>(frame.winId());
    CColorStatusBar& bar = *frame.statusBar();
    int bathymetryPane = -1;
    for (int i = 0; i < bar.paneCount(); ++i)
        if (bar.paneId(i) == kBathymetryPaneId) bathymetryPane = i;
    ASSERT_GE(bathymetryPane, 0);

    // The operator in the engine's window, then a click on the main window's message line.
    screen.ask(engine, "_NET_ACTIVE_WINDOW", 2);
    ASSERT_TRUE(processingUntil([&] { return screen.active() == engine; }));
    ASSERT_TRUE(clickAt(bar.mapToGlobal(bar.paneRect(0).center())));
    ASSERT_TRUE(processingUntil([&] { return screen.active() == main; })) << "the click went to the main window";
    EXPECT_TRUE(processingUntil([&] { return screen.above(engine, main); })) << "the engine's window behind the main window";

    // Minimised (iconic), then a click on the Bathymetry pane.
    screen.ask(engine, "WM_CHANGE_STATE", 3);
    ASSERT_TRUE(processingUntil([&] { return !screen.shown(engine); }));
    ASSERT_TRUE(clickAt(bar.mapToGlobal(bar.paneRect(bathymetryPane).center())));
    EXPECT_TRUE(processingUntil([&] { return screen.shown(engine) && screen.active() == engine && screen.above(engine, main); }))
        << "the engine's window brought forward";
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
