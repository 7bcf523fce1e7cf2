// The main frame offscreen: what it is made of per system type (menus, toolbars, value boxes,
// status bars), its sizing, the colour status bar and the toolbar bands as drawn, and the
// toolbar arrangements by transmit state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <sstream>

#include "display/window/DisplayWindowCore.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuTable.h"
#include "platform/Clock.h"
#include "tests/mainframe/FrameFixture.h"
#include "tests/support/Wait.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using test::FrameTest;

// A number that admission turns into another type is left out, so a loop over the result can take
// its expectations from the same type number it hands to make().
std::vector<int> admittedTypes() {
    std::vector<int> types;
    for (int t = 0; t < kSystemTypeCount; ++t)
        if (admitSystemType(SystemType{t}).admitted && admitSystemType(SystemType{t}).systemType == SystemType{t}) types.push_back(t);
    return types;
}

// Actions without data are skipped: toInt() on a null variant gives 0, which would put false zeros
// into the list. Order is kept, so comparing with the overload below also checks the sequence of
// the buttons.
std::vector<int> buttonsOf(const CToolBarNew& bar) {
    std::vector<int> ids;
    for (QAction* a : bar.actions())
        if (!a->data().isNull()) ids.push_back(a->data().toInt());
    return ids;
}

std::vector<int> buttonsOf(int resource) {
    std::vector<int> ids;
    for (const ToolbarItem& i : toolbarItems(resource))
        if (i.kind == ToolbarItem::Button) ids.push_back(i.id);
    return ids;
}

// grab() renders the widget into a pixmap, so bars that are not on screen can be sampled too. At a
// device pixel ratio of 1, x and y are widget coordinates.
QRgb pixel(QWidget& w, int x, int y) {
    return w.grab().toImage().pixel(x, y);
}

// One status bar on the survey edition, two on the others, with the type's panes; the menus
// as the frame resource's table has them.
TEST_F(FrameTest, EveryAdmittedTypeGetsItsBarsPanesAndMenus) {
    for (int type : admittedTypes()) {
        SCOPED_TRACE(type);
        CMainFrame& f = make(type);
        ASSERT_TRUE(loaded);
        ASSERT_NE(f.statusBar(), nullptr);
        const bool survey = frameTraits(SystemType{type}).toolbars == ToolbarSet::Survey;
        EXPECT_EQ(MainFrameProbe::statusBar2(f) == nullptr, survey);
        // The survey edition has no second bar, so the pointer is null there and must not be
        // followed.
        if (!survey) { EXPECT_EQ(MainFrameProbe::statusBar2(f)->paneCount(), 1); }
        const auto panes = statusIndicators(frameTraits(SystemType{type}).statusPanes, hasBathymetry(SystemType{type}));
        // Asserted because the loop below runs to the bar's own pane count and indexes the
        // expected panes with it; a longer bar would read past their end.
        ASSERT_EQ(f.statusBar()->paneCount(), static_cast<int>(panes.size()));
        for (int i = 0; i < f.statusBar()->paneCount(); ++i) EXPECT_EQ(f.statusBar()->paneId(i), panes[i].id);
        EXPECT_FALSE(f.windowIcon().isNull());
        EXPECT_EQ(f.title(), std::string(frameResourceTitle(systemTypeRow(SystemType{type}).frameResource)));

        // The menu bar by position, as the table of the resource gives it.
        const std::vector<MenuSpec> spec = menuBarFor(systemTypeRow(SystemType{type}).frameResource);
        const QList<QAction*> menus = f.menuBar()->actions();
        // Asserted, as is the item count further down, because the loops run over the table's
        // sizes and index the live menus with them.
        ASSERT_EQ(menus.size(), static_cast<qsizetype>(spec.size()));
        for (size_t m = 0; m < spec.size(); ++m) {
            EXPECT_EQ(menus[m]->text().toStdString(), spec[m].title);
            const QList<QAction*> items = menus[m]->menu()->actions();
            ASSERT_EQ(items.size(), static_cast<qsizetype>(spec[m].items.size()));
            for (size_t i = 0; i < spec[m].items.size(); ++i) {
                // The kind decides what is compared: separators and popups have no command id to
                // check. For a popup it is enough that a submenu exists; its own items are not
                // compared here.
                if (spec[m].items[i].isSeparator()) EXPECT_TRUE(items[i]->isSeparator());
                else if (spec[m].items[i].isPopup()) EXPECT_NE(items[i]->menu(), nullptr);
                else EXPECT_EQ(items[i]->data().toInt(), spec[m].items[i].id);
            }
        }
        // Position in numbers, independent of the table: third item of the second menu. The
        // comparison above would still pass if the table and the menu moved together.
        EXPECT_EQ(MainFrameProbe::topLevelMenu(f, 1)->actions()[2]->data().toInt(), cmd::kControls);
    }
}

// Boxes as "control=member slot", "*" for a box created hidden in a visible toolbar.
struct ToolbarCase {
    // Index for CMainFrame::toolBar(). It fixes the toolbar's role, not its place in the list:
    // type 4 lists slots 0, 3, 2 and 1.
    int slot;
    int resource;
    ToolbarCreation creation;
    ToolbarFlags flags;
    // Entries are separated by blanks. The number is the box's object name, the letter picks the
    // accessor (R range, G gain, T TVG) and the digits after it are the index. An empty string
    // means no boxes to check.
    const char* boxes;
};
// The expected make-up of one frame. Its toolbar list must be complete, because its length is
// compared with the number of slots in use; type 54 has an empty list for that reason.
struct BuilderCase {
    int type;
    std::vector<ToolbarCase> toolbars;
    int statusBars;
};

