// The pane container, the classic pane frame and the floating waterfall frames, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <vector>

#include "core/app/COkarn2App.h"
#include "display/frames/CSBSplitterFrame.h"
#include "display/frames/CSplitterFrame.h"
#include "display/frames/MiniFrame.h"
#include "display/frames/MiniFrameSB.h"
#include "display/frames/PaneContainer.h"
#include "display/frames/PaneLayoutState.h"
#include "display/frames/CSSSplitterFrame.h"
#include "display/store/DisplaySettings.h"
#include "display/document/DisplayViewTable.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/CWaterFallView.h"
#include "display/views/DisplayState.h"
#include "display/views/WaterfallSlots.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

// A view that records its pane size into the pane layout as the sonar views do, for the view
// channel the test gives it.
class RecordingView : public QWidget {
public:
    RecordingView(PaneLayoutState& panes, PaneView kind, int side, QWidget* parent)
        : QWidget(parent), panes_(panes), kind_(kind), side_(side) {}
    // Stays -1 until a test assigns a view channel; while it is negative, resizes go unrecorded.
    int channel = -1;
    PaneView kind() const { return kind_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (channel < 0) return;
        // Two slots per view channel, one for each side: channel 4, side 1 gives slot 9.
        const int i = channel * 2 + side_;
        // Other kinds, such as the sub-bottom and reflection views, match neither branch and
        // record nothing.
        if (kind_ == PaneView::SideScanWaveform) {
            panes_.waveformPaneResized(i, width(), height());
        } else if (kind_ == PaneView::SideScanWaterfall) {
            panes_.waterfallPaneResized(i, width(), height());
        }
    }

private:
    PaneLayoutState& panes_;
    PaneView kind_;
    int side_;
};

// Hands out RecordingViews in place of the real views and keeps them in creation order, so tests
// can pick a pane by its position in the list and check which pane the frame asked for first.
class RecordingFactory : public PaneViewFactory {
public:
    explicit RecordingFactory(PaneLayoutState& panes) : panes_(panes) {}
    QWidget* createView(PaneView kind, int side, QWidget* parent) override {
        // Compared before the new view is added, so failAt = 9 lets nine views through and refuses
        // the tenth. The default of -1 never equals a size.
        if (failAt == static_cast<int>(made.size())) return nullptr;
        auto* v = new RecordingView(panes_, kind, side, parent);
        made.push_back(v);
        return v;
    }
    // Adds one entry per call without looking at the view, so a bar attached to two views is
    // listed twice.
    void attachScrollBar(QWidget*, PaneView, QScrollBar* bar) override { bars.push_back(bar); }

    // Plain pointers: each view belongs to the parent it was created with, so an entry must not be
    // used once its frame has gone.
    std::vector<RecordingView*> made;
    std::vector<QScrollBar*> bars;
    int failAt = -1;

private:
    PaneLayoutState& panes_;
};

