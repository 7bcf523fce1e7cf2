// Every window the programs open is drawn on the screen, as the demo shows them: run on an X
// screen of its own (under-window-manager: Xvfb with openbox framing the windows, or without a
// window manager), each case in a process of its own. Quorvane as types 75 and 41 against the
// stand-ins (the windows start-up shows, each top-level menu, a tool tip and every window command
// of the type opened twice), Glimmark beside type 75 and alone, and Sondrel's window: each
// window's part seen on the screen is compared, in captures of the root window, with its own
// rendering (test::ScreenCheck).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "apps/glimmark/GlimmarkProgram.h"
#include "apps/quorvane/Program.h"
#include "common/settings/ProfileSection.h"
#include "core/sonar/TransmitState.h"
#include "core/sonarif/SonarIF.h"
#include "display/frames/MiniFrame.h"
#include "display/window/DisplayWindowAssembly.h"
#include "engine/window/EngineMainWindow.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "mainframe/WindowCommandTable.h"
#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "targets/ui/CGlimmarkDlg.h"
#include "targets/ui/GlimmarkCommands.h"
#include "targets/ui/InformationWindows.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/PresenceScope.h"
#include "tests/engine/window/TickFixture.h"
#include "tests/support/FreePort.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/ScreenCheck.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "ui/ChildWindow.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"
#include "ui/WindowPlacement.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The judgement alone, on pictures made here: what the screen shows of a window against its
// rendering, over the part of it that is seen.
TEST(ScreenVerdict, BlackOnTheScreenWhereTheRenderingIsNotIsNotDrawn) {
    const QRect window(10, 20, 40, 30);
    QImage rendering(window.size(), QImage::Format_RGB32);
    rendering.fill(Qt::white);
    for (int x = 0; x < window.width(); x += 3) rendering.setPixel(x, 5, qRgb(0, 0, 0));  // a dotted line
    QImage blackRendering(window.size(), QImage::Format_RGB32);
    blackRendering.fill(Qt::black);
    auto screenWith = [&](const QImage& where, const QRect& black) {
        QImage s(200, 100, QImage::Format_RGB32);
        s.fill(qRgb(90, 90, 90));
        QPainter p(&s);
        p.drawImage(window.topLeft(), where);
        p.fillRect(black, Qt::black);
        return s;
    };
    const QRect left(window.left(), window.top(), 20, window.height());
    const struct {
        const char* name;
        QImage screen;
        QImage rendering;
        QRegion seen;
        bool seenAtAll;
        bool drawn;
    } cases[] = {
        {"shown as rendered", screenWith(rendering, {}), rendering, QRegion(window), true, true},
        {"black where it is seen", screenWith(rendering, window), rendering, QRegion(window), true, false},
        {"black on its seen left half", screenWith(rendering, left), rendering, QRegion(left), true, false},
        {"black on its covered half only", screenWith(rendering, left), rendering,
         QRegion(window).subtracted(QRegion(left)), true, true},
        {"a black window shown black", screenWith(blackRendering, window), blackRendering, QRegion(window), true, true},
        {"one pixel of it shown", screenWith(rendering, window.adjusted(1, 0, 0, 0)), rendering, QRegion(window), true, true},
        {"not seen at all", screenWith(rendering, window), rendering, QRegion(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScreenVerdict v = test::judgeWindow(c.screen, c.rendering, window.topLeft(), c.seen);
        EXPECT_EQ(v.seen, c.seenAtAll);
        EXPECT_EQ(v.drawn, c.drawn) << v.blackOnScreen << " of " << v.seenPixels << " black, " << v.notBlackRendered
                                    << " not black rendered";
    }
}

class WindowsOnTheScreen : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        if (!check.available()) GTEST_SKIP() << "not on an X display: run through under-window-manager";
    }

    void expectDrawn(QWidget& window, const std::string& name) {
        const testing::AssertionResult drawn = check.drawn(window, name);
        EXPECT_TRUE(drawn);
        if (drawn) expectPlacedClear(window, name);
    }

    // A window lies within the screen, and leaves the main window's status lines visible and
    // the readouts and transmitting waterfalls of the Quorvane under test too, unless no place
    // of its size on the screen is clear of them (then it covers as little as it can).
    void expectPlacedClear(const QWidget& window, const std::string& name) {
        if (window.windowType() == Qt::Popup || window.windowType() == Qt::ToolTip) return;
        const QScreen* screen = window.screen();
        ASSERT_NE(screen, nullptr) << name;
        const QRect available = screen->availableGeometry();
        // Where its placement puts it: a window placed before the window manager framed it is
        // placed once more when it is (drawn meanwhile). Without a window manager nothing
        // frames it. The placement waits for the frame at most its own time, begun before this
        // wait: as long again for the event loop to turn on a busy machine.
        if (check.windowManager()) {
            EXPECT_TRUE(waitProcessing([&] { return !ui::framePlacementPending(window); },
                                       2 * ui::kFramePlacementGiveUpMs))
                << name;
        }
        QRect f = window.frameGeometry();
        // Qt may go on reading a frame the window manager has drawn as none (margins read before
        // the frame came): such a window is judged with the frame every framed window gets, the
        // main window's.
        CMainFrame* frame = watchedProgram_ ? watchedProgram_->mainFrame() : nullptr;
        if (check.windowManager() && frame && &window != frame && f == window.geometry() &&
            !window.windowFlags().testFlag(Qt::FramelessWindowHint))
            f = window.geometry().marginsAdded(ui::frameMarginsOf(*frame));
        EXPECT_LE(f.width(), available.width()) << name << " " << text(f) << " is wider than the screen";
        EXPECT_LE(f.height(), available.height()) << name << " " << text(f) << " is taller than the screen";
        if (!frame || &window == frame) return;
        const Watched w = watched(*frame, &window);
        for (const auto& [part, r] : w.never)
            if (part.starts_with("status line")) {
                EXPECT_FALSE(f.intersects(r)) << name << " " << text(f) << " covers the main window's " << part << " "
                                              << text(r);
            }
        // The waterfall frames stand where the arrangement puts them, under the readouts.
        if (window.inherits("qv::MiniFrame")) return;
        // Glimmark is a program of its own: it knows where Quorvane's arrangement puts the main
        // window and the waterfalls, not where the operator left a readout. The readouts stay
        // above the other windows instead, as the window manager stacks them.
        const bool glimmark = std::string_view(window.metaObject()->className()).starts_with("qv::glimmark::");
        if (glimmark && check.windowManager()) expectReadoutsSeenWhole(*frame, name);
        // A window of Quorvane's own that has to lie over a readout stands above it: the readout
        // hides none of it.
        if (!glimmark && check.windowManager() && !window.inherits("qv::FloatingReadoutWindow")) {
            std::string hidden;
            const bool whole = waitProcessing(
                [&] {
                    check.sync();
                    const QRegion coveredPart = check.coveredPart(window);
                    hidden.clear();
                    for (const auto& [what, r] : w.rather)
                        if (what.starts_with("readout") && !coveredPart.intersected(r).isEmpty())
                            hidden += (hidden.empty() ? "" : ", ") + what + " " + text(r);
                    return hidden.empty();
                },
                5'000);
            EXPECT_TRUE(whole) << name << " " << text(f) << " lies under " << hidden;
        }
        std::string covered;
        for (const auto& [what, r] : w.rather)
            if (f.intersects(r) && !(glimmark && what.starts_with("readout")))
                covered += (covered.empty() ? "" : ", ") + what + " " + text(r);
        if (covered.empty()) return;
        if (const std::optional<QRect> free = freePlace(f.size(), w, available, *frame))
            ADD_FAILURE() << name << " " << text(f) << " covers " << covered << " though " << text(*free) << " is free";
    }

    // Every readout of the main window shown is seen whole: no window lies above it.
    void expectReadoutsSeenWhole(CMainFrame& frame, const std::string& name) {
        check.sync();
        for (const ReadoutSpec& readout : floatingReadouts()) {
            const QWidget* shown = frame.children().window(readout.row);
            if (!shown || !shown->isVisible()) continue;
            const QRegion covered = check.coveredPart(*shown);
            EXPECT_TRUE(covered.isEmpty()) << "with " << name << " shown, " << text(covered.boundingRect())
                                           << " of the readout \"" << shown->windowTitle().toStdString()
                                           << "\" is covered";
        }
    }

    static std::string text(const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left()) + "+" +
               std::to_string(r.top());
    }

    struct Watched {
        // The main window's title bar, menu bar, toolbars and status lines.
        std::vector<std::pair<std::string, QRect>> never;
        // Its readouts and transmitting waterfalls.
        std::vector<std::pair<std::string, QRect>> rather;
    };

    // What the main window shows that another window must leave visible, `except` left out.
    Watched watched(CMainFrame& frame, const QWidget* except) const {
        Watched w;
        const QRect outer = frame.frameGeometry();
        auto onScreen = [](const QWidget* part) { return QRect(part->mapToGlobal(QPoint(0, 0)), part->size()); };
        w.never.emplace_back("title bar", QRect(outer.left(), outer.top(), outer.width(), frame.geometry().top() - outer.top()));
        if (frame.menuBar()->isVisible()) w.never.emplace_back("menu bar", onScreen(frame.menuBar()));
        if (const QWidget* bars = frame.findChild<QWidget*>("toolbars"); bars && bars->isVisible() && bars->height() > 0)
            w.never.emplace_back("toolbars", onScreen(bars));
        int line = 0;
        for (const QWidget* bar : {static_cast<const QWidget*>(frame.statusBar()),
                                   static_cast<const QWidget*>(MainFrameProbe::statusBar2(frame))})
            if (bar && bar->isVisible()) w.never.emplace_back("status line " + std::to_string(++line), onScreen(bar));
        for (const ReadoutSpec& readout : floatingReadouts()) {
            const QWidget* shown = frame.children().window(readout.row);
            if (shown && shown != except && shown->isVisible())
                w.rather.emplace_back("readout \"" + shown->windowTitle().toStdString() + "\"", shown->frameGeometry());
        }
        if (DisplayWindowAssembly* displays = watchedProgram_->displays()) {
            const uint32_t pinging = watchedProgram_->sonar()->transmitState().pingFlags();
            const bool subBottom = watchedProgram_->sonar()->getSubsystemConfig(0).SonarOn != 0;
            const std::pair<FloatingFrameSlot, bool> waterfalls[] = {
                {FloatingFrameSlot::LowFrequency, (pinging & TransmitState::kLowFrequency) != 0},
                {FloatingFrameSlot::HighFrequency, (pinging & TransmitState::kHighFrequency) != 0},
                {FloatingFrameSlot::VeryHighFrequency, (pinging & TransmitState::kVeryHighFrequency) != 0},
                {FloatingFrameSlot::SubBottom, subBottom}};
            for (const auto& [slot, transmits] : waterfalls) {
                const QWidget* waterfall = displays->floatingFrame(slot);
                if (transmits && waterfall && waterfall != except && waterfall->isVisible() && !waterfall->isMinimized())
                    w.rather.emplace_back("transmitting waterfall \"" + waterfall->windowTitle().toStdString() + "\"",
                                          waterfall->frameGeometry());
            }
        }
        return w;
    }

    // A place of the size on the screen that meets nothing watched, nor the main window's
    // controls under its toolbars unless it fills the screen, looked for every few pixels.
    static std::optional<QRect> freePlace(QSize size, Watched w, const QRect& screen, const CMainFrame& frame) {
        if (!frame.isMaximized()) w.never.emplace_back("main window", frame.frameGeometry());
        constexpr int kStep = 8;
        for (int y = screen.top(); y + size.height() <= screen.bottom() + 1; y += kStep)
            for (int x = screen.left(); x + size.width() <= screen.right() + 1; x += kStep) {
                const QRect place(QPoint(x, y), size);
                auto meets = [&](const auto& list) {
                    return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.second.intersects(place); });
                };
                if (!meets(w.never) && !meets(w.rather)) return place;
            }
        return std::nullopt;
    }

    // Every window shown now.
    void expectShownWindowsDrawn(const std::string& program) {
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->isMinimized()) shown.emplace_back(top);
        for (const QPointer<QWidget>& top : shown)
            if (top && top->isVisible())
                expectDrawn(*top, program + " \"" + top->windowTitle().toStdString() + "\" (" + top->metaObject()->className() + ")");
    }

    // Each menu of the window's menu bar, opened as a click on it opens it.
    void expectMenusDrawn(QWidget& window, const std::string& program) {
        auto* bar = window.findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr) << program;
        int menus = 0;
        for (QAction* item : bar->actions()) {
            QMenu* menu = item->menu();
            if (!menu || !item->isVisible()) continue;
            ++menus;
            // Opened as a click on the menu bar opens it (a popup that lost the pointer to the
            // one closed just before is opened again).
            bool opened = false;
            for (int click = 0; click < 3 && !opened; ++click) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
                opened = waitProcessing([&] { return menu->isVisible(); }, 5'000);
            }
            ASSERT_TRUE(opened) << program << " menu " << item->text().toStdString();
            expectDrawn(*menu, program + " menu " + item->text().toStdString());
            QTest::keyClick(menu, Qt::Key_Escape);
            ASSERT_TRUE(waitProcessing([&] { return !menu->isVisible(); }));
            bar->setActiveAction(nullptr);
        }
        EXPECT_GT(menus, 0) << program;
    }

    // The tool tip of the first control in the window that has one, asked for as the mouse
    // resting on it asks.
    void expectToolTipDrawn(QWidget& window, const std::string& program) {
        QWidget* tipped = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->isVisible() && !w->toolTip().isEmpty()) {
                tipped = w;
                break;
            }
        ASSERT_NE(tipped, nullptr) << program << " has no control with a tool tip";
        const std::string name = program + " tool tip \"" + tipped->toolTip().toStdString() + "\"";
        testing::AssertionResult drawn = testing::AssertionFailure() << name << " never shown";
        // A tip goes when any window is activated or a key is pressed (a window manager's late
        // focus change after the menus): then it is asked for again.
        const QPoint at = tipped->rect().center();
        // The pointer rests on the control (the tip opens beside it, not under it).
        QCursor::setPos(tipped->mapToGlobal(at));
        waitProcessing([&] { return QCursor::pos() == tipped->mapToGlobal(at); });
        for (int ask = 0; ask < 5; ++ask) {
            QHelpEvent asked(QEvent::ToolTip, at, tipped->mapToGlobal(at));
            QApplication::sendEvent(tipped, &asked);
            QWidget* tip = nullptr;
            ASSERT_TRUE(waitProcessing([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->windowType() == Qt::ToolTip) tip = top;
                return tip != nullptr;
            })) << name;
            drawn = check.drawn(*tip, name);
            if (drawn || std::string(drawn.message()).find("closed while") == std::string::npos) break;
        }
        EXPECT_TRUE(drawn);
        QToolTip::hideText();
    }

    // The windows shown now that were not shown before.
    void expectNewWindowsDrawn(const std::set<const QWidget*>& before, const std::string& program) {
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->isMinimized() && !before.contains(top)) shown.emplace_back(top);
        EXPECT_FALSE(shown.empty()) << program << ": no window opened";
        for (const QPointer<QWidget>& top : shown)
            if (top && top->isVisible())
                expectDrawn(*top, program + " \"" + top->windowTitle().toStdString() + "\" (" + top->metaObject()->className() + ")");
    }

    static std::set<const QWidget*> shownWindows() {
        std::set<const QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) shown.insert(top);
        return shown;
    }

    // Every window command of the running type, opened, closed and opened again.
    void expectWindowCommandsDrawn(Program& program) {
        CMainFrame& frame = *program.mainFrame();
        const SystemType type = program.app().systemType.load();
        const std::string quorvane = "quorvane type " + std::to_string(systemTypeNumber(type));
        const WindowChoice choice{.systemType = type,
                                  .expandedSerialOptions = program.general().ExpandedSerialOptions.load() == 1};
        const std::vector<int> ids = frame.commands().idsWithActions();
        int windows = 0;
        for (const WindowCommand& c : windowCommands()) {
            if (!std::binary_search(ids.begin(), ids.end(), c.id)) continue;
            std::optional<ChildRow> row;
            int argument = 0;
            switch (c.rule) {
                case WindowCommandRule::Toggle:
                case WindowCommandRule::Readout:
                case WindowCommandRule::PulseCalibration: row = c.row(choice); break;
                case WindowCommandRule::ImageCapture:
                    row = ChildRow::ConfigImageCapture;
                    argument = c.argument;
                    break;
                default: break;
            }
            if (!row) continue;
            ++windows;
            // Open already (start-up reopened it): closed first, so the walk opens it. A readout
            // start-up showed has the size of one the operator opens (its text whole).
            std::optional<QSize> atStartUp;
            if (c.rule == WindowCommandRule::Readout && frame.children().isOpen(*row, argument))
                atStartUp = frame.children().window(*row, argument)->size();
            if (frame.children().isOpen(*row, argument)) {
                ASSERT_TRUE(frame.triggerCommand(c.id));
                ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(*row, argument); })) << c.id;
            }
            for (const char* opening : {"first", "second"}) {
                const std::string name =
                    quorvane + " command " + std::to_string(c.id) + " " + std::string(childRowSpec(*row).className) + ", " + opening + " opening";
                ASSERT_TRUE(frame.triggerCommand(c.id)) << name;
                ASSERT_TRUE(frame.children().isOpen(*row, argument)) << name;
                ui::ChildWindow* window = frame.children().window(*row, argument);
                ASSERT_NE(window, nullptr) << name;
                expectDrawn(*window, name + " \"" + window->windowTitle().toStdString() + "\"");
                if (atStartUp) {
                    EXPECT_GE(atStartUp->height(), window->height())
                        << name << ": shown at start-up " << atStartUp->height() << " high, its text cut";
                }
                ASSERT_TRUE(frame.triggerCommand(c.id)) << name;
                ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(*row, argument); })) << name;
            }
        }
        EXPECT_GT(windows, 0);
        // The window the diagnostic command shows and hides (it stays made).
        for (const WindowCommand& c : windowCommands()) {
            if (c.rule != WindowCommandRule::Plugged || !std::binary_search(ids.begin(), ids.end(), c.id)) continue;
            const ChildRow row = program.general().HalvernPort.load() != 0 ? ChildRow::DiagnosticInfoHalvern
                                                                             : ChildRow::DiagnosticInfoSonar;
            ASSERT_TRUE(frame.triggerCommand(c.id));
            ASSERT_NE(frame.children().window(row), nullptr);
            expectDrawn(*frame.children().window(row), quorvane + " diagnostic information");
            ASSERT_TRUE(frame.triggerCommand(c.id));
        }
    }

    // Glimmark in the test's folder, its dialogs run by the test and its link on the port.
    struct GlimmarkRun {
        GlimmarkRun(test::TempDir& folder, uint16_t topsidePort) : program(options(folder, topsidePort)) {}
        glimmark::GlimmarkOptions options(test::TempDir& folder, uint16_t topsidePort) {
            fs::create_directories(folder.path() / "targets");
            fs::create_directories(folder.path() / "cand");
            folder.write("target.ini", "[MAIN]\nTOPSIDE=127.0.0.1\nPort=" + std::to_string(topsidePort) + "\ntargetPath=" +
                                           folder.file("targets") + "\ncandidatePath=" + folder.file("cand") +
                                           "\ntargetLogName=" + folder.file("TargetLog") +
                                           "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
            return {.iniPath = folder.file("target.ini"), .fileChooser = &chooser, .modalRunner = &dialogs};
        }
        ui::ScriptedFileChooser chooser;
        ui::ScriptedModalRunner dialogs;
        glimmark::GlimmarkProgram program;
    };

    // Glimmark's window, its menus, its information windows and its dialogs (run modally: each
    // is looked at while it runs, then cancelled).
    void expectGlimmarkDrawn(GlimmarkRun& glimmark) {
        glimmark::CGlimmarkDlg& window = glimmark.program.window();
        expectDrawn(window, "glimmark");
        expectMenusDrawn(window, "glimmark");
        using Windows = glimmark::InformationWindows;
        for (auto [command, kind] : {std::pair{glimmark::CmdTargetInformation, Windows::TargetInformation},
                                     std::pair{glimmark::CmdMeasurements, Windows::Measurements},
                                     std::pair{glimmark::CmdNavigationOffsets, Windows::NavigationOffsets}}) {
            ASSERT_TRUE(window.triggerCommand(command)) << command;
            QWidget* information = glimmark.program.informationWindows().window(kind);
            ASSERT_NE(information, nullptr) << command;
            expectDrawn(*information, "glimmark \"" + information->windowTitle().toStdString() + "\"");
        }
        for (int command : {glimmark::CmdTargetSettings, glimmark::CmdAsciiLogging, glimmark::CmdNavigationOverrides,
                            glimmark::CmdAbout}) {
            int looked = 0;
            glimmark.dialogs.answer([&](QDialog& dialog) {
                ++looked;
                expectDrawn(dialog, "glimmark dialog \"" + dialog.windowTitle().toStdString() + "\"");
                return static_cast<int>(QDialog::Rejected);
            });
            ASSERT_TRUE(window.triggerCommand(command)) << command;
            EXPECT_EQ(looked, 1) << command;
        }
    }

    // Windows of one family opened together (the image capture windows of the channels, the
    // connection and the diagnostic information) each stand at a place of their own.
    void expectOpenedTogetherApart(Program& program) {
        CMainFrame& frame = *program.mainFrame();
        const WindowChoice choice{.systemType = program.app().systemType.load(),
                                  .expandedSerialOptions = program.general().ExpandedSerialOptions.load() == 1};
        const std::vector<int> ids = frame.commands().idsWithActions();
        std::vector<std::pair<int, QPointer<QWidget>>> opened;
        for (const WindowCommand& c : windowCommands()) {
            if (!std::binary_search(ids.begin(), ids.end(), c.id)) continue;
            std::optional<ChildRow> row;
            int argument = 0;
            if (c.rule == WindowCommandRule::ImageCapture) {
                row = ChildRow::ConfigImageCapture;
                argument = c.argument;
            } else if (c.id == cmd::kConnectionInformation) {
                row = c.row(choice);
            } else if (c.rule == WindowCommandRule::Plugged) {
                row = program.general().HalvernPort.load() != 0 ? ChildRow::DiagnosticInfoHalvern
                                                                : ChildRow::DiagnosticInfoSonar;
            }
            if (!row) continue;
            ASSERT_TRUE(frame.triggerCommand(c.id)) << c.id;
            ui::ChildWindow* window = frame.children().window(*row, argument);
            ASSERT_NE(window, nullptr) << c.id;
            expectDrawn(*window, "opened together: \"" + window->windowTitle().toStdString() + "\"");
            opened.emplace_back(c.id, window);
        }
        ASSERT_GE(opened.size(), 3u);
        for (size_t i = 0; i < opened.size(); ++i)
            for (size_t j = i + 1; j < opened.size(); ++j) {
                const QWidget* a = opened[i].second;
                const QWidget* b = opened[j].second;
                ASSERT_TRUE(a && b);
                EXPECT_NE(a->frameGeometry().topLeft(), b->frameGeometry().topLeft())
                    << a->windowTitle().toStdString() << " " << text(a->frameGeometry()) << " stacked on "
                    << b->windowTitle().toStdString() << " " << text(b->frameGeometry());
            }
        for (const auto& [id, window] : opened) ASSERT_TRUE(frame.triggerCommand(id)) << id;
    }

    // A dialog that grows by itself (a refusal word widens it) keeps the place it had under the
    // pointer, grown where there is room.
    void expectGrownInPlace(Program& program) {
        CMainFrame& frame = *program.mainFrame();
        const std::optional<ChildRow> row =
            windowRowFor(cmd::kDisplayConfiguration, WindowChoice{program.app().systemType.load(), false});
        ASSERT_TRUE(row.has_value());
        ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
        QWidget* window = frame.children().window(*row);
        ASSERT_NE(window, nullptr);
        expectDrawn(*window, "Configure Displays");
        const QRect before = window->frameGeometry();
        QCursor::setPos(before.center());
        window->resize(window->width() + 100, window->height());
        ASSERT_TRUE(waitProcessing([&] {
            return !ui::framePlacementPending(*window) && window->frameGeometry().width() > before.width();
        }));
        const QRect grown = window->frameGeometry();
        EXPECT_TRUE(grown.contains(before)) << "Configure Displays " << text(before) << " grown to " << text(grown)
                                            << ": moved from under the pointer";
        expectPlacedClear(*window, "Configure Displays grown");
        ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
    }

    void expectQuorvaneDrawn(Program& program) {
        watchedProgram_ = &program;
        const std::string name = "quorvane type " + std::to_string(systemTypeNumber(program.app().systemType.load()));
        // The windows start-up shows, once the program shows what the stand-in sends.
        expectShownWindowsDrawn(name);
        expectToolTipDrawn(*program.mainFrame(), name);
        expectMenusDrawn(*program.mainFrame(), name);
        expectWindowCommandsDrawn(program);
        expectOpenedTogetherApart(program);
        expectGrownInPlace(program);
    }

    test::ScreenCheck check;
    // The Quorvane whose windows the ones opened must leave visible; none: none runs.
    Program* watchedProgram_ = nullptr;
};