// Builds a frame per row, counts the toolbars in slots 0 to 4, then checks each listed bar's flags
// and buttons and finds its boxes through the probe.
TEST_F(FrameTest, ToolbarsBoxesAndFlagsOfEveryBuilderRow) {
    // Fields not named keep their defaults, so "low" and "high" leave inUse alone. In the rows for
    // types 4, 13 and 62, "both" goes with slot 0, "low" with slot 3 and "high" with slot 2.
    const ToolbarFlags inUse{.inUse = true};
    const ToolbarFlags both{.inUse = true, .bandLayout = 1, .bandVariant = 1};
    const ToolbarFlags low{.bandLayout = 1};
    const ToolbarFlags high{.bandVariant = 1};
    const char* idle = "1077=G1 1078=T1 1123=G3 1121=T3";
    constexpr auto H = ToolbarCreation::Hidden;
    constexpr auto V = ToolbarCreation::Visible;
    constexpr auto VH = ToolbarCreation::VisibleThenHidden;
    // The frequency toolbars are shown at the first size; their boxes wait for the arrangement.
    const std::vector<BuilderCase> cases = {
        {75, {{0, 493, H, inUse, "1787=R3 1788=R4 1789=R7 1790=R8"}}, 2},
        {5, {{0, 148, H, inUse, "1073=G0 1074=T0"}, {1, 1104, V, inUse, "1077=G1 1078=T1"}}, 2},
        {64, {{0, 148, H, inUse, "1073=G0 1074=T0"}, {1, 1104, V, inUse, "1077=G1 1078=T1"}}, 2},
        {48,
         {{0, 1671, H, {.inUse = true, .bandLayout = 1}, "1073=G0 1074=T0 1122=G2 1120=T2"},
          {1, 1673, V, inUse, idle}},
         2},
        {49, {{0, 1683, H, {.inUse = true, .bandLayout = 1}, ""}, {1, 1673, V, inUse, idle}}, 2},
        {4,
         {{0, 352, H, both, "1072=R1 1073=G0 1074=T0 1124=R2 1122=G2 1120=T2"},
          {3, 348, H, low, "1215=R3 1211=G6 1213=T6 1216=R4"},
          {2, 350, H, high, "1274=R5 1275=R6 1212=G7 1214=T7"},
          {1, 1107, V, inUse, idle}},
         2},
        {13,
         {{0, 301, H, both, "1072=R1 1073=G0 1074=T0 1124=R2 1122=G2 1120=T2"},
          {3, 309, H, low, "1215=R3 1211=G6 1213=T6"},
          {2, 307, H, high, "1216=R4 1212=G7 1214=T7"},
          {1, 303, V, inUse, idle}},
         2},
        {66, {{0, 488, H, inUse, "1787=R3 1788=R4 1789=R7"}}, 2},
        {27, {{0, 385, H, inUse, "1072=R1 1073=G0 1074=T0"}, {1, 386, V, inUse, "1077=G1 1078=T1"}}, 2},
        {57, {{0, 129, H, inUse, "1787=R3 1788=R4 1789=R7 1790=R8"}}, 2},
        {54, {}, 2},
        {62,
         {{0, 459, H, both, "1072=R1 1073=G0 1074=T0 1124=R2 1122=G2 1120=T2"},
          {3, 461, H, low, "1215=R3 1211=G6 1213=T6 1216=R4"},
          {2, 463, H, high, "1274=R5 1275=R6 1212=G7 1214=T7"},
          {1, 447, V, inUse, "1764=R9* 1765=R10*"},
          {4, 449, V, {}, idle}},
         1},
        {29,
         {{0, 379, VH, inUse, "1077=G0 1078=T0 1123=G2 1121=T2 1440=G4 1441=T4"},
          {1, 379, V, inUse, "1077=G1 1078=T1 1123=G3 1121=T3 1440=G5 1441=T5"}},
         2},
        {18,
         {{0, 334, H, inUse, "1072=R1 1073=G0 1074=T0 1474=T8 1475=T10"},
          {1, 392, V, inUse, "1077=G1 1078=T1 1476=T9* 1477=T11*"}},
         2},
        {1, {{0, 104, H, inUse, "1072=R1 1073=G0 1074=T0"}, {1, 1075, V, inUse, "1077=G1 1078=T1"}}, 2},
        {12, {{0, 289, H, inUse, "1072=R1 1073=G0 1074=T0"}, {1, 291, V, inUse, "1077=G1 1078=T1"}}, 2},
        {0, {{0, 179, VH, inUse, "1077=G0 1078=T0 1123=G2 1121=T2"}, {1, 179, V, inUse, idle}}, 2},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.type);
        CMainFrame& f = make(c.type);
        ASSERT_TRUE(loaded);
        int made = 0;
        // Adds one for each slot that holds a toolbar. As the listed slots are asserted further
        // down, an equal count also means that no unlisted slot is filled.
        for (int slot = 0; slot < 5; ++slot) made += f.toolBar(slot) != nullptr;
        EXPECT_EQ(made, static_cast<int>(c.toolbars.size()));
        EXPECT_EQ(MainFrameProbe::statusBar2(f) != nullptr ? 2 : 1, c.statusBars);
        for (const ToolbarCase& t : c.toolbars) {
            SCOPED_TRACE(t.resource);
            CToolBarNew* bar = f.toolBar(t.slot);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->resource(), t.resource);
            // The resources of types 75, 57 and 66. Their rows say Hidden, which is how they are
            // created, yet they are visible by now, so visibility cannot be taken from the
            // creation value alone.
            const bool frequency = t.resource == 493 || t.resource == 129 || t.resource == 488;
            // isHidden() tells the widget's own state, not whether it is on screen, so the check
            // holds even if the frame itself is not shown. A VisibleThenHidden bar counts as
            // hidden here, though its boxes do not.
            EXPECT_EQ(!bar->isHidden(), t.creation == V || frequency);
            EXPECT_EQ(bar->inUse, t.flags.inUse);
            EXPECT_FALSE(bar->showAtFirstSize) << "cleared by the first size";
            EXPECT_EQ(bar->bandLayout, t.flags.bandLayout);
            EXPECT_EQ(bar->bandVariant, t.flags.bandVariant);
            EXPECT_EQ(buttonsOf(*bar), buttonsOf(t.resource));
            std::istringstream boxes(t.boxes);
            std::string entry;
            while (boxes >> entry) {
                // stoi stops at the first character that is not a digit. "1765=R10*" gives id
                // 1765, member 'R', index 10 and, from the last character, a hidden box.
                const int id = std::stoi(entry);
                const char member = entry[entry.find('=') + 1];
                const int index = std::stoi(entry.substr(entry.find('=') + 2));
                const bool hiddenBox = entry.back() == '*';
                // Letters other than R and G fall through to the TVG boxes, so a new kind of box
                // in the table needs its own branch here.
                ui::ValueBox* box = member == 'R'   ? MainFrameProbe::rangeBox(f, index)
                                    : member == 'G' ? MainFrameProbe::gainBox(f, index)
                                                    : MainFrameProbe::tvgBox(f, index);
                ASSERT_NE(box, nullptr) << entry;
                EXPECT_EQ(box->objectName().toInt(), id) << entry;
                EXPECT_TRUE(bar->isAncestorOf(box)) << entry;
                // A box takes its toolbar's state at creation (created visible then hidden: visible
                // itself); the frequency toolbar's boxes wait for the arrangement.
                EXPECT_EQ(!box->isHidden(), t.creation != H && !hiddenBox && !frequency) << entry;
                // A frequency toolbar's boxes start with dashes, the others with a zero.
                EXPECT_EQ(box->text(), frequency ? "---" : "0") << entry;
            }
        }
    }
    // Two resources in full, as their buttons stand.
    EXPECT_EQ(buttonsOf(1673), (std::vector<int>{32786, 32790, 32792, 32791, 32858, 32794, 32793, 32799, 32800, 32801,
                                                 32802, 32798, 32820, 32822, 32821, 32859, 32824, 32823, 32855}));
    // The loop above measures the bars against toolbarItems(), which a mistaken edit of that table
    // could pass. The literal ids pin two lists and their order independently of it.
    EXPECT_EQ(buttonsOf(449), (std::vector<int>{32790, 32792, 32791, 32858, 32794, 32793, 32799, 32800, 32801, 32802,
                                                32820, 32822, 32821, 32859, 32824, 32823, 32855, 32958, 32959}));
}

