/*
 * Checks the rectangles layoutViews gives over tables of client widths and heights, and those of
 * initialViewLayout. Each table varies one dimension and holds the other at a size with room to
 * spare, so a wrong value points to one rule. The width decides whether there is a column of
 * recent views and where the main view starts; the height decides the number of rows and the main
 * view's height. The bottom view, label and controls follow the main view's lower edge.
 */
#include <gtest/gtest.h>

#include "targets/views/ViewLayout.h"

namespace qv::glimmark {
namespace {

// Height kept for the controls, which comes off the main view: at 700 high, 700 - 122 - 60 = 458,
// cut to the limit of 400.
constexpr int kControlRow = 60;

TEST(ViewLayout, Widths) {
    struct Case {
        int width;
        int recentCount;
        int recentLeft, recentRight;
        int mainLeft, mainRight;
    };
    // The recent views get the width less 825 and need 75 of it. At 900 they run from 5 to 80; at
    // 899 they go, and the main view starts at 5 and is 899 - 220 = 679 wide.
    const Case cases[] = {
        {1000, 6, 5, 125, 135, 735},
        {950, 6, 5, 125, 135, 735},
        {949, 6, 5, 125, 130, 730},  // recent views at most 120 wide
        {900, 6, 5, 80, 85, 685},
        {825 + 75, 6, 5, 80, 85, 685},
        {825 + 74, 0, 0, 0, 5, 684},
        {800, 0, 0, 0, 5, 585},
        {400, 0, 0, 0, 5, 400},  // CW - 220 below 200: CW - 5 wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const ViewLayout l = layoutViews(c.width, 700, kControlRow);
        EXPECT_EQ(l.recentCount, c.recentCount);
        EXPECT_EQ(l.mainView.left, c.mainLeft);
        EXPECT_EQ(l.mainView.right, c.mainRight);
        EXPECT_EQ(l.bottomView.left, c.mainLeft);
        EXPECT_EQ(l.bottomView.right, c.mainRight);
        if (c.recentCount > 0) {
            EXPECT_EQ(l.recentViews[0].left, c.recentLeft);
            EXPECT_EQ(l.recentViews[0].right, c.recentRight);
        }
    }
}

// The width of 1000 leaves room for the recent views, so the height alone sets their number: at
// 119, (119 - 50) / 70 is 0 rows. From 630 up six rows stand 100 apart; at 629 the step is 98.
TEST(ViewLayout, Heights) {
    struct Case {
        int height;
        int rows;
        int mainBottom;
        ViewRect firstRecent, lastRecent;
    };
    const Case cases[] = {
        {700, 6, 450, {5, 50, 125, 130}, {5, 550, 125, 630}},
        {630, 6, 450, {5, 50, 125, 130}, {5, 550, 125, 630}},
        // (629 - 50) / 70 = 8 rows, at most 6; h = (629 - 420 - 40) / 6 + 60 = 88, at most 80;
        // g = (629 - 540 - 40) / 6 + 10 = 18; main view 629 - 122 - 60 = 447 high, at most 400.
        {629, 6, 450, {5, 50, 125, 130}, {5, 50 + 5 * 98, 125, 50 + 5 * 98 + 80}},
        // 3 rows: h = (300 - 210 - 40) / 3 + 60 = 76, g = (300 - 258 - 40) / 3 + 10 = 10;
        // main view 300 - 122 - 60 = 118 high.
        {300, 3, 168, {5, 50, 125, 126}, {5, 222, 125, 298}},
        // Main view under 100: CH - 115, at least 35.
        {250, 2, 185, {5, 50, 125, 130}, {5, 150, 125, 230}},
        {150, 1, 85, {5, 50, 125, 130}, {5, 50, 125, 130}},
        {119, 0, 85, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const ViewLayout l = layoutViews(1000, c.height, kControlRow);
        EXPECT_EQ(l.recentCount, c.rows);
        EXPECT_EQ(l.mainView.top, 50);
        EXPECT_EQ(l.mainView.bottom, c.mainBottom);
        // These are fixed distances below the main view, even in a low window: at 119 the main
        // view ends at 85 and the controls start at 157, past the client area.
        EXPECT_EQ(l.bottomView.top, c.mainBottom + 25);
        EXPECT_EQ(l.bottomView.bottom, c.mainBottom + 65);
        EXPECT_EQ(l.labelTop, c.mainBottom + 7);
        EXPECT_EQ(l.controlsTop, c.mainBottom + 72);
        if (c.rows > 0) {
            EXPECT_EQ(l.recentViews[0], c.firstRecent);
            EXPECT_EQ(l.recentViews[static_cast<size_t>(c.rows - 1)], c.lastRecent);
        }
    }
}

// A height of 300 alone would allow 3 rows, but 800 is too narrow for the column, and the width
// wins.
TEST(ViewLayout, NoRecentViewsWhenTheWidthAllowsNone) {
    const ViewLayout l = layoutViews(800, 300, kControlRow);
    EXPECT_EQ(l.recentCount, 0);
}

// The layout before any size is known equals the one for 1000 by 700 in the tables above.
TEST(ViewLayout, InitialLayout) {
    const ViewLayout l = initialViewLayout();
    EXPECT_EQ(l.mainView, (ViewRect{135, 50, 735, 450}));
    EXPECT_EQ(l.bottomView, (ViewRect{135, 475, 735, 515}));
    EXPECT_EQ(l.recentViews[5], (ViewRect{5, 550, 125, 630}));
    EXPECT_EQ(l.recentCount, 6);
}

}  // namespace
}  // namespace qv::glimmark
