// The pane layouts per system type, laid out on pane grids as the frames do: which panes the
// pinging frequencies and special displays hide, how the sets share the height, how the
// proportions are captured from the recorded pane sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "display/frames/PaneGrid.h"
#include "display/frames/PaneLayouts.h"

namespace qv {
namespace {

using R = SplitterRole;

TEST(PaneLayoutsTest, ArrangementPerSystemType) {
    struct Case {
        std::initializer_list<int> types;
        PaneArrangement arrangement;
    };
    const Case cases[] = {
        {{0, 4, 13, 14, 15, 20, 22, 26, 28, 32, 37, 40, 47, 52, 53, 67}, PaneArrangement::SideScanSets},
        {{1, 12, 18, 27, 30, 33}, PaneArrangement::SingleSideScanSet},
        {{5, 64, 65}, PaneArrangement::SubBottom},
        {{48, 49, 68}, PaneArrangement::TwoSubBottomRows},
        {{29, 50, 51}, PaneArrangement::SideScanAndSubBottom},
        {{62}, PaneArrangement::WaterfallsOnly},
        {{-1, 2, 3, 6, 11, 16, 36, 54, 63, 66, 69, 75, 76}, PaneArrangement::None},
    };
    for (const Case& c : cases) {
        for (int type : c.types) EXPECT_EQ(paneArrangement(SystemType{type}), c.arrangement) << "type " << type;
    }
}

// The sizes a layout gives, following the nesting of the classic arrangements.
class Laid {
public:
    Laid(PaneArrangement arrangement, const ClassicLayoutInputs& in)
        : layout_(classicLayout(arrangement, in)) {
        grid(R::Outer, arrangement == PaneArrangement::SideScanAndSubBottom ? 3 : 2,
             arrangement == PaneArrangement::SubBottom ? 2 : 1);
        if (arrangement == PaneArrangement::SubBottom) grids_.at(R::Outer) = PaneGrid(1, 2);
        grid(R::UpperSet, 2, 2);
        grid(R::LowerSet, 2, 2);
        grid(R::SubBottomRow, 1, 2);
        grid(R::SubBottomInner, 2, 1);
        grid(R::UpperRow, 1, 2);
        grid(R::LowerRow, 1, 2);
        grid(R::UpperInner, 2, 1);
        grid(R::LowerInner, 2, 1);
        for (const TrackSetting& t : layout_.settings) {
            PaneGrid& g = grids_.at(t.splitter);
            if (t.row) g.setRowInfo(t.index, t.ideal);
            else g.setColumnInfo(t.index, t.ideal);
        }
        PaneGrid& outer = grids_.at(R::Outer);
        outer.recalc(in.width, in.height);
        if (arrangement == PaneArrangement::TwoSubBottomRows) {
            place(R::UpperRow, outer.cell(0, 0));
            place(R::LowerRow, outer.cell(1, 0));
            place(R::UpperInner, grids_.at(R::UpperRow).cell(0, 0));
            place(R::LowerInner, grids_.at(R::LowerRow).cell(0, 0));
        } else if (arrangement == PaneArrangement::SubBottom) {
            place(R::SubBottomInner, outer.cell(0, 0));
        } else {
            place(R::UpperSet, outer.cell(0, 0));
            place(R::LowerSet, outer.cell(1, 0));
            if (arrangement == PaneArrangement::SideScanAndSubBottom) {
                place(R::SubBottomRow, outer.cell(2, 0));
                place(R::SubBottomInner, grids_.at(R::SubBottomRow).cell(0, 0));
            }
        }
    }
    const PaneGrid& operator[](R role) const { return grids_.at(role); }
    const PaneLayout& layout() const { return layout_; }

private:
    void grid(R role, int rows, int columns) { grids_.emplace(role, PaneGrid(rows, columns)); }
    void place(R role, const PaneRect& cell) { grids_.at(role).recalc(cell.width, cell.height); }

