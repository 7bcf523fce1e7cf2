// Where Glimmark opens beside a running Quorvane on the screen the test program was given (the
// demo's 1680 x 1050, or a narrow 1024 x 768), both programs in one process on the offscreen
// platform with its own window-manager margin: without a stored placement Glimmark's frame lies
// on the screen and leaves Quorvane's title bar, menu bar, toolbars and status lines visible, at
// Quorvane's default placement (and its transmitting waterfalls, also after marks) and beside
// its maximised main window; its docked information windows lie on the screen and cover
// neither each other nor those parts; a stored placement is kept, or brought back onto the
// screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <optional>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/settings/ProfileSection.h"
#include "display/frames/MiniFrame.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "targets/ui/InformationWindows.h"
#include "targets/views/TargetViewsPanel.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/GantorProgramTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/targets/support/GlimmarkRig.h"
#include "ui/WindowPlacement.h"

namespace qv {
namespace {

using glimmark::InformationWindow;
using glimmark::InformationWindows;
using test::GlimmarkRig;

// A window the window manager has framed, and which waits for no second placement.
bool settled(const QWidget& w) {
    return w.isVisible() && w.frameGeometry() != w.geometry() && !ui::framePlacementPending(w);
}

// Starts Glimmark without a stored placement, as the program starts (no size given by the
// test), and waits until it and its first two information windows are shown and framed.
void startGlimmark(GlimmarkRig& rig) {
    ASSERT_EQ(rig.program->start(), 0);
    InformationWindows& windows = rig.program->informationWindows();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        const InformationWindow* ti = windows.window(InformationWindows::TargetInformation);
        const InformationWindow* m = windows.window(InformationWindows::Measurements);
        return settled(rig.window()) && ti && m && settled(*ti) && settled(*m);
    }));
}

std::string titleOf(const QWidget* w) { return w->windowTitle().toStdString(); }

// Glimmark's frame and its open information windows: on the screen, clear of every part of
// Quorvane's main window given, the information windows clear of each other, every row of
// Target Information whole on the screen and uncovered.
void expectBesideQuorvane(GlimmarkRig& rig, const std::vector<QRect>& quorvaneParts) {
    const QRect screen = rig.window().screen()->availableGeometry();
    InformationWindows& windows = rig.program->informationWindows();
    std::vector<const QWidget*> shown{&rig.window()};
    for (auto kind : {InformationWindows::TargetInformation, InformationWindows::Measurements})
        shown.push_back(windows.window(kind));
    for (size_t i = 0; i < shown.size(); ++i) {
        const QRect f = shown[i]->frameGeometry();
        EXPECT_TRUE(screen.contains(f)) << titleOf(shown[i]) << " off the screen";
        for (const QRect& part : quorvaneParts) EXPECT_FALSE(f.intersects(part)) << titleOf(shown[i]) << " covers Quorvane";
        for (size_t j = i + 1; i > 0 && j < shown.size(); ++j)
            EXPECT_FALSE(f.intersects(shown[j]->frameGeometry())) << titleOf(shown[i]) << " over " << titleOf(shown[j]);
    }
    const InformationWindow* ti = windows.window(InformationWindows::TargetInformation);
    const InformationWindow* m = windows.window(InformationWindows::Measurements);
    const auto labels = ti->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 20);
    for (const QLabel* label : labels) {
        const QRect row(label->mapToGlobal(QPoint(0, 0)), label->size());
        EXPECT_TRUE(screen.contains(row)) << label->text().toStdString();
        EXPECT_FALSE(row.intersects(m->frameGeometry())) << label->text().toStdString() << " under Measurements";
    }
    EXPECT_TRUE(windows.isDocked(InformationWindows::TargetInformation));
    EXPECT_TRUE(windows.isDocked(InformationWindows::Measurements));
}

class GlimmarkPlacement : public test::GantorProgramTest {
protected:
    // Quorvane (system type 75) at its default placement.
    CMainFrame& startQuorvane() {
        CMainFrame* frame = startProgram().mainFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(waitProcessing([&] { return frame && settled(*frame); }));
        return *frame;
    }
};