// Sends the event straight to the widget, so the commit on focus loss can be tested without the
// window being active.
void loseFocus(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Points are in the coordinates of w. The three events are delivered synchronously, so the result
// can be checked as soon as this returns.
void drag(QWidget* w, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // A move event names no button of its own; the held left button appears only in the button
    // state, which is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST(PaneContainerTest, HidesPanesBelowTheMinimumAndFollowsABarDrag) {
    PaneContainer c(2, 1);
    auto* top = new QWidget;
    auto* bottom = new QWidget;
    c.setPane(0, 0, top);
    c.setPane(1, 0, bottom);
    c.resize(200, 300);
    c.show();
    // One pixel under the minimum of 10, so the row is hidden and its bar goes too: the lower pane
    // gets all 300 pixels.
    c.setRowInfo(0, 9);
    c.recalcLayout();
    EXPECT_TRUE(top->isHidden());
    EXPECT_EQ(bottom->geometry(), QRect(0, 0, 200, 300));

    // Now the bar counts: 100 for the upper row, 10 for the bar, and 300 - 110 = 190 for the
    // lower.
    c.setRowInfo(0, 100);
    c.recalcLayout();
    EXPECT_FALSE(top->isHidden());
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(bottom->geometry(), QRect(0, 110, 200, 190));

    // The bar covers y 100 to 109 and is gripped 5 pixels in. The row grows by the distance the
    // pointer moves, so it becomes 100 + 50 = 150, not the pointer's 155.
    drag(&c, QPoint(50, 105), QPoint(50, 155));
    EXPECT_EQ(top->height(), 150);
    EXPECT_EQ(bottom->geometry().top(), 160);
    drag(&c, QPoint(50, 155), QPoint(50, 5));  // above the minimum: the pane goes away
    EXPECT_TRUE(top->isHidden());
    EXPECT_EQ(bottom->height(), 300);
}

TEST(PaneContainerTest, SharedScrollBarsTakeTheirRoom) {
    PaneContainer c(1, 2);
    auto* left = new QWidget;
    auto* right = new QWidget;
    c.setPane(0, 0, left);
    c.setPane(0, 1, right);
    // Only horizontal bars are asked for, one under each column, so the lookup of a vertical one
    // below must give null.
    c.setSharedScrollBars(Qt::Horizontal);
    c.setColumnInfo(0, 100);
    c.resize(300, 200);
    c.show();
    QScrollBar* bar = c.sharedScrollBar(Qt::Horizontal, 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(c.sharedScrollBar(Qt::Vertical, 0), nullptr);
    // The bar's height depends on the widget style, so the check is on the sum: pane and bar
    // together fill the 200 pixels.
    EXPECT_EQ(left->height() + bar->height(), 200);
    EXPECT_EQ(bar->geometry().left(), right->geometry().left());
    // The second bar is as wide as its column: 300 - 100 - 11 = 189.
    EXPECT_EQ(bar->width(), 300 - 100 - kColumnBar);
}

class ClassicFrameTest : public ::testing::Test {
protected:
    ClassicFrameTest() {
        // Type 0 gives the arrangement with two side-scan sets, one above the other. Tests that
        // need another arrangement change the type before they call build().
        app.systemType = SystemType{0};
        app.startingUp = 0;
    }
    // View channels as the document gives them for waterfall arrangement 0: the first set made
    // (upper) is channel 1, the second channel 0.
    void assignChannels() {
        for (size_t i = 0; i < factory.made.size(); ++i) factory.made[i]->channel = i < 4 ? 1 : 0;
    }

    // The frequencies pinging, as the frame reads them from the sonar facade's transmit state.
    CSplitterFrame::Sources sources() {
        // Captures the fixture, not the value, so a test can change pingFlags after setSources()
        // and the next layout sees the new frequencies.
        return {.pingFlags = [this] { return pingFlags; }};
    }

    COkarn2App app;
    PaneLayoutState panes;
    // Keeps a reference to panes, the same object the frames are given, so sizes recorded by the
    // views are the ones the frame captures its proportions from.
    RecordingFactory factory{panes};
    // Bit 0 is the low frequency, shown in the lower set, and bit 1 the other one, shown in the
    // upper set; 3 shows both.
    uint32_t pingFlags = 0;
};

TEST_F(ClassicFrameTest, LowFrequencyOnlyHidesTheUpperSet) {
    pingFlags = 1;
    CSplitterFrame frame(factory, app, panes);
    frame.setSources(sources());
    ASSERT_TRUE(frame.build());
    // Two sets of two rows by two columns.
    ASSERT_EQ(factory.made.size(), 8u);
    EXPECT_EQ(factory.bars.size(), 8u);  // both sets share horizontal scroll bars
    app.startingUp = 1;  // keep the default proportions
    // With startingUp at 0 this resize would capture the proportions from recorded sizes. The
    // views here have no channel and record nothing, so paneFraction would drop to 0. The size
    // leaves round numbers beside the bars: 811 - 11 = 800 and 610 - 10 = 600.
    frame.resize(811, 610);
    frame.show();
    EXPECT_TRUE(frame.splitter(SplitterRole::UpperSet)->isHidden());
    EXPECT_EQ(frame.splitter(SplitterRole::LowerSet)->geometry(), QRect(0, 0, 811, 610));
    EXPECT_EQ(factory.made[4]->height(), 96);  // (610 - 10) x 0.16
    EXPECT_EQ(factory.made[4]->width(), 400);
    // The mark must be cleared once the layout is done, since pane sizes reported while it is set
    // are not recorded.
    EXPECT_FALSE(panes.resizing());

    // Both frequencies: the sets share the height by paneFraction.
    pingFlags = 3;
    frame.relayout();
    EXPECT_FALSE(frame.splitter(SplitterRole::UpperSet)->isHidden());
    // (610 - 10) x 0.5, with the bar between the sets taken off first.
    EXPECT_EQ(frame.splitter(SplitterRole::UpperSet)->height(), 300);
    EXPECT_EQ(frame.splitter(SplitterRole::LowerSet)->height(), 300);
}

TEST_F(ClassicFrameTest, ProportionsFollowTheOperatorAcrossAResize) {
    pingFlags = 3;
    CSplitterFrame frame(factory, app, panes);
    frame.setSources(sources());
    ASSERT_TRUE(frame.build());
    // Has to come before the frame gets its size, or the views would have no slot to record into.
    assignChannels();
    app.startingUp = 1;
    frame.resize(811, 610);
    frame.show();
    frame.relayout();  // the views record their sizes
    // From here on a resize takes its proportions from the recorded pane sizes instead of keeping
    // the defaults.
    app.startingUp = 0;

    // The operator drags the bar between the sets down by 100 pixels.
    PaneContainer* outer = frame.splitter(SplitterRole::Outer);
    // Gripped at the bar's first pixel, y 300, so the upper set grows from 300 to exactly 400 and
    // the lower keeps 600 - 400 = 200.
    drag(outer, QPoint(400, 300), QPoint(400, 400));
    const int upper = frame.splitter(SplitterRole::UpperSet)->height();
    const int lower = frame.splitter(SplitterRole::LowerSet)->height();
    ASSERT_EQ(upper, 400);
    ASSERT_EQ(lower, 200);

    frame.resize(811, 910);
    // The recorded sets (waveform + waterfall heights, each without the scroll bar) set the
    // fraction; the sets keep close to two thirds of the new height.
    EXPECT_NEAR(panes.paneFraction(), 2.0 / 3.0, 0.03);
    EXPECT_NEAR(frame.splitter(SplitterRole::UpperSet)->height(), 900 * panes.paneFraction(), 1.0);
    // Dragging the outer bar left the waveform row at its old 46 pixels, (300 - 10) x 0.16 cut to
    // a whole number. Its share is therefore measured against the taller set, less the inner bar
    // and the scroll bar.
    EXPECT_NEAR(panes.rowFraction(1), 46.0 / (400 - 10 - factory.bars[0]->height()), 0.01);
    EXPECT_FLOAT_EQ(panes.columnFraction(1), 0.5f);
}

TEST_F(ClassicFrameTest, MinimisedSizeChangesNothing) {
    pingFlags = 3;
    CSplitterFrame frame(factory, app, panes);
    frame.setSources(sources());
    ASSERT_TRUE(frame.build());
    frame.onSize(SizeType::Restored, 500, 400);
    // Slots 2 and 0 are the port waterfalls of view channels 1 and 0. Were these sizes captured,
    // paneFraction would become 300 / (300 + 100) = 0.75, so the 0 checked below shows that
    // minimising captures nothing.
    panes.waterfallPaneResized(2, 0, 300);
    panes.waterfallPaneResized(0, 0, 100);
    frame.onSize(SizeType::Minimized, 0, 0);
    EXPECT_EQ(frame.storedWidth(), 500);
    EXPECT_EQ(frame.storedHeight(), 400);
    EXPECT_FLOAT_EQ(panes.paneFraction(), 0.0f);  // from the first resize: nothing was recorded
}

TEST_F(ClassicFrameTest, BuildFailsWithoutAnArrangementOrAView) {
    // Type 3 has no pane arrangement, so build() fails before there is an outer splitter.
    app.systemType = SystemType{3};
    CSplitterFrame none(factory, app, panes);
    EXPECT_FALSE(none.build());
    EXPECT_EQ(none.splitter(SplitterRole::Outer), nullptr);
    none.onSize(SizeType::Restored, 300, 300);  // lays out nothing

    app.systemType = SystemType{29};
    // Refuses the tenth of the eleven views, the reflection view, when both side-scan sets and the
    // sub-bottom waveform already exist. The failed build must then take all of those down again.
    factory.failAt = 9;
    CSplitterFrame broken(factory, app, panes);
    EXPECT_FALSE(broken.build());
    EXPECT_EQ(broken.splitter(SplitterRole::SubBottomRow), nullptr);
    EXPECT_TRUE(broken.findChildren<QWidget*>().isEmpty());
}

TEST_F(ClassicFrameTest, ViewsAreMadeInTheOrderTheTablesNeed) {
    app.systemType = SystemType{48};
    CSplitterFrame rows(factory, app, panes);
    ASSERT_TRUE(rows.build());
    // Two rows, each with a waveform beside an inner pair of views.
    ASSERT_EQ(factory.made.size(), 6u);
    // The lower row's views come first: it shows sub-bottom slot 0.
    EXPECT_EQ(factory.made[0]->parentWidget(), rows.splitter(SplitterRole::LowerInner));
    EXPECT_EQ(factory.made[2]->kind(), PaneView::SubBottomWaveform);
    EXPECT_EQ(factory.made[2]->parentWidget(), rows.splitter(SplitterRole::LowerRow));

    // Restarts the positions at 0 for the next frame; the views of the first frame live on with
    // it.
    factory.made.clear();
    app.systemType = SystemType{29};
    CSplitterFrame mixed(factory, app, panes);
    ASSERT_TRUE(mixed.build());
    // Eight side-scan views in two sets, then three for the sub-bottom row, which therefore starts
    // at index 8.
    ASSERT_EQ(factory.made.size(), 11u);
    EXPECT_EQ(factory.made[8]->kind(), PaneView::SubBottomWaveform);  // before its inner set
    EXPECT_EQ(factory.made[9]->kind(), PaneView::Reflection);
}

TEST(StandardFactoryTest, WaterfallViewsClaimTheirSlotsAndScrollBars) {
    COkarn2App app;
    PaneLayoutState panes;
    app.systemType = SystemType{0};
    DisplayViewTable table;
    ViewEnvironment environment;
    environment.systemType = app.systemType;
    StandardPaneViewFactory factory(table, 0, environment);
    CSplitterFrame frame(factory, app, panes);
    ASSERT_TRUE(frame.build());
    // The upper set, made first, is view channel 1.
    auto view = [&](int channel, int side) {
        // The cast gives null both for an empty slot and for a view of another class, so the
        // checks below cover the two cases together.
        return dynamic_cast<CWaterFallView*>(table.sideScanWaterfalls().at(channel, side));
    };
    ASSERT_NE(view(1, 0), nullptr);
    ASSERT_NE(view(0, 1), nullptr);
    EXPECT_EQ(view(1, 0)->parentWidget(), frame.splitter(SplitterRole::UpperSet));
    EXPECT_EQ(view(0, 1)->parentWidget(), frame.splitter(SplitterRole::LowerSet));
    frame.resize(600, 400);
    frame.show();
    EXPECT_GT(view(0, 0)->height(), 0);
}

// Side-scan and sub-bottom together: every view the frame makes is the real one, in the
// document's table at the slot it claimed, and leaves the table with its frame.
TEST(StandardFactoryTest, EveryKindReachesTheDocumentTableUntilItsFrameGoes) {
    COkarn2App app;
    PaneLayoutState panes;
    app.systemType = SystemType{29};
    DisplayViewTable table;
    ViewEnvironment environment;
    environment.systemType = app.systemType;
    StandardPaneViewFactory factory(table, 0, environment);
    {
        // The inner block ends the frame's life before the table's, so the slots can be checked
        // after its views are destroyed.
        CSplitterFrame frame(factory, app, panes);
        ASSERT_TRUE(frame.build());
        struct Expect {
            ViewKind kind;
            int index;
            const char* className;
        };
        const Expect made[] = {
            {ViewKind::SideScanWaterfall, 0, "qv::CWaterFallView"},
            {ViewKind::SideScanWaterfall, 3, "qv::CWaterFallView"},
            {ViewKind::SideScanWaveform, 0, "qv::CWaveFormView"},
            {ViewKind::SideScanWaveform, 3, "qv::CWaveFormView"},
            {ViewKind::SubBottomWaterfall, 0, "qv::CSBWaterFallView"},
            {ViewKind::SubBottomWaveform, 0, "qv::CSBWaveFormView"},
            {ViewKind::Reflection, 0, "qv::CReflectionView"},
        };
        for (const Expect& e : made) {
            // Casts from the table's view type across to the widget side of the same object; an
            // empty slot gives null.
            auto* widget = dynamic_cast<QWidget*>(table.at(e.kind, e.index));
            ASSERT_NE(widget, nullptr) << e.className << " " << e.index;
            EXPECT_STREQ(widget->metaObject()->className(), e.className);
            EXPECT_TRUE(frame.isAncestorOf(widget)) << e.className;
        }
        // The reflection view's row has its vertical bar; the sub-bottom waterfall has its own.
        auto* subBottom = dynamic_cast<CSBWaterFallView*>(table.at(ViewKind::SubBottomWaterfall, 0));
        ASSERT_NE(subBottom, nullptr);
        frame.resize(900, 600);
        frame.show();
        EXPECT_GT(subBottom->height(), 0);
        // This arrangement has a single sub-bottom row, so the second slot stays unclaimed.
        EXPECT_EQ(table.at(ViewKind::SubBottomWaterfall, 1), nullptr);
    }
    for (ViewKind kind : {ViewKind::SideScanWaterfall, ViewKind::SideScanWaveform, ViewKind::SubBottomWaterfall,
                          ViewKind::SubBottomWaveform, ViewKind::Reflection})
        for (int i = 0; i < DisplayViewTable::slotCount(kind); ++i)
            EXPECT_EQ(table.at(kind, i), nullptr) << static_cast<int>(kind) << " " << i;
}

class FloatingFrameTest : public ::testing::Test {
protected:
    FloatingFrameTest() {
        // A reference gain with a half in it makes rounding visible: the box shows this value plus
        // the stored Gain, while Gain itself is a whole number.
        store.changeChannel(3, [&](DisplayChannelSettings& c) {
            c.RefGain0 = 12.5f;
        });
    }
    // Builds the frame on settings channel 3 and view channel 4, two different numbers, so a
    // mix-up of the two would show. The channels are assigned before refresh(), which fills the
    // boxes from them. A second call replaces the first frame.
    MiniFrame& make() {
        frame = std::make_unique<MiniFrame>(store, factory, panes);
        frame->assignChannels(3, 4);
        frame->setTitle(QStringLiteral("High Frequency Sidescan"));
        frame->resize(500, 400);
        frame->show();
        frame->refresh();
        return *frame;
    }
    // Selecting everything first makes the keys replace the old text. Nothing is stored yet: the
    // caller still has to press Enter or take the focus away.
    static void type(ui::ValueBox* box, const char* text) {
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }

    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
    DisplaySettings store{app, basics.general};
    PaneLayoutState panes;
    RecordingFactory factory{panes};
    // Declared last so that it is destroyed first, while the store, the factory and the pane state
    // it was given still exist.
    std::unique_ptr<MiniFrame> frame;
};

TEST_F(FloatingFrameTest, GainTypedAndEnterStoresTheUserGain) {
    MiniFrame& f = make();
    EXPECT_EQ(f.gainBox()->text(), QStringLiteral(" 12"));  // "% 3.0f" of 12.5
    type(f.gainBox(), "800");
    QTest::keyClick(f.gainBox(), Qt::Key_Return);
    // 800 less the reference 12.5 would be 787.5, but the stored gain stops at 686. The box then
    // shows 686 + 12.5 = 698.5, which prints as 698 because a tie rounds to the even digit.
    EXPECT_EQ(store.getChannel(3).Gain, 686);
    EXPECT_EQ(store.getChannel(3).Gain2, 686);
    EXPECT_EQ(f.gainBox()->text(), QStringLiteral(" 698"));
    f.refresh();  // nothing changed since: the box keeps the value printed back
    EXPECT_EQ(f.gainBox()->text(), QStringLiteral(" 698"));

    // Focus loss commits too.
    type(f.gainBox(), "25");
    loseFocus(f.gainBox());
    // 25 - 12.5 = 12.5 is cut to 12, and 12 + 12.5 = 24.5 prints as 24, so the box does not show
    // the typed number again.
    EXPECT_EQ(store.getChannel(3).Gain, 12);
    EXPECT_EQ(f.gainBox()->text(), QStringLiteral(" 24"));
}

TEST_F(FloatingFrameTest, TvgBeyondItsLimitIsClampedAndLettersRestore) {
    MiniFrame& f = make();
    type(f.tvgBox(), "-700");
    // The keypad's Enter, a different key code from the Key_Return used for the gain, has to
    // commit as well.
    QTest::keyClick(f.tvgBox(), Qt::Key_Enter);
    EXPECT_EQ(store.getChannel(3).TVG, -600);
    EXPECT_EQ(store.getChannel(3).TVG2, -600);
    EXPECT_EQ(f.tvgBox()->text(), QStringLiteral("-600"));

    // Taken after the clamped commit, so that text which is no number can be shown to leave the
    // channel without any counted change.
    const int32_t count = store.getChannel(3).changeCount;
    type(f.tvgBox(), "abc");
    loseFocus(f.tvgBox());
    EXPECT_EQ(f.tvgBox()->text(), QStringLiteral("-600"));
    EXPECT_EQ(store.getChannel(3).TVG, -600);
    EXPECT_EQ(store.getChannel(3).changeCount, count);
}

TEST_F(FloatingFrameTest, ButtonsAndTheTickRefresh) {
    MiniFrame& f = make();
    f.action(MiniFrame::kIncreaseTvg)->trigger();
    EXPECT_EQ(store.getChannel(3).TVG, 1);
    EXPECT_EQ(f.tvgBox()->text(), QStringLiteral("  1"));
    f.triggerCommand(MiniFrame::kDecreaseGain);
    // triggerCommand() takes the same command ids as the toolbar actions, so both ways into a
    // command are exercised here.
    EXPECT_EQ(store.getChannel(3).Gain, -1);
    EXPECT_EQ(f.gainBox()->text(), QStringLiteral(" 12"));  // 11.5 printed without decimals
    f.triggerCommand(MiniFrame::kNormalizeGain);
    EXPECT_EQ(store.getChannel(3).normalizeRequest, 1);
    {
        store.changeChannel(3, [&](DisplayChannelSettings& c) {
            c.AutoNormalizeOn = 1;
            c.AutoTvgOn = 1;
        });
    }
    // The boxes learn of the automatic modes only through this refresh, as the settings were
    // changed in the store behind the frame's back.
    f.refresh();
    EXPECT_FALSE(f.gainBox()->isEnabled());
    EXPECT_FALSE(f.tvgBox()->isEnabled());
    f.triggerCommand(MiniFrame::kIncreaseGain);  // the buttons still act
    // The result is 1, not 0, so the step does not simply add to the -1 left by kDecreaseGain; the
    // normalize request and the switch to automatic lie in between.
    EXPECT_EQ(store.getChannel(3).Gain, 1);
}

TEST_F(FloatingFrameTest, CloseLeavesTheFrameOpen) {
    MiniFrame& f = make();
    // A picture of the frame to look at: toolbar with its boxes over the pane frame with its views.
    const QImage picture = f.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(500, 400));
    picture.save(QString::fromStdString((test::testOutputDir() / "floating-frame.png").string()));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f.shownNormally());
    // The close box (which window managers draw anyway) puts the frame aside, minimised.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isMinimized());
    EXPECT_FALSE(f.shownNormally());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("High Frequency Sidescan"));
    // Once aside, the close box leaves it as it is; a frame hidden when minimised goes out of sight.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isMinimized());
    // Brings the frame back first, so that the next close has a shown frame to put aside.
    f.showNormal();
    f.setHiddenWhenMinimised(true);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isMinimized());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FloatingFrameTest, ResetDisplaysRestoresTheDefaultFractions) {
    MiniFrame& f = make();
    ASSERT_EQ(factory.made.size(), 4u);
    // All four views record under view channel 4, the one the frame was given, in slots 8 and 9.
    for (RecordingView* v : factory.made) v->channel = 4;
    panes.setChannelFractions(4, 0.4f, 0.7f);
    f.applyLayout();  // lays out from the operator's proportions; the views record them
    const int e = f.sideScanPanes()->storedHeight();
    // Repeats the layout's float arithmetic and its cut to whole pixels; computed in double, the
    // product could land on the other side of a whole number.
    EXPECT_EQ(factory.made[0]->height(), static_cast<int>(static_cast<float>(e - 10) * 0.4f));

    f.action(MiniFrame::kResetDisplays)->trigger();
    EXPECT_FLOAT_EQ(panes.rowFraction(4), 0.16f);
    EXPECT_FLOAT_EQ(panes.columnFraction(4), 0.5f);
    EXPECT_FALSE(panes.fractionsHeld(4));
    EXPECT_EQ(factory.made[0]->height(), static_cast<int>(static_cast<float>(e - 10) * 0.16f));
    // The column bar takes 11 pixels, and half of the remaining 489 is cut to 244.
    EXPECT_EQ(factory.made[0]->width(), (500 - 11) / 2);
    // The views recorded the reset sizes, so the next resize keeps the proportions.
    frame->resize(500, 401);
    // Captured again from whole-pixel pane sizes, so the fraction returns only approximately.
    EXPECT_NEAR(panes.rowFraction(4), 0.16, 0.02);
}