    PaneLayout layout_;
    std::map<R, PaneGrid> grids_;
};

ClassicLayoutInputs inputs(uint32_t pingFlags, int specialDisplay = 0) {
    ClassicLayoutInputs in;
    in.width = 811;
    in.height = 610;
    in.pingFlags = pingFlags;
    in.specialDisplay = specialDisplay;
    return in;
}

TEST(PaneLayoutsTest, SideScanSetsByPingingFrequencies) {
    {
        // Low frequency only: the upper set (view channel 1) is hidden, the lower fills the
        // frame with its waveform row (h - 10) x r0 high.
        const Laid laid(PaneArrangement::SideScanSets, inputs(1));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 0);
        EXPECT_EQ(laid[R::Outer].rowSize(1), 610);
        EXPECT_EQ(laid[R::LowerSet].rowSize(0), 96);  // 600 x 0.16
        EXPECT_EQ(laid[R::LowerSet].rowSize(1), 610 - 96 - 10);
        EXPECT_EQ(laid[R::LowerSet].columnSize(0), 400);  // 800 x 0.5
        EXPECT_EQ(laid[R::LowerSet].columnSize(1), 400);
    }
    {
        const Laid laid(PaneArrangement::SideScanSets, inputs(2));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 610);
        EXPECT_EQ(laid[R::Outer].rowSize(1), 0);
        EXPECT_EQ(laid[R::UpperSet].rowSize(0), 96);
    }
    {
        // Both: the sets share the height by paneFraction.
        ClassicLayoutInputs in = inputs(3);
        in.paneFraction = 0.75f;
        const Laid laid(PaneArrangement::SideScanSets, in);
        EXPECT_EQ(laid[R::Outer].rowSize(0), 450);
        EXPECT_EQ(laid[R::Outer].rowSize(1), 150);
        EXPECT_EQ(laid[R::UpperSet].rowSize(0), 70);  // 440 x 0.16 = 70.4
        EXPECT_EQ(laid[R::LowerSet].rowSize(0), 22);  // 140 x 0.16 = 22.4
        EXPECT_EQ(laid.layout().recompute, (std::vector<R>{R::Outer, R::UpperSet, R::LowerSet}));
    }
    {
        // A fraction of 0 hides the upper set.
        ClassicLayoutInputs in = inputs(3);
        in.paneFraction = 0.0f;
        const Laid laid(PaneArrangement::SideScanSets, in);
        EXPECT_EQ(laid[R::Outer].rowSize(0), 0);
        EXPECT_EQ(laid[R::Outer].rowSize(1), 610);
    }
}

TEST(PaneLayoutsTest, SingleSetTypesAlwaysHideTheUpperSet) {
    for (uint32_t flags : {0u, 1u, 2u, 3u, 7u}) {
        const Laid laid(PaneArrangement::SingleSideScanSet, inputs(flags));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 0) << flags;
        EXPECT_EQ(laid[R::Outer].rowSize(1), 610) << flags;
    }
    for (int type : {1, 12, 18, 27, 30, 33}) EXPECT_EQ(paneArrangement(SystemType{type}), PaneArrangement::SingleSideScanSet);
}

TEST(PaneLayoutsTest, NothingWithoutASize) {
    EXPECT_TRUE(classicLayout(PaneArrangement::SideScanSets, ClassicLayoutInputs{}).empty());
    ClassicLayoutInputs in = inputs(1);
    in.height = 0;
    EXPECT_TRUE(classicLayout(PaneArrangement::SideScanSets, in).empty());
    EXPECT_TRUE(classicLayout(PaneArrangement::None, inputs(1)).empty());
}

TEST(PaneLayoutsTest, SubBottomArrangement) {
    const Laid laid(PaneArrangement::SubBottom, inputs(0));
    EXPECT_EQ(laid[R::Outer].columnSize(0), 709);  // 811 x 0.875 = 709.6
    EXPECT_EQ(laid[R::Outer].columnSize(1), 811 - 709 - 11);
    EXPECT_EQ(laid[R::SubBottomInner].rowSize(0), 60);  // 600 x 0.1
}

TEST(PaneLayoutsTest, TwoSubBottomRowsFollowTheFirstSubsystem) {
    // Transmitting without an alternate pulse: the upper row (sub-bottom slot 1) is hidden.
    ClassicLayoutInputs in = inputs(0);
    in.bothSubBottomRows = bothSubBottomRowsShown(1, "");
    Laid one(PaneArrangement::TwoSubBottomRows, in);
    EXPECT_EQ(one[R::Outer].rowSize(0), 0);
    EXPECT_EQ(one[R::Outer].rowSize(1), 610);
    EXPECT_EQ(one[R::LowerInner].rowSize(0), 0);  // no special display: reflection row hidden

    in.bothSubBottomRows = bothSubBottomRowsShown(0, "");
    Laid both(PaneArrangement::TwoSubBottomRows, in);
    EXPECT_EQ(both[R::Outer].rowSize(0), 300);
    EXPECT_EQ(both[R::Outer].rowSize(1), 300);
    EXPECT_TRUE(bothSubBottomRowsShown(1, "Chirp 2-12"));

    in.specialDisplay = 1;
    Laid special(PaneArrangement::TwoSubBottomRows, in);
    EXPECT_EQ(special[R::UpperInner].rowSize(0), 60);  // the top fifth
    EXPECT_EQ(special[R::UpperRow].columnSize(0), 709);
}