TEST_F(FrameTest, ToolbarCommandsCarryTheirToolTips) {
    CMainFrame& f = make(4);
    CToolBarNew* bar = f.toolBar(0);
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        // Actions without a command id have no tip to look up.
        if (a->data().isNull()) continue;
        const auto tip = toolbarTooltip(a->data().toInt());
        // Asserted because the optional is dereferenced in the next two checks.
        ASSERT_TRUE(tip.has_value()) << a->data().toInt();
        EXPECT_EQ(a->toolTip().toStdString(), *tip);
        EXPECT_EQ(a->statusTip().toStdString(), *tip);
        EXPECT_FALSE(a->icon().isNull());
    }
    CMainFrame& interface = make(29);
    for (QAction* a : interface.toolBar(1)->actions()) {
        const int id = a->data().toInt();
        // These commands have no tip of their own. QAction::toolTip() falls back to the action's
        // text when none is set, so that text is accepted as well as an empty string.
        if (id >= 32880 && id <= 32884) { EXPECT_TRUE(a->toolTip().isEmpty() || a->toolTip() == a->text()) << id; }
    }
}

// A toolbar resource that cannot be loaded makes the frame's creation fail.
TEST_F(FrameTest, AToolbarThatCannotBeLoadedFailsTheCreation) {
    // The third argument stands in for the toolbar source: it gives an empty item list for
    // resource 350, the slot 2 toolbar of type 4, and the real table for the rest. One empty
    // toolbar is enough to fail the frame.
    make(4, true, [](int resource) { return resource == 350 ? std::vector<ToolbarItem>{} : toolbarItems(resource); });
    EXPECT_FALSE(loaded);
    // The same type with the normal source loads, which ties the failure to the missing toolbar
    // and shows that "loaded" is set anew.
    make(4);
    EXPECT_TRUE(loaded);
}

