// The control bar of the running program at the main window's first size, every page shown in
// turn: where the screen holds the whole default main window, every control of the page is in
// sight without scrolling; on a narrower screen each control can be scrolled into sight. In both
// the page's tab stays in sight, also in a main window made smaller than its first size. Run on
// the offscreen platform at the demo's screen and at 1024 x 768, and under a window manager.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "core/app/SystemTypeTable.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"
#include "ui/StepArrows.h"

namespace qv {
namespace {

// The width of the main window at its first placement on a screen that holds it.
constexpr int kDefaultMainWidth = 1100;

QRect globalRect(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// What of a rectangle (global) the widget's parents, its window and the screen leave in sight.
QRect inSight(const QWidget* w, QRect r) {
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        r &= globalRect(a);
        if (a->isWindow()) break;
    }
    return r & w->screen()->geometry();
}

bool wholeInSight(const QWidget* w) {
    return inSight(w, globalRect(w)) == globalRect(w);
}

// A control the operator works: buttons, boxes, lists, sliders, arrows. The scroll bars of a
// list or text box are part of that control.
bool takesInput(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           dynamic_cast<const ui::StepArrows*>(w) != nullptr;
}

std::string describe(const QWidget* w) {
    std::ostringstream s;
    s << w->metaObject()->className() << " \"" << w->objectName().toStdString() << "\"";
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        s << " \"" << b->text().toStdString() << "\"";
    const QRect r = globalRect(w);
    const QRect seen = inSight(w, r);
    s << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ", in sight "
      << seen.width() << "x" << seen.height();
    return s.str();
}

// Every scroll area between the widget and its window scrolls to show it whole, the innermost
// first (a box's own wish shows only its text cursor).
void scrollTo(QWidget* w) {
    for (QWidget* a = w->parentWidget(); a && !a->isWindow(); a = a->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(a);
        if (!area || !area->widget()) continue;
        const QPoint centre = w->mapTo(area->widget(), w->rect().center());
        area->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
    }
}

void scrollHome(QWidget* window) {
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
}

class ControlBarRoom : public test::InFolderTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        const int type = GetParam();
        std::filesystem::create_directories(tmp.path() / "rec");
        tmp.write("systemType.ncf", std::to_string(type));
        // Links off: the pages are what the program builds before any sonar answers.
        tmp.write(std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1),
                  "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() +
                      "[Bathymetric]\nlocalProcessor=0\n[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\n");
    }
    void TearDown() override {
        if (program_.mainFrame()) program_.exit(startup::ExitKind::DontSaveSettings);
        InFolderTest::TearDown();
    }

    // The program started, its main window shown where its placement puts it (a window
    // manager frames it a moment later).
    Program& started() {
        program_.setShutdownWait([](int64_t) {});
        EXPECT_EQ(program_.start({}).result, startup::StartupResult::Run);
        CMainFrame* frame = program_.mainFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(frame && waitProcessing([&] {
            return frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed();
        }));
        return program_;
    }

    std::string where(const QWidget& frame) const {
        const QRect screen = frame.screen()->geometry();
        return "type " + std::to_string(GetParam()) + " on " + std::to_string(screen.width()) + "x" +
               std::to_string(screen.height()) + ", main window " + std::to_string(frame.frameGeometry().width()) +
               "x" + std::to_string(frame.frameGeometry().height());
    }

    enum class Rule {
        WithoutScrolling,  // every control in sight as the page opens
        ScrolledTo,        // every control in sight once scrolled to
    };

    // Every page of the bar shown in turn: its controls in sight by the rule, and its tab.
    void expectEveryPageInSight(Program& program, Rule rule) {
        ASSERT_NE(program.mainFrame(), nullptr);
        DisplayWindow* window = program.displays()->window();
        QTabWidget* sheet = window->controlSheet();
        ASSERT_GT(sheet->count(), 0);
        for (int i = 0; i < sheet->count(); ++i) {
            sheet->setCurrentIndex(i);
            scrollHome(window);
            QWidget* page = sheet->widget(i);
            const std::string name = where(*program.mainFrame()) + ", page \"" + sheet->tabText(i).toStdString() + "\"";
            auto tabInSight = [&] {
                QTabBar* bar = sheet->tabBar();
                const QRect tab(bar->mapToGlobal(bar->tabRect(i).topLeft()), bar->tabRect(i).size());
                return inSight(bar, tab) == tab;
            };
            // What is out of sight, each control scrolled to first where the rule says so.
            size_t controls = 0;
            auto outOfSight = [&] {
                std::vector<std::string> hidden;
                if (!tabInSight()) hidden.push_back("its tab");
                controls = 0;
                for (QWidget* control : page->findChildren<QWidget*>()) {
                    if (!control->isVisible() || !takesInput(control)) continue;
                    ++controls;
                    if (rule == Rule::ScrolledTo) {
                        scrollTo(control);
                        if (!tabInSight()) hidden.push_back("its tab, scrolled to " + describe(control));
                    }
                    if (!wholeInSight(control)) hidden.push_back(describe(control));
                }
                return hidden;
            };
            // A page shown lays itself out at the next turns of the event loop (and again once
            // its lists are filled): it is judged when it shows everything, or when that took
            // too long.
            std::vector<std::string> hidden;
            waitProcessing([&] { return (hidden = outOfSight()).empty(); }, 3'000);
            std::string list;
            for (const std::string& h : hidden) list += "\n  " + h;
            EXPECT_TRUE(hidden.empty()) << name << ": " << hidden.size() << " out of sight of " << controls
                                        << (rule == Rule::WithoutScrolling ? " controls" : " controls, each scrolled to")
                                        << list;
        }
    }

private:
    Program program_;
};

TEST_P(ControlBarRoom, EveryControlOfEveryPageIsInSightWithTheTabs) {
    Program& program = started();
    CMainFrame& frame = *program.mainFrame();
    const QRect screen = frame.screen()->geometry();
    const bool wholeWindow = screen.width() >= kDefaultMainWidth;
    if (wholeWindow && frame.frameGeometry().width() < kDefaultMainWidth)
        ADD_FAILURE() << where(frame) << ": narrower than the default main window";
    expectEveryPageInSight(program, wholeWindow ? Rule::WithoutScrolling : Rule::ScrolledTo);
}

// A main window made smaller than its first size leaves the bar less room than its pages
// need: each control is scrolled to with the page's tab still in sight above it.
TEST_P(ControlBarRoom, AMainWindowMadeSmallerScrollsThePagesUnderTheTabs) {
    Program& program = started();
    CMainFrame& frame = *program.mainFrame();
    DisplayWindow* window = program.displays()->window();
    frame.showNormal();
    const QSize smaller(760, 240);
    // Asked again until it holds: a window manager framing the window as it opens places it
    // by its first rectangle once more.
    ASSERT_TRUE(waitProcessing([&] {
        if (frame.size() != smaller) frame.resize(smaller);
        return frame.size() == smaller;
    })) << where(frame);
    int tallest = 0;
    for (int i = 0; i < window->controlSheet()->count(); ++i)
        tallest = std::max(tallest, window->controlSheet()->widget(i)->sizeHint().height());
    ASSERT_LT(window->height(), tallest) << where(frame) << ": the room suffices, nothing would scroll";
    expectEveryPageInSight(program, Rule::ScrolledTo);
}

// The demo's type (floating waterfalls, the main window at its default size), a bathymetric
// type and a two-frequency multi-pulse type (the pane frame under the main window's bars).
INSTANTIATE_TEST_SUITE_P(Types, ControlBarRoom, testing::Values(75, 41, 22),
                         [](const testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