TEST(PaneLayoutsTest, SideScanAndSubBottomBySpecialDisplay) {
    {
        // Only the sub-bottom row; the reflection row follows the (zero) lower set height.
        const Laid laid(PaneArrangement::SideScanAndSubBottom, inputs(3, 3));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 0);
        EXPECT_EQ(laid[R::Outer].rowSize(1), 0);
        EXPECT_EQ(laid[R::Outer].rowSize(2), 610);
        EXPECT_EQ(laid[R::SubBottomInner].rowSize(0), 0);
        EXPECT_EQ(laid[R::SubBottomInner].rowSize(1), 610);
    }
    {
        // Upper set only, its waveform row hidden.
        const Laid laid(PaneArrangement::SideScanAndSubBottom, inputs(3, 1));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 610);
        EXPECT_EQ(laid[R::UpperSet].rowSize(0), 0);
        EXPECT_EQ(laid[R::UpperSet].rowSize(1), 610);
    }
    {
        // No special display: side-scan gets 80 % split by paneFraction, sub-bottom the rest.
        const Laid laid(PaneArrangement::SideScanAndSubBottom, inputs(3, 0));
        EXPECT_EQ(laid[R::Outer].rowSize(0), 240);  // 480 x 0.5
        EXPECT_EQ(laid[R::Outer].rowSize(1), 240);
        EXPECT_EQ(laid[R::Outer].rowSize(2), 610 - 480 - 20);
        EXPECT_EQ(laid.layout().ideal(R::SubBottomInner, true, 0), 24);  // 240 x 0.1
    }
}

TEST(PaneLayoutsTest, WaterfallsOnly) {
    const Laid low(PaneArrangement::WaterfallsOnly, inputs(1));
    EXPECT_EQ(low[R::Outer].rowSize(0), 0);
    EXPECT_EQ(low[R::LowerSet].rowSize(0), 610);
    const Laid both(PaneArrangement::WaterfallsOnly, inputs(3));
    EXPECT_EQ(both[R::Outer].rowSize(0), 300);
    EXPECT_EQ(both[R::UpperSet].columnSize(0), 400);
}

TEST(PaneLayoutsTest, FloatingLayoutsNeedASize) {
    EXPECT_TRUE(floatingSideScanLayout(300, 40, 0.16f, 0.5f).empty());
    EXPECT_TRUE(floatingSideScanLayout(40, 300, 0.16f, 0.5f).empty());
    const PaneLayout laid = floatingSideScanLayout(300, 41, 0.16f, 0.5f);
    ASSERT_FALSE(laid.empty());
    EXPECT_EQ(laid.ideal(R::Outer, true, 0), 4);  // 31 x 0.16
    EXPECT_EQ(laid.ideal(R::Outer, false, 0), 144);  // 289 x 0.5
    EXPECT_TRUE(floatingSubBottomLayout(0, 100).empty());
    EXPECT_EQ(floatingSubBottomLayout(200, 110).ideal(R::SubBottomInner, true, 1), 90);
}

// The floating sub-bottom frame's waveform column: the rest beside seven eighths where that is
// wide enough to read the trace, else a usable width taken from the waterfall (160 pixels, a
// quarter of a narrower frame). The sub-bottom arrangement of the pane frame keeps its eighth
// (SubBottomArrangement).
TEST(PaneLayoutsTest, FloatingSubBottomWaveformKeepsAUsableWidth) {
    const struct {
        int width;
        int waterfall;
    } cases[] = {
        {1400, 1225},  // 1400 x 0.875: the waveform's 164 pixels are enough
        {1096, 925},   // 959 would leave 126
        {576, 421},    // the default frame on a 1680-pixel screen: 504 would leave 61
        {200, 139},    // a quarter of it
    };
    for (const auto& c : cases) {
        const PaneLayout laid = floatingSubBottomLayout(c.width, 300);
        EXPECT_EQ(laid.ideal(R::Outer, false, 0), c.waterfall) << c.width;
        EXPECT_GE(c.width - c.waterfall - 11, std::min(160, c.width / 4)) << c.width;
    }
}

TEST(PaneLayoutsTest, StartsWithTheDefaultProportions) {
    PaneLayoutState panes;
    EXPECT_FLOAT_EQ(panes.paneFraction(), 0.5f);
    EXPECT_FLOAT_EQ(panes.rowFraction(5), 0.16f);
    EXPECT_FLOAT_EQ(panes.columnFraction(0), 0.5f);
}

