// What a new operator sees of the running program's windows at their first sizes (system type
// 75, links off): every control page fits the default main window's width (scrolling down where
// it is taller), the status lines keep their readings readable, the floating frames leave the
// status panes visible with every title bar on the screen, and no two labels of a sub-bottom
// frame print over each other.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <optional>

#include "apps/quorvane/Program.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "display/views/CReflectionView.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/ToolbarIcons.h"
#include "tests/apps/quorvane/GantorProgramTest.h"
#include "tests/support/MainFrameProbe.h"
#include "core/config/WindowLayout.h"
#include "ui/TextLabels.h"
#include "ui/WindowPlacement.h"

namespace qv {
namespace {

class OperatorLayoutProgramTest : public test::GantorProgramTest {
protected:
    Program& started() { return startProgram(); }
};

// The far corner (lowest bottom, rightmost right edge) of a page's shown controls, in the
// displays window.
QPoint farCorner(QWidget* page, QWidget* window) {
    QPoint corner;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(page) || child->findChildren<QWidget*>().size() > 0) continue;
        const QPoint p = child->mapTo(window, QPoint(child->width(), child->height()));
        corner = QPoint(std::max(corner.x(), p.x()), std::max(corner.y(), p.y()));
    }
    return corner;
}

// At the default main window (1100 x 300) every control page fits the window's width, and every
// tab is in sight (the frequency pages' grid units, the Disk page's Browse buttons, the Status
// page's "Pressure" and the last tabs sat past the right edge until scrolled sideways); where
// the sheet is taller than the room the window leaves it, it scrolls down, to the Disk page's
// Record rows.
TEST_F(OperatorLayoutProgramTest, EveryPageFitsTheWidthOrScrollsDownAtTheDefaultMainWindow) {
    Program& program = started();
    ASSERT_NE(program.mainFrame(), nullptr);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_EQ(frame.frameGeometry().size(), QSize(1100, 300));
    DisplayWindow* window = program.displays()->window();
    QTabWidget* sheet = window->controlSheet();
    QScrollBar* down = window->controlSheetHolder()->verticalScrollBar();
    QScrollBar* across = window->controlSheetHolder()->horizontalScrollBar();
    ASSERT_GT(sheet->count(), 5);
    const int room = window->controlSheetHolder()->viewport()->width();
    EXPECT_EQ(across->maximum(), 0) << "the sheet scrolls sideways";
    EXPECT_LE(sheet->tabBar()->sizeHint().width(), room) << "the last tabs wait behind the tab bar's arrows";
    for (int i = 0; i < sheet->count(); ++i) {
        sheet->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = sheet->widget(i);
        const std::string name = sheet->tabText(i).toStdString();
        EXPECT_GE(page->height(), page->minimumSizeHint().height()) << name << ": no rows squeezed out";
        down->setValue(down->maximum());
        across->setValue(across->maximum());
        QApplication::processEvents();
        const QPoint corner = farCorner(page, window);
        EXPECT_LE(corner.y(), window->height()) << name << ": its last row is reachable";
        EXPECT_LE(corner.x(), room) << name << ": its last column is in sight";
        EXPECT_LE(page->minimumSizeHint().width(), room) << name;
        down->setValue(0);
        across->setValue(0);
    }
}

