// Where a window goes when every place on the screen meets something the operator watches, and
// how tall the room between a main window's bars is, and a frame's margins: plain rectangles,
// no window.
#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <string>
#include <vector>

#include "ui/WindowPlacement.h"

namespace qv::ui {
namespace {

std::string text(const QRect& r) {
    return r.isValid() ? std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left()) +
                             "+" + std::to_string(r.top())
                       : "none";
}

// A frame read while the window manager is still making it (a pixel square inside the client
// area) is no frame: a window placed by its margins would take the wrong place and grow.
TEST(FrameMargins, AreThoseOfAFrameThatHoldsTheClient) {
    const QRect client(1, 111, 234, 112);
    const struct {
        const char* name;
        QRect frame;
        QMargins expected;
    } cases[] = {
        {"framed: title bar and borders", QRect(0, 91, 236, 133), QMargins(1, 20, 1, 1)},
        {"not framed", client, QMargins()},
        {"a frame not sized yet", QRect(1, 91, 1, 1), QMargins()},
        {"a frame narrower than the client", QRect(0, 91, 200, 133), QMargins()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameMarginsBetween(c.frame, client), c.expected);
    }
}

TEST(LeastCoveringPlace, TakesThePlaceClearOfTheBarsThatHidesTheLeast) {
    const QRect screen(0, 0, 1000, 800);
    const QRect bars(0, 0, 1000, 100);      // menus and toolbars
    const QRect status(0, 700, 1000, 40);   // status lines
    const QRect readout(0, 300, 200, 80);   // small
    const QRect waterfall(500, 100, 500, 600);
    const struct {
        const char* name;
        QRect frame;
        std::vector<QRect> never;
        std::vector<QRect> rather;
        QRect expected;
    } cases[] = {
        {"free where it is: stays", QRect(100, 150, 300, 100), {bars, status}, {readout, waterfall}, QRect(100, 150, 300, 100)},
        {"over a readout with a free place: goes there, the nearest",
         QRect(0, 280, 300, 100),
         {bars, status},
         {readout, waterfall},
         QRect(0, 200, 300, 100)},
        {"no free place: over the small readout rather than the waterfall",
         QRect(0, 100, 450, 600),
         {bars, status},
         {readout, waterfall, QRect(0, 100, 50, 600)},
         QRect(50, 100, 450, 600)},
        {"never over the status lines, whatever it covers instead",
         QRect(0, 150, 1000, 550),
         {bars, status},
         {waterfall},
         QRect(0, 150, 1000, 550)},
        {"no place clear of the bars: none", QRect(0, 100, 400, 650), {bars, status}, {}, QRect()},
        {"a rectangle listed twice weighs twice: over the other one",
         QRect(0, 100, 1000, 300),
         {bars, status},
         {QRect(0, 100, 1000, 300), QRect(0, 100, 1000, 300), QRect(0, 400, 1000, 300)},
         QRect(0, 400, 1000, 300)},
        {"below the status lines when only there is free",
         QRect(0, 100, 1000, 60),
         {bars, status, QRect(0, 100, 1000, 600)},
         {},
         QRect(0, 740, 1000, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = leastCoveringPlace(c.frame, c.never, c.rather, screen);
        EXPECT_EQ(text(place), text(c.expected));
    }
}

// A dialog opened beside the main window counts the windows open beside it as it counts the
// readouts: free of them where there is room, never on one where there is not.
TEST(PlaceClearOf, LeavesTheOpenWindowsVisibleWhereThereIsRoom) {
    const QRect screen(0, 0, 1000, 800);
    const QRect bars(0, 0, 1000, 100);
    const QRect status(0, 700, 1000, 40);
    const QRect left(0, 100, 500, 600);
    const QRect right(500, 100, 500, 600);
    const QRect leftTitle(0, 100, 500, 23);
    const QRect rightTitle(500, 100, 500, 23);
    const QRect readout(0, 600, 300, 100);
    const struct {
        const char* name;
        QRect frame;
        KeepClearOf keep;
        QRect expected;  // invalid: only where it must not be is checked
        QRect mustNotMeet;
    } cases[] = {
        {"free where it is: stays", QRect(600, 150, 300, 100), {{bars, status}, {readout}, {QRect(0, 100, 400, 300)}},
         QRect(600, 150, 300, 100), QRect()},
        {"on an open window with room under it: under it", QRect(0, 120, 300, 100),
         {{bars, status}, {readout}, {QRect(0, 100, 400, 300)}}, QRect(0, 400, 300, 100), QRect()},
        {"the screen full of windows: never exactly on one", left, {{bars, status}, {}, {left, leftTitle, right, rightTitle}},
         QRect(), QRect(left.topLeft(), QSize(1, 1))},
        {"the screen full of windows: still clear of a readout", QRect(0, 400, 300, 300),
         {{bars, status}, {readout}, {left, leftTitle, right, rightTitle}}, QRect(), readout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = placeClearOf(c.frame, c.keep, screen);
        ASSERT_TRUE(place.isValid());
        EXPECT_EQ(place.size(), c.frame.size());
        if (c.expected.isValid()) {
            EXPECT_EQ(text(place), text(c.expected));
        }
        if (c.mustNotMeet.isValid()) {
            EXPECT_FALSE(place.intersects(c.mustNotMeet)) << text(place);
        }
        for (const QRect& never : c.keep.never) EXPECT_FALSE(place.intersects(never)) << text(place);
    }
}

// A dialog that grows by itself (a refusal word widens it) keeps its place: it grows where
// there is room and still holds the rectangle it had, where the pointer was.
TEST(GrownInPlace, GrowsWhereThereIsRoomHoldingWhereItWas) {
    const QRect screen(0, 0, 1680, 1050);
    const QRect bars(0, 0, 1100, 70);
    const QRect status(0, 260, 1100, 40);
    const QRect subBottom(1100, 0, 580, 300);  // a transmitting waterfall beside the main window
    const KeepClearOf keep{{bars, status}, {subBottom}, {}};
    const struct {
        const char* name;
        QRect before;
        QSize size;
        KeepClearOf keep;
        QRect expected;
    } cases[] = {
        {"room to the right: keeps its left edge", QRect(1103, 24, 348, 891), QSize(420, 891), keep,
         QRect(1103, 24, 420, 891)},
        {"no room to the right: grows leftwards", QRect(1300, 24, 348, 891), QSize(500, 891), keep,
         QRect(1180, 24, 500, 891)},
        {"down over the status lines: grows upwards", QRect(40, 150, 300, 100), QSize(300, 150), keep,
         QRect(40, 110, 300, 150)},
        {"over a readout on one side: grows to the other", QRect(700, 400, 300, 200), QSize(400, 200),
         {{bars, status}, {QRect(1010, 400, 200, 100)}, {}}, QRect(610, 400, 400, 200)},
        {"no room between the bars: none", QRect(40, 100, 300, 150), QSize(300, 200), keep, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = grownInPlace(c.before, c.size, c.keep, screen);
        EXPECT_EQ(text(place), text(c.expected));
        if (place.isValid()) {
            EXPECT_TRUE(place.contains(c.before)) << text(place);
        }
    }
}

TEST(TallestFreeBand, IsTheTallestRowsBetweenTheBars) {
    const QRect screen(0, 0, 1024, 768);
    const struct {
        const char* name;
        std::vector<QRect> never;
        QRect expected;
    } cases[] = {
        {"a maximised window: between its toolbars and its status lines",
         {QRect(0, 0, 1024, 64), QRect(0, 724, 1024, 44)},
         QRect(0, 64, 1024, 660)},
        {"a window at the top: under its status lines", {QRect(0, 0, 1024, 70), QRect(0, 250, 1024, 45)}, QRect(0, 295, 1024, 473)},
        {"overlapping bars count once", {QRect(0, 0, 500, 100), QRect(300, 50, 500, 100)}, QRect(0, 150, 1024, 618)},
        {"nothing to keep clear: the whole screen", {}, screen},
        {"bars off the screen are left out", {QRect(0, -100, 1024, 50), QRect(0, 800, 1024, 50)}, screen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(tallestFreeBand(c.never, screen)), text(c.expected));
    }
}

}  // namespace
}  // namespace qv::ui