TEST_F(FrameTest, SizingClampsTheHeightAndPlacesTheDisplaysUnderTheToolbar) {
    CMainFrame& f = make(4);
    // The height is kept within 200 to 1200: 1500 is stored as 1200, and 100 below as 200. The
    // width of 800 passes unchanged.
    f.onSize(CMainFrame::kSizeRestored, 800, 1500);
    EXPECT_EQ(f.state().lastSizeHeight, 1200);
    f.onSize(CMainFrame::kSizeRestored, 800, 100);
    EXPECT_EQ(f.state().lastSizeHeight, 200);
    EXPECT_EQ(f.state().lastSizeWidth, 800);

    // The idle toolbar is the one shown; two status bars under the displays.
    const int hT = f.toolBar(1)->height();
    const int hS = f.statusBar()->height();
    // With a bar of height 0 the expected rectangle would be the same whether or not the frame
    // allowed for that bar, so both heights must be real.
    ASSERT_GT(hT, 0);
    ASSERT_GT(hS, 0);
    // Emptied so that the last entries read below come from the next onSize().
    displays.places.clear();
    displays.layouts.clear();
    f.onSize(CMainFrame::kSizeRestored, 800, 600);
    ASSERT_FALSE(displays.places.empty());
    // If the toolbar were 30 high and the status bars 20 each, the displays would start at y 30
    // and be 600 - 40 - 30 = 530 high.
    EXPECT_EQ(displays.places.back(), QRect(0, hT, 800, 600 - 2 * hS - hT));
    EXPECT_EQ(displays.layouts.back(), (test::RecordingDisplayWindow::Size{800, 600 - 2 * hS - hT}));

    // Too little room: the panes get no height.
    f.statusBar()->setFixedHeight(120);
    f.onSize(CMainFrame::kSizeRestored, 800, 200);
    EXPECT_EQ(displays.layouts.back(), (test::RecordingDisplayWindow::Size{800, 0}));

    // The survey edition has one status bar, and its gain toolbar counts as the toolbar.
    CMainFrame& survey = make(62);
    survey.onSize(CMainFrame::kSizeRestored, 900, 700);
    const int surveyT = survey.toolBar(4)->height();
    EXPECT_EQ(displays.places.back(), QRect(0, surveyT, 900, 700 - survey.statusBar()->height() - surveyT));
}

// Without a toolbar the displays window starts at the top; the control panel follows
// "&Controls", and the vehicle's layout shows it.
TEST_F(FrameTest, ATypeWithoutToolbarPlacesTheDisplaysAtTheTop) {
    CMainFrame& f = make(54);
    // Turned off beforehand so that the two steps can be told apart in the recording: the flag
    // gives false first, and the later true from the layout is the one that stands.
    f.state().controlsVisible = false;
    displays.controls.clear();
    f.onSize(CMainFrame::kSizeRestored, 640, 480);
    EXPECT_EQ(displays.controls, (std::vector<bool>{false, true}));
    EXPECT_EQ(displays.places.back().y(), 0);
    EXPECT_EQ(displays.places.back().height(), 480 - 2 * f.statusBar()->height());
}

TEST_F(FrameTest, ColourStatusBarPaintsFillsDisabledTextAndTheGrip) {
    CMainFrame& f = make(4);
    f.resize(900, 500);
    // Showing the frame and running its events gives the bar its real width before the pane
    // rectangles are read.
    f.show();
    QApplication::processEvents();
    CColorStatusBar* bar = f.statusBar();
    ASSERT_GE(bar->paneCount(), 3);
    const QColor face = bar->palette().color(QPalette::Button);

    // getPaneInfo() gives access to the live pane, so these writes change what the next grab
    // paints. The texts of panes 1 and 2 are emptied so that no glyph covers a sampled point.
    bar->getPaneInfo(1)->fill = true;
    bar->getPaneInfo(1)->background = kPaneRed;
    bar->setPaneText(1, QString());
    bar->setPaneText(2, QString());
    // One pixel is taken off every side to keep the pane's border out of the samples.
    const QRect filled = bar->paneRect(1).adjusted(1, 1, -1, -1);
    const QRect plain = bar->paneRect(2).adjusted(1, 1, -1, -1);
    QImage image = bar->grab().toImage();
    for (QPoint p : {filled.topLeft(), filled.center(), filled.bottomRight()})
        EXPECT_EQ(image.pixel(p), qRgb(204, 64, 64)) << p.x() << "," << p.y();
    for (QPoint p : {plain.topLeft(), plain.center(), plain.bottomRight()})
        EXPECT_EQ(image.pixel(p), face.rgb()) << p.x() << "," << p.y();

    // A disabled pane writes grey whatever its text colour.
    bar->getPaneInfo(2)->textColour = colourRgb(0, 0, 0);
    // Several wide letters give enough stroke area for some pixels to be pure grey; antialiased
    // edges are blended with the background and need not match the exact colour.
    bar->setPaneText(2, QStringLiteral("WWWWWWWW"));
    bar->setPaneStyle(2, kPaneSunken | kPaneDisabled);
    image = bar->grab().toImage();
    int grey = 0;
    int black = 0;
    for (int y = plain.top(); y <= plain.bottom(); ++y) {
        for (int x = plain.left(); x <= plain.right(); ++x) {
            grey += image.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
            black += image.pixel(x, y) == qRgb(0, 0, 0);
        }
    }
    // Proves that text was drawn at all. Without it, a blank pane would satisfy the check for no
    // black.
    EXPECT_GT(grey, 0);
    EXPECT_EQ(black, 0);

    // The size grip only while the frame is not maximised.
    const QColor light = bar->palette().color(QPalette::Light);
    // A point on the bar's last row, one pixel in from the right edge, where the grip paints the
    // light colour.
    const QPoint onGrip(bar->width() - 2, bar->height() - 1);
    EXPECT_EQ(pixel(*bar, onGrip.x(), onGrip.y()), light.rgb());
    f.showMaximized();
    QApplication::processEvents();
    // If the platform did not maximise the window, the check for a missing grip would say nothing.
    ASSERT_TRUE(f.isMaximized());
    // The position is worked out again because maximising changes the bar's width.
    EXPECT_NE(pixel(*bar, bar->width() - 2, bar->height() - 1), light.rgb());

    // Indexes outside 0 to paneCount() - 1 give null, so callers can test the result instead of
    // the index.
    EXPECT_EQ(bar->getPaneInfo(-1), nullptr);
    EXPECT_EQ(bar->getPaneInfo(bar->paneCount()), nullptr);
    EXPECT_NE(bar->getPaneInfo(bar->paneCount() - 1), nullptr);
}