// The status lines at the default main window keep every reading the layout puts there: a line
// wider than its pane closes up its blanks, then takes a smaller font, before anything is cut,
// so the altitude, depth and sound speed at its end stay on the screen.
TEST_F(OperatorLayoutProgramTest, TheStatusLinesKeepTheirReadingsAtTheDefaultMainWindow) {
    Program& program = started();
    ASSERT_NE(program.mainFrame(), nullptr);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_EQ(frame.frameGeometry().size(), QSize(1100, 300));
    CColorStatusBar* second = MainFrameProbe::statusBar2(frame);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return second->paneText(0).contains("SV:"); }));
    auto fits = [](CColorStatusBar& bar, int pane) {
        const CColorStatusBar::Shown shown = bar.shown(pane);
        return QFontMetrics(shown.font).horizontalAdvance(shown.text) <= bar.paneRect(pane).width();
    };
    // Real positions and readings are wider than the "NA" of a start without navigation.
    const QString line = second->paneText(0)
                             .replace("Lat NA, Lon NA", "Lat 50 12.34567 N, Lon 001 23.45678 W")
                             .replace("Altitude: NA", "Altitude:   12.5")
                             .replace("Depth: NA", "Depth:   104.3");
    second->setPaneText(0, line, false);
    const QString shown = second->shown(0).text;
    EXPECT_TRUE(fits(*second, 0)) << shown.toStdString();
    for (const char* reading : {"Lat 50 12.34567 N", "Heading:", "Altitude: 12.5", "Depth: 104.3", "SV:"})
        EXPECT_TRUE(shown.contains(reading)) << reading << " in " << shown.toStdString();
    for (CColorStatusBar* bar : {frame.statusBar(), second})
        for (int pane = 0; pane < bar->paneCount(); ++pane) EXPECT_TRUE(fits(*bar, pane)) << bar->paneText(pane).toStdString();
}

// The default rectangles of type 75 on the demo's 1680 x 1050 screen, placed as frames with a
// window manager's title bar and borders: the main frame's bottom rows (its status bars) are
// not under a waterfall frame, and every title bar lies on the screen.
TEST(FramePlacement, TheDefaultRectanglesKeepTheStatusBarsAndTitleBarsVisible) {
    const QMargins frame(4, 24, 4, 4);  // what a window manager adds around the client
    const QRect screen(0, 0, 1680, 1050);
    config::LayoutInputs inputs;
    inputs.waterfallArrangement = 1;
    inputs.screenWidth = screen.width();
    inputs.screenHeight = screen.height();
    const settings::WindowPlacementRecord main = config::defaultMainFramePlacement(inputs);
    auto rectOf = [](int32_t l, int32_t t, int32_t r, int32_t b) { return QRect(l, t, r - l, b - t); };
    const QRect mainClient = ui::clientRectOnScreen(rectOf(main.left, main.top, main.right, main.bottom), frame, screen);
    EXPECT_EQ(mainClient.marginsAdded(frame), QRect(0, 0, 1100, 300)) << "the record is the frame";
    const QRect statusRows(mainClient.left(), mainClient.bottom() - 44, mainClient.width(), 45);
    for (config::FloatingFrame f : {config::FloatingFrame::MT, config::FloatingFrame::L, config::FloatingFrame::H,
                                    config::FloatingFrame::VH, config::FloatingFrame::SB0}) {
        const config::LayoutRect r = config::defaultFloatingRect(f, inputs);
        const QRect client = ui::clientRectOnScreen(rectOf(r.left, r.top, r.right, r.bottom), frame, screen);
        const QRect framed = client.marginsAdded(frame);
        EXPECT_GE(framed.top(), screen.top()) << static_cast<int>(f) << ": its title bar on the screen";
        EXPECT_FALSE(framed.intersects(statusRows)) << static_cast<int>(f) << " covers the main frame's status bars";
    }
    // A saved rectangle above or beside the screen comes back onto it by its title bar.
    struct Case {
        QRect frame;
        QPoint topLeft;  // of the frame, after placing
    };
    for (const Case& c : {Case{QRect(100, -30, 400, 300), QPoint(100, 0)}, Case{QRect(1650, 200, 400, 300), QPoint(1580, 200)},
                          Case{QRect(-500, 1040, 400, 300), QPoint(-300, 1026)}}) {
        const QRect placed = ui::clientRectOnScreen(c.frame, frame, screen).marginsAdded(frame);
        EXPECT_EQ(placed.topLeft(), c.topLeft) << c.frame.x() << "," << c.frame.y();
        EXPECT_EQ(placed.size(), c.frame.size());
    }
}