// Glimmark's frame and its docked information windows meet none of Quorvane's waterfalls that
// transmit: on type 75 the low and high frequencies and the sub-bottom (the very high frequency
// keeps off while those two transmit), where the operator marks the targets Glimmark shows. On
// the narrow screen the part Quorvane uses least is a quarter shorter than the information
// windows, which hang below Glimmark: there Glimmark's own frame keeps clear.
void expectClearOfTransmittingWaterfalls(GlimmarkRig& rig, Program& quorvane) {
    DisplayWindowAssembly* displays = quorvane.displays();
    ASSERT_NE(displays, nullptr);
    InformationWindows& windows = rig.program->informationWindows();
    std::vector<const QWidget*> glimmark{&rig.window()};
    if (rig.window().screen()->availableGeometry().height() >= 1000)
        for (auto kind : {InformationWindows::TargetInformation, InformationWindows::Measurements})
            glimmark.push_back(windows.window(kind));
    for (const FloatingFrameSlot slot :
         {FloatingFrameSlot::LowFrequency, FloatingFrameSlot::HighFrequency, FloatingFrameSlot::SubBottom}) {
        const MiniFrame* waterfall = displays->floatingFrame(slot);
        ASSERT_NE(waterfall, nullptr);
        ASSERT_TRUE(waterfall->isVisible());
        for (const QWidget* w : glimmark)
            EXPECT_FALSE(w->frameGeometry().intersects(waterfall->frameGeometry()))
                << titleOf(w) << " over the " << titleOf(waterfall) << " waterfall";
    }
}

// Beside Quorvane at its default placement: Glimmark shows the target views on the part of the
// screen Quorvane uses least, under the band where Quorvane keeps its menus, toolbars and
// status lines (it used to open over them at the top left) and clear of the waterfalls that
// transmit (it used to cover the low and high frequencies, and came to the front over them at
// every mark). Targets arriving bring it to the front where it stands.
TEST_F(GlimmarkPlacement, FirstPlacementLeavesQuorvanesMenusToolbarsStatusLinesAndTransmittingWaterfallsVisible) {
    CMainFrame& frame = startQuorvane();
    GlimmarkRig rig;
    startGlimmark(rig);
    const std::vector<QRect> parts = MainFrameProbe::placement(frame).framePartsOnScreen();
    ASSERT_GE(parts.size(), 4u) << "a title bar, a menu bar, a toolbar and a status line";
    expectBesideQuorvane(rig, parts);
    expectClearOfTransmittingWaterfalls(rig, program());

    const QRect screen = rig.window().screen()->availableGeometry();
    if (screen.height() >= 1000) {
        const auto& layout = dynamic_cast<glimmark::TargetViewsPanel&>(rig.window().viewPanel()).views().layout();
        EXPECT_GE(layout.mainView.width(), 400);
        EXPECT_GE(layout.mainView.height(), 300);
    }

    const QRect placed = rig.window().frameGeometry();
    for (int mark = 0; mark < 2; ++mark) {
        ASSERT_TRUE(rig.arrive());
        QApplication::processEvents();
        EXPECT_EQ(rig.window().frameGeometry(), placed) << "mark " << mark;
    }
    expectBesideQuorvane(rig, MainFrameProbe::placement(frame).framePartsOnScreen());
    expectClearOfTransmittingWaterfalls(rig, program());
}

// Beside a maximised main window (system type 41): its status lines at the screen's bottom
// stay visible too.
TEST(GlimmarkBesideMaximisedQuorvane, FirstPlacementLeavesItsStatusLinesVisible) {
    test::BathyProgramRig quorvane;
    Program& program = quorvane.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return frame->isMaximized() && settled(*frame);
    }));
    GlimmarkRig rig;
    startGlimmark(rig);
    expectBesideQuorvane(rig, MainFrameProbe::placement(*frame).framePartsOnScreen());
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A stored placement on the screen is kept as it was; one left off the screen (another
// screen's) comes back onto it whole.
TEST(GlimmarkStoredPlacement, IsKeptOrBroughtBackOntoTheScreen) {
    const struct {
        QRect stored;
        bool kept;
    } cases[] = {{QRect(40, 60, 700, 500), true}, {QRect(-3000, 5000, 700, 500), false}};
    for (const auto& c : cases) {
        GlimmarkRig rig;
        settings::ProfileSection position("MainPosition", rig.tmp.file("target.ini"));
        position.writeInt("left", c.stored.left());
        position.writeInt("top", c.stored.top());
        position.writeInt("right", c.stored.left() + c.stored.width());
        position.writeInt("bottom", c.stored.top() + c.stored.height());
        ASSERT_EQ(rig.program->start(), 0);
        const QRect screen = rig.window().screen()->availableGeometry();
        if (c.kept) {
            EXPECT_EQ(rig.window().geometry(), c.stored);
        } else {
            EXPECT_EQ(rig.window().size(), c.stored.size());
            EXPECT_TRUE(screen.contains(rig.window().geometry()));
        }
    }
}

}  // namespace
}  // namespace qv