TEST_F(FrameTest, ToolbarBandsBehindTheButtons) {
    const QRgb P = qRgb(0x12, 0x40, 0xFF);
    const QRgb Q = qRgb(0xF4, 0xFF, 0x28);
    CMainFrame& f = make(4);
    CToolBarNew* both = f.toolBar(0);
    // The bar is hidden in a new frame of this type, so it is given its natural size by hand
    // before it is painted.
    both->resize(both->sizeHint());
    // The last sample is at x = 600, which must lie inside the grabbed image.
    ASSERT_GT(both->width(), 600);
    const QColor face = both->palette().color(QPalette::Button);
    EXPECT_EQ(pixel(*both, 10, 1), P);
    // Between the blue band on the left and the yellow one on the right the plain button face
    // shows through.
    EXPECT_EQ(pixel(*both, 500, 1), face.rgb());
    EXPECT_EQ(pixel(*both, 600, 1), Q);

    // These types paint four bands instead of two; the sampled points fall on blue, yellow, purple
    // and green in turn.
    for (int type : {57, 58, 59}) {
        CMainFrame& w = make(type);
        CToolBarNew* bar = w.toolBar(0);
        bar->resize(bar->sizeHint());
        EXPECT_EQ(pixel(*bar, 70, 1), qRgb(0x20, 0x20, 0xFF)) << type;
        EXPECT_EQ(pixel(*bar, 200, 1), qRgb(0xE0, 0xEB, 0x19)) << type;
        EXPECT_EQ(pixel(*bar, 350, 1), qRgb(0xA0, 0x20, 0xA0)) << type;
        EXPECT_EQ(pixel(*bar, 500, 1), qRgb(0x20, 0x90, 0x20)) << type;
    }
}

TEST_F(FrameTest, HydrophoneSelectionItemIsAddedOnceAndRemoved) {
    CMainFrame& f = make(64);
    QMenu* third = MainFrameProbe::topLevelMenu(f, 2);
    ASSERT_NE(third, nullptr);
    // Counts matching items instead of looking for one, so that a duplicate shows as 2.
    auto count = [&] {
        int n = 0;
        for (QAction* a : third->actions()) n += a->data().toInt() == cmd::kHydrophoneSelection;
        return n;
    };
    EXPECT_EQ(count(), 0);
    // Added twice on purpose: the second call must find the item already there and leave the menu
    // alone.
    MainFrameProbe::installedArray(f).addMenuItem(third);
    MainFrameProbe::installedArray(f).addMenuItem(third);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(third->actions().back()->text(), "Hydrophone &Selection");
    MainFrameProbe::installedArray(f).removeMenuItem(third);
    EXPECT_EQ(count(), 0);
    // Both calls must accept a null menu and return.
    MainFrameProbe::installedArray(f).addMenuItem(nullptr);
    MainFrameProbe::installedArray(f).removeMenuItem(nullptr);
}