// In the running program (the offscreen platform frames every window with a margin of its own)
// the main frame and the floating frames, placed by their rectangles, do not overlap, and a saved
// placement comes back as the same frame rectangle.
TEST_F(OperatorLayoutProgramTest, TheFloatingFramesLeaveTheMainFramesStatusBarsVisible) {
    Program& program = started();
    ASSERT_NE(program.mainFrame(), nullptr);
    CMainFrame& frame = *program.mainFrame();
    QApplication::processEvents();
    ASSERT_NE(frame.frameGeometry(), frame.geometry()) << "the platform frames its windows";
    const QRect mainFrame = frame.frameGeometry();
    EXPECT_EQ(mainFrame, QRect(0, 0, 1100, 300)) << "the default rectangle is the frame's";
    const QRect statusBar = QRect(frame.statusBar()->mapToGlobal(QPoint(0, 0)), frame.statusBar()->size());
    int floating = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &frame || !top->isVisible() || !top->inherits("qv::MiniFrame")) continue;
        ++floating;
        const QRect f = top->frameGeometry();
        EXPECT_GE(f.top(), top->screen()->availableGeometry().top()) << top->windowTitle().toStdString();
        EXPECT_FALSE(f.intersects(statusBar)) << top->windowTitle().toStdString() << " over the status panes";
    }
    EXPECT_GE(floating, 3);
    const settings::WindowPlacementRecord saved = ui::framePlacementOf(frame);
    EXPECT_EQ(QRect(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top), mainFrame);
}

double luminance(QRgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The sharpest edge inside an area: the largest contrast ratio of two neighbouring pixels.
double sharpestEdge(const QImage& image, const QRect& area) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            for (const QPoint& next : {QPoint(x + 1, y), QPoint(x, y + 1)}) {
                if (!area.contains(next)) continue;
                const double a = luminance(image.pixel(x, y)), b = luminance(image.pixel(next));
                best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
    return best;
}

// Every button of the shown toolbars reads on its band (the glyph stands out from what is right
// behind it by at least 3:1), and the frequency buttons' on and off images do so too, and differ.
TEST_F(OperatorLayoutProgramTest, ToolbarButtonsReadOnTheirBandsInBothStates) {
    Program& program = started();
    ASSERT_NE(program.mainFrame(), nullptr);
    CMainFrame& frame = *program.mainFrame();
    int checked = 0;
    for (int i = 0; i < 5; ++i) {
        CToolBarNew* bar = frame.toolBar(i);
        if (!bar || !bar->isVisible()) continue;
        const QImage shown = bar->grab().toImage();
        for (QAction* action : bar->actions()) {
            QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisible() || action->icon().isNull()) continue;
            QRect icon(0, 0, 16, 15);
            icon.moveCenter(button->geometry().center());
            const QRect inner = icon.adjusted(3, 3, -3, -3);
            EXPECT_GE(sharpestEdge(shown, inner), 3.0) << action->text().toStdString() << " at x " << icon.x();
            ++checked;
        }
    }
    EXPECT_GT(checked, 8);
    // The frequency buttons in both states, over each band of the type.
    for (int slot = 0; slot < 4; ++slot) {
        const QImage on = frequencyIcon(slot, true).pixmap(16, 15).toImage();
        const QImage off = frequencyIcon(slot, false).pixmap(16, 15).toImage();
        EXPECT_NE(on, off) << slot;
        for (QRgb band : {0xFF2020FFu, 0xFFE0EB19u, 0xFFA020A0u, 0xFF209020u}) {
            for (const QImage* state : {&on, &off}) {
                QImage over(16, 15, QImage::Format_RGB32);
                over.fill(band);
                QPainter(&over).drawImage(0, 0, *state);
                EXPECT_GE(sharpestEdge(over, QRect(3, 3, 10, 9)), 3.0) << "slot " << slot << (state == &on ? " on" : " off");
            }
        }
    }
}

}  // namespace
}  // namespace qv
