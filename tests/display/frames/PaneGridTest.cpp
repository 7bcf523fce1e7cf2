// The pane grid's arithmetic: ideal sizes with a minimum, hidden tracks, the last track taking
// the rest, the bars between shown tracks, and dragging a bar.

#include <gtest/gtest.h>

#include <vector>

#include "display/frames/PaneGrid.h"

namespace qv {
namespace {

struct TrackCase {
    const char* name;
    std::vector<PaneTrack> tracks;
    int extent;
    int bar;
    std::vector<int> sizes;
};

TEST(PaneGridTest, TracksFollowTheStaticSplitterRules) {
    const TrackCase cases[] = {
        {"ideal then rest, row bar", {{100}, {0}}, 500, kRowBar, {100, 390}},
        {"ideal then rest, column bar", {{100}, {0}}, 500, kColumnBar, {100, 389}},
        {"ideal below minimum hides the track", {{9}, {0}}, 500, kRowBar, {0, 500}},
        {"ideal of exactly the minimum shows", {{10}, {0}}, 500, kRowBar, {10, 480}},
        {"first takes all: the last is hidden", {{500}, {0}}, 500, kRowBar, {500, 0}},
        {"too little left for the last: the first takes it", {{485}, {0}}, 500, kRowBar, {500, 0}},
        {"exactly the minimum left for the last", {{480}, {0}}, 500, kRowBar, {480, 10}},
        {"ideal beyond the extent is clipped", {{900}, {0}}, 500, kRowBar, {500, 0}},
        {"hidden middle track takes no bar", {{100}, {0}, {0}}, 500, kRowBar, {100, 0, 390}},
        {"three shown tracks, two bars", {{100}, {100}, {0}}, 500, kRowBar, {100, 100, 280}},
        {"middle track squeezed out", {{480}, {100}, {0}}, 500, kRowBar, {480, 10, 0}},
        {"negative extent lays out nothing", {{100}, {0}}, -5, kRowBar, {0, 0}},
        {"one track takes everything", {{0}}, 77, kRowBar, {77}},
    };
    for (const TrackCase& c : cases) {
        EXPECT_EQ(layoutTracks(c.tracks, c.extent, c.bar), c.sizes) << c.name;
    }
}

TEST(PaneGridTest, CellsAndBarsOfALayout) {
    PaneGrid grid(2, 2);
    grid.setRowInfo(0, 78);
    grid.setColumnInfo(0, 239);
    grid.recalc(500, 500);
    EXPECT_EQ(grid.rowSize(0), 78);
    EXPECT_EQ(grid.rowSize(1), 500 - 78 - kRowBar);
    EXPECT_EQ(grid.columnSize(1), 500 - 239 - kColumnBar);
    const PaneRect lowerRight = grid.cell(1, 1);
    EXPECT_EQ(lowerRight.x, 239 + kColumnBar);
    EXPECT_EQ(lowerRight.y, 78 + kRowBar);
    EXPECT_TRUE(lowerRight.visible());

    // The bar between the rows and the one between the columns.
    auto rowBar = grid.barAt(5, 80);
    ASSERT_TRUE(rowBar.has_value());
    EXPECT_TRUE(rowBar->betweenRows);
    EXPECT_EQ(rowBar->track, 0);
    auto columnBar = grid.barAt(245, 300);
    ASSERT_TRUE(columnBar.has_value());
    EXPECT_FALSE(columnBar->betweenRows);
    EXPECT_FALSE(grid.barAt(100, 200).has_value());

    // Dragged down the upper row grows; dragged above its minimum it goes away.
    grid.dragBar(*rowBar, 300);
    grid.recalc(500, 500);
    EXPECT_EQ(grid.rowSize(0), 300);
    grid.dragBar(*rowBar, 6);
    grid.recalc(500, 500);
    EXPECT_EQ(grid.rowSize(0), 0);
    EXPECT_FALSE(grid.cell(0, 0).visible());
    EXPECT_EQ(grid.rowSize(1), 500);
}

}  // namespace
}  // namespace qv