TEST_F(FrameTest, ImageCaptureWindowToggles) {
    CMainFrame& f = make(4);
    // Choosing 6 must open nothing, so the loop finds every capture channel closed.
    MainFrameProbe::imageCaptures(f).toggle(6, QStringLiteral("None"));
    for (int channel = 0; channel < kCaptureChannels; ++channel)
        EXPECT_FALSE(f.children().isOpen(ChildRow::ConfigImageCapture, channel));
    // This command stands for channel 2, the index used in the checks that follow. Opening the
    // window also sets its keep-open flag.
    ASSERT_TRUE(f.triggerCommand(cmd::kImageCaptureSidescanLow));
    ui::ChildWindow* window = f.children().window(ChildRow::ConfigImageCapture, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Sidescan Low Image Capture Configuration");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(f.children().keepOpen(ChildRow::ConfigImageCapture, 2));
    // A second toggle of an open channel closes its window and clears the keep-open flag with it.
    // Calling the toggle directly shows that it works on the same window the menu command opened.
    MainFrameProbe::imageCaptures(f).toggle(2, QStringLiteral("Sidescan Low"));
    EXPECT_FALSE(f.children().isOpen(ChildRow::ConfigImageCapture, 2));
    EXPECT_FALSE(f.children().keepOpen(ChildRow::ConfigImageCapture, 2));
}

// The displays window's transmit command needs both of the frame's flags.
TEST_F(FrameTest, TransmitNeedsAValidPulseAndASettledArray) {
    CMainFrame& f = make(4);
    DisplayWindowCore core;
    core.setMainFrame(&f);
    EXPECT_FALSE(core.isTransmitCommandEnabled()) << "no valid pulse yet";
    // The core passes the value through to the frame's pulseSelectionValid. The array flag needs
    // no call here: it is already true in a new frame, or the command would stay disabled.
    core.setTransmitControlsAvailable(1);
    EXPECT_TRUE(f.state().pulseSelectionValid);
    EXPECT_TRUE(core.isTransmitCommandEnabled());
    // With the pulse still valid, losing the settled array alone must disable the command.
    f.state().hydrophoneSelectionSettled = false;
    EXPECT_FALSE(core.isTransmitCommandEnabled());
}

// The periodic update runs on the frame's own timer, every 200 ms of the program clock, from
// when the program starts it until the frame closes; a display tick does not run it.
TEST_F(FrameTest, ThePeriodicUpdateRunsOnTheFramesOwnTimer) {
    // The clock is declared before the scope that installs it, so it outlives that scope. Both
    // come before make(), so the frame takes its times from the fake clock.
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    CMainFrame& f = make(4);
    DisplayWindowCore core;
    core.setMainFrame(&f);
    for (int i = 0; i < 4; ++i) core.tick();
    EXPECT_EQ(f.updates(), 0) << "the display tick leaves the frame alone";

    // The step: once per period, a missed period not made up.
    EXPECT_FALSE(MainFrameProbe::updateIfDue(f));  // arms the period
    // With a period of 200, the step is refused at 199 after arming and runs at 200.
    clock.advance(CMainFrame::kUpdateMs - 1);
    EXPECT_FALSE(MainFrameProbe::updateIfDue(f));
    clock.advance(1);
    EXPECT_TRUE(MainFrameProbe::updateIfDue(f));
    EXPECT_FALSE(MainFrameProbe::updateIfDue(f));
    // Three periods pass at once, yet one update follows and the next call finds nothing due. The
    // total is therefore 2, not 4.
    clock.advance(3 * CMainFrame::kUpdateMs);
    EXPECT_TRUE(MainFrameProbe::updateIfDue(f));
    EXPECT_FALSE(MainFrameProbe::updateIfDue(f));
    EXPECT_EQ(f.updates(), 2);

    // The timer runs the step.
    f.startUpdates();
    EXPECT_TRUE(MainFrameProbe::updatesRunning(f));
    // The timer fires in real time, but the step asks the program clock, so the fake time must be
    // moved or no update would be due. It then stands still, so further firings add nothing and
    // the count stays at 3.
    clock.advance(CMainFrame::kUpdateMs);
    EXPECT_TRUE(test::waitUntil([&] {
        // The timer is served by the event loop, which nothing else runs during the wait.
        QApplication::processEvents();
        return f.updates() == 3;
    }));
    f.closeFrame();
    EXPECT_FALSE(MainFrameProbe::updatesRunning(f));
}

// Types 4 and 62 by the transmit states of the low (slot 1) and high (slot 2) frequencies.
TEST_F(FrameTest, ToolbarsFollowTheTransmitState) {
    CMainFrame& f = make(4);
    // A slot without a toolbar counts as not shown, and in the next helper so does an id without a
    // box.
    auto shown = [&](int slot) { return f.toolBar(slot) && !f.toolBar(slot)->isHidden(); };
    auto boxShown = [&](int id) {
        const ui::ValueBox* box = MainFrameProbe::boxById(f, id);
        return box && !box->isHidden();
    };

    // Transmit slots and toolbar slots are numbered differently: the low frequency is transmit
    // slot 1 but has toolbar 3, while the high one is transmit slot 2 with toolbar 2. Toolbar 0
    // serves both together and toolbar 1 the idle state.
    setSlot(1, 1, 1);
    setSlot(2, 1, 0);
    f.arrangeToolbarsByPingState();
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(0) || shown(1) || shown(2));
    for (int id : {1215, 1216, 1211, 1213}) EXPECT_TRUE(boxShown(id)) << id;
    // One box from each of the three other toolbars: 1072 from slot 0, 1077 from slot 1 and 1274
    // from slot 2.
    for (int id : {1072, 1077, 1274}) EXPECT_FALSE(boxShown(id)) << id;

    setSlot(2, 1, 2);  // slot 1 at 1, slot 2 at 2: the "both" state
    f.arrangeToolbarsByPingState();
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(3));
    for (int id : {1072, 1124, 1073, 1074, 1122, 1120}) EXPECT_TRUE(boxShown(id)) << id;

    // A gain box whose channel normalises automatically is shown but disabled.
    {
        // Channel 2 belongs to gain box 1211 on the low toolbar. The TVG box 1213 beside it must
        // stay enabled.
        store.changeChannel(2, [&](DisplayChannelSettings& channel) {
            channel.AutoNormalizeOn = 1;
        });
    }
    // Back to the low frequency alone, because box 1211 sits on toolbar 3, which the "both" state
    // had hidden.
    setSlot(2, 1, 0);
    f.arrangeToolbarsByPingState();
    EXPECT_TRUE(boxShown(1211));
    EXPECT_FALSE(MainFrameProbe::boxById(f, 1211)->isEnabled());
    EXPECT_TRUE(MainFrameProbe::boxById(f, 1213)->isEnabled());

    // A new requested side-scan layout is applied by the arrangement.
    sonar->transmitState().setPingFlags(2);
    // Read after the flags are set, so the increase by one can come from the arrangement alone.
    const int before = displays.sideScanLayouts;
    f.arrangeToolbarsByPingState();
    EXPECT_EQ(displays.sideScanLayouts, before + 1);

    // The survey edition reviewing recordings shows its gain toolbar only.
    CMainFrame& survey = make(62);
    app.noSaveMode = 1;
    // Slot 1 transmits here to show that the reviewing mode outranks the transmit state: toolbars
    // 0 to 3 stay hidden all the same.
    setSlot(1, 1, 1);
    survey.arrangeToolbarsByPingState();
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(survey.toolBar(slot)->isHidden()) << slot;
    EXPECT_FALSE(survey.toolBar(4)->isHidden());
    EXPECT_FALSE(MainFrameProbe::boxById(survey, 1077)->isHidden());
    app.noSaveMode = 0;
}