// The check sees the black it is for: a window over another of its program, both on a colormap
// of their own (as Qt makes a program's windows), is black in the capture xwd takes though the
// screen shows it; on the screen's default colormap it is seen.
TEST_F(WindowsOnTheScreen, AWindowTheCaptureReadsAsBlackIsFound) {
    QWidget below;
    below.setWindowTitle("below");
    below.setGeometry(100, 100, 600, 400);
    below.setStyleSheet("background: #c0c0ff");
    QWidget above;
    above.setWindowTitle("above");
    auto* layout = new QVBoxLayout(&above);
    layout->addWidget(new QLabel("A window drawn over another one"));
    above.setGeometry(200, 200, 300, 150);
    below.show();
    ASSERT_TRUE(check.drawn(below, "below"));
    above.show();

    const struct {
        const char* name;
        uint32_t colormap;
        bool drawn;
    } cases[] = {{"on the screen's colormap", check.defaultColormap(), true},
                 {"on a colormap of their own", check.newColormap(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check.setColormap(below, c.colormap);
        check.setColormap(above, c.colormap);
        const testing::AssertionResult seen = check.drawn(above, std::string("above, ") + c.name, c.drawn ? 30'000 : 3'000);
        EXPECT_EQ(static_cast<bool>(seen), c.drawn) << seen.message();
        if (!c.drawn) {
            EXPECT_NE(std::string(seen.message()).find("black in the capture by xwd -root"), std::string::npos) << seen.message();
        }
    }
}

// Type 75 against the sonar stand-in, with Glimmark beside it, started as Quorvane starts it
// once its target link listens.
TEST_F(WindowsOnTheScreen, EveryWindowOfType75AndGlimmarkIsDrawn) {
    test::PresenceScope scope("screen-drawing-" + std::to_string(::getpid()));
    // Glimmark runs here: Quorvane must not start another one.
    platform::PresenceHandle glimmarkName = platform::PresenceRegistry::hold(glimmark::kGlimmarkTitle);
    ASSERT_TRUE(glimmarkName.held());
    standin::SonarStandin sonar;
    sonar.changeModel([](standin::SonarModel& m) { m.setSonarType(42); });  // the type 75 sonar
    ASSERT_TRUE(sonar.start());
    fs::create_directories(tmp.path() / "rec");
    tmp.write("systemType.ncf", "75");
    tmp.write(std::string(systemTypeRow(SystemType{75}).lastUsedName).substr(1),
              test::sonarLinkSections(sonar) + "[General]\nTargetLogging=1\n[Storage]\nRecordDir=" +
                  (tmp.path() / "rec").string() + "\n" + test::topsidePortsAnyFree() +
                  // The altitude readout where the demo keeps it.
                  "[FloatingDataWindowPosition]\nfloatingAltitudeActive=1\nfloatingAltitudeRectLeft=60\n"
                  "floatingAltitudeRectTop=720\n");
    Program quorvane;
    quorvane.setShutdownWait([](int64_t) {});
    ASSERT_EQ(quorvane.start({}).result, startup::StartupResult::Run);
    ASSERT_TRUE(waitProcessing([&] { return quorvane.glimmarkLink().listeningPort() != 0; }));

    GlimmarkRun glimmark(tmp, quorvane.glimmarkLink().listeningPort());
    ASSERT_EQ(glimmark.program.start(), 0);
    ASSERT_TRUE(waitProcessing([&] { return glimmark.program.receive().connections() > 0; }));
    expectQuorvaneDrawn(quorvane);
    expectGlimmarkDrawn(glimmark);
    glimmark.program.shutdown();
    quorvane.exit(startup::ExitKind::DontSaveSettings);
}

// Glimmark alone (its link waits for a Quorvane): its windows on the screen's colormap are its
// own doing.
TEST_F(WindowsOnTheScreen, EveryWindowOfGlimmarkIsDrawn) {
    test::PresenceScope scope("screen-drawing-" + std::to_string(::getpid()));
    // Quorvane's topside port, where nothing answers for the whole test.
    const test::RefusingLoopbackPort noTopside;
    GlimmarkRun glimmark(tmp, noTopside.port());
    ASSERT_EQ(glimmark.program.start(), 0);
    expectGlimmarkDrawn(glimmark);
    glimmark.program.shutdown();
}

// Type 41 against the sonar stand-in, its three bathymetry displays reopened by start-up as
// in the demo, with the engine's results on them.
TEST_F(WindowsOnTheScreen, EveryWindowOfType41IsDrawn) {
    test::BathyProgramRig rig("localProcessor=0\n", nullptr, test::BathyProgramRig::standinOptions(),
                              test::BathyProgramRig::kSystemType,
                              "[InterferometryPosition]\nvisible=1\n[BinningPosition]\nvisible=1\n"
                              "[SeafloorPosition]\nvisible=1\n");
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    for (uint32_t ping = 1; ping <= 20; ++ping) ASSERT_TRUE(test::postEngineResultPair(program, ping));
    expectQuorvaneDrawn(program);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Sondrel's window, its menus and the windows of its "View" and "Control" menus.
TEST_F(WindowsOnTheScreen, EveryWindowOfSondrelIsDrawn) {
    engine::EngineRecords records;
    engine::test::KeptStatus output;
    engine::SituationState situation{output};
    engine::StatusTick tick{records, situation, output};
    engine::SocketStates sockets;
    settings::Profile profile{"Pelworth_Bathymetric_Processing"};
    profile.setConfigFolder(tmp.path().string());
    records.statistics[0].processedPings = 42;
    engine::EngineMainWindow window(tick, engine::EngineView{sockets, records, situation}, profile);
    window.show();
    expectDrawn(window, "sondrel");
    expectMenusDrawn(window, "sondrel");
    using W = engine::EngineMainWindow;
    for (int command : {W::kConnectionStatus, W::kAuxiliarySensors, W::kProcessingParameters, W::kProcessingDetails,
                        W::kProcessingControl}) {
        const std::set<const QWidget*> before = shownWindows();
        window.trigger(command);
        expectNewWindowsDrawn(before, "sondrel after command " + std::to_string(command));
        window.trigger(command);
    }
}

}  // namespace
}  // namespace qv