TEST_F(FloatingFrameTest, FrameLowerThanItsToolbar) {
    MiniFrame& f = make();
    const QRect before = f.sideScanPanes()->geometry();
    const int t = f.toolBar()->height();
    // Five pixels less than the toolbar needs: the height left for the panes is stored as 0 rather
    // than -5, and with no height to lay out the panes keep their old geometry.
    f.onSize(SizeType::Restored, 500, t - 5);
    EXPECT_EQ(f.sideScanPanes()->storedHeight(), 0);
    EXPECT_EQ(f.sideScanPanes()->geometry(), before);
}

// The letter buttons say what they do, and S stays down while its view channel's speed
// correction is on (whether the operator or a loaded setting turned it on).
TEST_F(FloatingFrameTest, LetterButtonsHaveTipsAndSShowsTheSpeedCorrection) {
    MiniFrame& f = make();
    DisplayState doc;
    f.setDocument(&doc);
    const std::pair<int, const char*> tips[] = {{MiniFrame::kNormalizeGain, "Normalize Gain"},
                                                {MiniFrame::kAutoSetTvg, "Auto Set TVG"},
                                                {MiniFrame::kToggleSpeedCorrection, "Toggle Speed Correction"},
                                                {MiniFrame::kResetDisplays, "Reset Displays"}};
    for (const auto& [id, tip] : tips) {
        ASSERT_NE(f.action(id), nullptr) << tip;
        EXPECT_EQ(f.action(id)->toolTip(), QString::fromLatin1(tip));
    }
    const int v = 4;  // the view channel of the fixture's frame
    ASSERT_EQ(doc.channels[v].speedCorrect, 0);
    EXPECT_FALSE(f.speedCorrectionShown());
    // The command acts on the document's view channel 4, not on settings channel 3, and the button
    // follows at once without a refresh.
    f.action(MiniFrame::kToggleSpeedCorrection)->trigger();
    EXPECT_NE(doc.channels[v].speedCorrect, 0);
    EXPECT_TRUE(f.speedCorrectionShown());
    f.action(MiniFrame::kToggleSpeedCorrection)->trigger();
    EXPECT_EQ(doc.channels[v].speedCorrect, 0);
    EXPECT_FALSE(f.speedCorrectionShown());
    doc.channels[v].speedCorrect = 1;  // a configuration loaded with it on
    // A value written straight into the document reaches the button only with the next refresh.
    f.refresh();
    EXPECT_TRUE(f.speedCorrectionShown());
}

TEST_F(FloatingFrameTest, SubBottomFrameHasNoSpeedCorrection) {
    MiniFrameSB f(store, factory, panes);
    f.assignChannels(0, 0);
    DisplayState doc;
    f.setDocument(&doc);
    EXPECT_EQ(f.action(MiniFrame::kToggleSpeedCorrection), nullptr);
    // With no such action in this frame the command must be ignored, not passed on to view channel
    // 0.
    f.triggerCommand(MiniFrame::kToggleSpeedCorrection);
    EXPECT_EQ(doc.channels[0].speedCorrect, 0);
    EXPECT_EQ(f.subBottomPanes()->selector(), 0);
    f.resize(400, 300);
    f.show();
    // The reflection view is made first here, whereas the pane frame for type 29 makes the
    // sub-bottom waveform before it.
    EXPECT_EQ(factory.made[0]->kind(), PaneView::Reflection);
    EXPECT_FALSE(factory.made[0]->isHidden());
}

}  // namespace
}  // namespace qv