TEST_F(FrameTest, FrequencyToolbarImagesChangeOnlyWithTheTransmitStates) {
    CMainFrame& f = make(75);
    f.arrangeFrequencyToolbar();
    // The counters are running totals. The first arrangement replaces all four images in one
    // repaint, the second changes nothing, and a change in one slot adds one image and one
    // repaint, giving 5 and 2.
    EXPECT_EQ(MainFrameProbe::frequencyImagesReplaced(f), 4);
    EXPECT_EQ(MainFrameProbe::frequencyToolbarRepaints(f), 1);
    EXPECT_TRUE(f.toolBar(0)->shownOnce);
    for (int i : {3, 4, 7, 8}) EXPECT_FALSE(MainFrameProbe::rangeBox(f, i)->isHidden()) << i;
    f.arrangeFrequencyToolbar();
    EXPECT_EQ(MainFrameProbe::frequencyImagesReplaced(f), 4);
    EXPECT_EQ(MainFrameProbe::frequencyToolbarRepaints(f), 1);
    setSlot(2, 1, 1);
    f.arrangeFrequencyToolbar();
    EXPECT_EQ(MainFrameProbe::frequencyImagesReplaced(f), 5);
    EXPECT_EQ(MainFrameProbe::frequencyToolbarRepaints(f), 2);
    EXPECT_EQ(f.state().shownPingState[2], 1);

    // Three frequencies: slots 1 to 3 only.
    CMainFrame& three = make(66);
    three.arrangeFrequencyToolbar();
    EXPECT_EQ(MainFrameProbe::frequencyImagesReplaced(three), 3);
    // Index 0 still holds -1, which shows that the arrangement for this type did not touch it.
    EXPECT_EQ(three.state().shownPingState[0], -1);
}

TEST_F(FrameTest, LayoutResetSplitsTheSidesAndLaysOutTwice) {
    CMainFrame& f = make(4);
    // Side mode 1 gives the fraction that "Show Port Only" produces further down, mode 2 the
    // opposite extreme, and mode 0 an even split. Both column fractions must follow.
    struct Case {
        int sideMode;
        float ratio;
    } cases[] = {{1, 1.0f}, {2, 0.0f}, {0, 0.5f}};
    for (const Case& c : cases) {
        f.state().sideMode = c.sideMode;
        f.resetLayout(0);
        EXPECT_FLOAT_EQ(panes.columnFraction(0), c.ratio);
        EXPECT_FLOAT_EQ(panes.columnFraction(1), c.ratio);
    }
    EXPECT_FLOAT_EQ(panes.rowFraction(0), 0.16f);
    EXPECT_FLOAT_EQ(panes.rowFraction(1), 0.16f);

    f.onSize(CMainFrame::kSizeRestored, 700, 500);
    // Drops the layout made by onSize(), leaving just the two that the reset makes.
    displays.layouts.clear();
    f.resetLayout(0);
    ASSERT_EQ(displays.layouts.size(), 2u);
    // The reset lays out one pixel too narrow and then at the true width. The order matters: the
    // last layout must be the real one, and the stored width must end at 700, not 699.
    EXPECT_EQ(displays.layouts[0].width, 699);
    EXPECT_EQ(displays.layouts[1].width, 700);
    EXPECT_FALSE(panes.resizing());
    EXPECT_EQ(f.state().lastSizeWidth, 700);

    // "Show Port Only", then "Reset Displays": both sides again.
    ASSERT_TRUE(f.triggerCommand(cmd::kShowPortOnly));
    EXPECT_FLOAT_EQ(panes.columnFraction(0), 1.0f);
    ASSERT_TRUE(f.triggerCommand(cmd::kResetDisplays));
    EXPECT_FLOAT_EQ(panes.columnFraction(0), 0.5f);

    // A frame not sized yet is not laid out.
    MainFrameServices services{.app = app};
    // Built directly instead of through make(), with just the app service filled in and no size
    // received. The stored width must stay 0.
    CMainFrame unsized(std::move(services), {});
    unsized.resetLayout(0);
    EXPECT_EQ(unsized.state().lastSizeWidth, 0);
}