TEST(PaneLayoutsTest, ClassicCaptureFromRecordedSizes) {
    PaneLayoutState panes;
    // The operator dragged the bar between the sets: upper 300 high, lower 100.
    panes.waveformPaneResized(2, 0, 60);
    panes.waterfallPaneResized(2, 300, 240);
    panes.waveformPaneResized(0, 0, 25);
    panes.waterfallPaneResized(0, 0, 75);
    panes.waterfallPaneResized(3, 100, 0);
    panes.captureClassicFractions();
    EXPECT_FLOAT_EQ(panes.paneFraction(), 0.75f);
    EXPECT_FLOAT_EQ(panes.rowFraction(1), 0.2f);
    EXPECT_FLOAT_EQ(panes.rowFraction(0), 0.25f);
    EXPECT_FLOAT_EQ(panes.columnFraction(1), 0.75f);
    EXPECT_FLOAT_EQ(panes.columnFraction(0), 0.0f);  // channel 0 recorded no widths

    PaneLayoutState fresh;
    fresh.captureClassicFractions();
    EXPECT_FLOAT_EQ(fresh.paneFraction(), 0.0f);
}

TEST(PaneLayoutsTest, FloatingCaptureKeepsFractionsWithoutRecordedSizes) {
    PaneLayoutState panes;
    panes.captureFloatingFractions(3);
    EXPECT_FLOAT_EQ(panes.rowFraction(3), kDefaultRowFraction);
    EXPECT_FLOAT_EQ(panes.columnFraction(3), kDefaultColumnFraction);
    panes.waveformPaneResized(6, 100, 50);
    panes.waterfallPaneResized(6, 100, 150);
    panes.waterfallPaneResized(7, 300, 0);
    panes.captureFloatingFractions(3);
    EXPECT_FLOAT_EQ(panes.rowFraction(3), 0.25f);
    EXPECT_FLOAT_EQ(panes.columnFraction(3), 0.25f);
    panes.resetFractions(3);
    EXPECT_FLOAT_EQ(panes.rowFraction(3), 0.16f);
    EXPECT_FLOAT_EQ(panes.columnFraction(3), 0.5f);
}

// The main frame's layout resets: the set share follows the requested frequencies, the single
// set drops the upper one, the side modes move both sets' port columns.
TEST(PaneLayoutsTest, LayoutResetsStoreTheirProportions) {
    struct Case {
        uint32_t pingFlags;
        float paneFraction;
    } cases[] = {{1, 0.0f}, {2, 1.0f}, {3, 0.5f}, {0, 0.5f}};
    for (const Case& c : cases) {
        PaneLayoutState panes;
        panes.setChannelFractions(0, 0.3f, 0.3f);
        panes.setChannelFractions(1, 0.4f, 0.4f);
        panes.setStandardFractions(c.pingFlags);
        EXPECT_FLOAT_EQ(panes.paneFraction(), c.paneFraction) << c.pingFlags;
        EXPECT_FLOAT_EQ(panes.rowFraction(0), 0.16f);
        EXPECT_FLOAT_EQ(panes.rowFraction(1), 0.16f);
        EXPECT_FLOAT_EQ(panes.columnFraction(1), 0.4f);  // columns are the side modes'
    }
    PaneLayoutState panes;
    panes.setSingleSideScanFractions();
    EXPECT_FLOAT_EQ(panes.paneFraction(), 0.0f);
    EXPECT_FLOAT_EQ(panes.rowFraction(0), 0.08f);
    EXPECT_FLOAT_EQ(panes.rowFraction(1), 0.0f);
    panes.setSideColumnFractions(0.0f);
    EXPECT_FLOAT_EQ(panes.columnFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(panes.columnFraction(1), 0.0f);
    EXPECT_FLOAT_EQ(panes.columnFraction(2), 0.5f);
}

// Sizes caused while a frame lays its panes out, and panes out of range, are not recorded.
TEST(PaneLayoutsTest, RecordsOnlyTheOperatorsPaneSizes) {
    PaneLayoutState panes;
    panes.waterfallPaneResized(11, 120, 80);
    panes.startResizing();
    panes.waterfallPaneResized(11, 300, 300);
    panes.endResizing();
    EXPECT_EQ(panes.waterfallPane(11).width, 120);
    EXPECT_EQ(panes.waterfallPane(11).height, 80);
    panes.waveformPaneResized(12, 50, 50);
    panes.waveformPaneResized(-1, 50, 50);
    EXPECT_EQ(panes.waveformPane(12).width, 0);
    panes.holdFractions(6, true);  // no such view channel
    EXPECT_FALSE(panes.fractionsHeld(6));
    panes.holdFractions(5, true);
    EXPECT_TRUE(panes.fractionsHeld(5));
}

}  // namespace
}  // namespace qv