// The frequency types restore the saved placement and windows only from a real rectangle.
TEST_F(FrameTest, FrequencyLayoutResetNeedsASavedRectangle) {
    for (int type : {57, 66, 75}) {
        SCOPED_TRACE(type);
        CMainFrame& f = make(type);
        config::WindowLayout layout;
        layout.bathyVisible[static_cast<size_t>(config::BathyWindow::Interferometry)] = true;
        f.applyLayout(layout);  // the normal rectangle is empty, as before the first save
        // Cleared so that the recording holds what the reset itself does.
        displays.frameLayouts.clear();
        f.resetLayout(0);
        // The saved layout marks this window as visible, but with an empty rectangle the reset
        // must not act on it.
        EXPECT_FALSE(f.children().isOpen(ChildRow::BathyInterferometryDisplay));
        EXPECT_TRUE(displays.frameLayouts.empty());
        // Left 10 to right 610 and top 10 to bottom 410 make a rectangle of 600 by 400, which
        // counts as saved.
        layout.mainFrame.left = 10;
        layout.mainFrame.top = 10;
        layout.mainFrame.right = 610;
        layout.mainFrame.bottom = 410;
        f.applyLayout(layout);
        f.resetLayout(0);
        EXPECT_TRUE(f.children().isOpen(ChildRow::BathyInterferometryDisplay));
        // The frames differ by type: 57 restores six starting at 0, while 66 and 75 start at 1 and
        // restore three and five.
        const std::vector<int> frames = type == 57 ? std::vector<int>{0, 1, 2, 3, 4, 5}
                                        : type == 66 ? std::vector<int>{1, 2, 3}
                                                     : std::vector<int>{1, 2, 3, 4, 5};
        EXPECT_EQ(displays.frameLayouts, frames);
    }
}

TEST_F(FrameTest, TransmitSwapHappensOnceEachWay) {
    CMainFrame& f = make(12);
    // A new frame has this flag at 1 although its transmitting toolbar was created hidden, so the
    // first call for the idle set still does its work and brings the flag into line.
    EXPECT_EQ(f.state().transmitToolbarsShown, 1);
    f.showIdleToolbars();  // confirms the created state
    EXPECT_EQ(f.state().transmitToolbarsShown, 0);
    EXPECT_TRUE(f.toolBar(0)->isHidden());
    EXPECT_FALSE(f.toolBar(1)->isHidden());
    f.showTransmitToolbars();
    EXPECT_FALSE(f.toolBar(0)->isHidden());
    EXPECT_FALSE(MainFrameProbe::rangeBox(f, 1)->isHidden());
    EXPECT_TRUE(f.toolBar(1)->isHidden());
    // Hidden by hand as a marker: a call that swapped again would bring the toolbar back.
    f.toolBar(0)->hide();
    f.showTransmitToolbars();
    EXPECT_TRUE(f.toolBar(0)->isHidden()) << "the second call swaps nothing";

    // Types 1, 12, 18, ... at reset: the transmitting toolbar while slot 1 transmits.
    setSlot(1, 1, 1);
    // Both toolbars are hidden at this point, so the one that appears was shown by
    // showSingleToolbar().
    f.toolBar(1)->hide();
    f.showSingleToolbar();
    EXPECT_FALSE(f.toolBar(0)->isHidden());
}

// Until the toolbar values are printed, the update still arranges the toolbars as the type's
// printer would: the frequency toolbar with its boxes, the transmitting set while pinging.
TEST_F(FrameTest, TheUpdateArrangesTheToolbarsByTransmitState) {
    CMainFrame& gantor = make(75);
    // Runs the update directly, without timer or clock, so every call arranges at once.
    MainFrameProbe::updateOnTick(gantor);
    for (int i : {3, 4, 7, 8}) EXPECT_FALSE(MainFrameProbe::rangeBox(gantor, i)->isHidden()) << i;
    EXPECT_EQ(MainFrameProbe::frequencyImagesReplaced(gantor), 4);

    // No slot transmits for the first update, which leaves the idle toolbar; after setSlot() the
    // second update must swap the pair.
    CMainFrame& dashel = make(12);
    MainFrameProbe::updateOnTick(dashel);
    EXPECT_FALSE(dashel.toolBar(1)->isHidden());
    EXPECT_TRUE(dashel.toolBar(0)->isHidden());
    setSlot(1, 1, 1);
    MainFrameProbe::updateOnTick(dashel);
    EXPECT_FALSE(dashel.toolBar(0)->isHidden());
    EXPECT_TRUE(dashel.toolBar(1)->isHidden());

    CMainFrame& calvex = make(4);
    setSlot(2, 1, 1);
    // The part above set slot 1 to 1. It is put to 0 here so that the high frequency transmits
    // alone and toolbar 2 is chosen, not the one for both.
    setSlot(1, 1, 0);
    MainFrameProbe::updateOnTick(calvex);
    EXPECT_FALSE(calvex.toolBar(2)->isHidden());
    EXPECT_TRUE(calvex.toolBar(1)->isHidden());
}

// The Kavrin sonar's external trigger option: no "&Trigger" item, the dual-frequency title.
TEST_F(FrameTest, ExternalKavrinDropsTheTriggerItemAndRetitles) {
    CMainFrame& f = make(68);
    // Fetches the menu's actions on every call, so it sees the effect of a removal made in
    // between.
    auto carriesTrigger = [&] {
        for (QAction* a : MainFrameProbe::topLevelMenu(f, 2)->actions())
            if (a->data().toInt() == cmd::kTrigger) return true;
        return false;
    };
    f.applyExternalKavrin();
    EXPECT_TRUE(carriesTrigger()) << "the option is off";
    f.state().externalKavrin = true;
    f.applyExternalKavrin();
    EXPECT_FALSE(carriesTrigger());
    // The title is read after a tick, not straight after applyExternalKavrin().
    tick();
    EXPECT_EQ(f.title(), "Pelworth  Quorvane - Dual Frequency SBP");
}

}  // namespace
}  // namespace qv
