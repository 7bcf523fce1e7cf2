/*
 * Checks the two mouse edits of a shown target: moveTargetPoint turns a click in the main view
 * into a centre ping and sample, and confirmBottom turns one in the bottom view into a bottom
 * sample, an altitude and new measurements. Each test builds a ViewFixture, changes the values its
 * case needs and clicks at window coordinates. Expected numbers follow from the fixture's 0.15 m
 * samples and 0.5 m pixels.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "targets/geometry/PingFields.h"
#include "targets/geometry/TargetGeometry.h"
#include "targets/views/TargetEdits.h"
#include "tests/targets/support/ViewFixture.h"

namespace qv::glimmark {
namespace {

using EditFixture = test::ViewFixture;

TEST(MoveTargetPoint, TheClickedPingAndSampleBecomeTheTargetPoint) {
    EditFixture f;
    // Row 10 shows slot 10 (ping 90); column 40 is 10 + 40 x 0.5 = 30 m out, over 15 m.
    ASSERT_TRUE(moveTargetPoint(*f.t, f.place(), 140, 60));
    EXPECT_EQ(f.t->record.centrePing, 90);
    EXPECT_EQ(f.t->mainPing(), f.t->ping(10));
    // The slant range is hypot(30, 15) = 33.54 m, or 223.6 samples; adding 0.9 before the cut
    // gives 224.
    EXPECT_EQ(f.t->record.centreSample, static_cast<int>(std::hypot(30.0, 15.0) / 0.15 + 0.9));
}

TEST(MoveTargetPoint, PortCountsFromTheRightAndAConfirmedBottomGivesTheAltitude) {
    EditFixture f(true);
    f.t->record.bottomConfirmed = 1;
    // Altitude 0 replaces the 15 m of the ping's own bottom, so slant and ground range agree: 30 m
    // is sample 200, not 224.
    f.t->record.confirmedAltitude = 0;
    ASSERT_TRUE(moveTargetPoint(*f.t, f.place(), 260, 60));  // 40 pixels from the right edge
    EXPECT_EQ(f.t->record.centreSample, static_cast<int>(30.0 / 0.15 + 0.9));
}

TEST(MoveTargetPoint, SubBottomColumnsAndLimits) {
    EditFixture f(false, kSubBottomSystemType);
    // Column 5 shows slot 5; row 20 is 10 + 20 x 0.5 = 20 m: sample 133.3 past the bottom's 100.
    ASSERT_TRUE(moveTargetPoint(*f.t, f.place(), 105, 70));
    EXPECT_EQ(f.t->record.centrePing, 85);
    // 133.3 + 100 + 0.9 is cut to 234; depth counts straight down from the bottom, with no slant
    // correction.
    EXPECT_EQ(f.t->record.centreSample, static_cast<int>(20 / 0.15 + 100 + 0.9));
    // Far beyond the samples: the sample count.
    f.image.viewStartRange = 1e6;
    ASSERT_TRUE(moveTargetPoint(*f.t, f.place(), 105, 70));
    // The limit is the count itself, one more than the last index 1999.
    EXPECT_EQ(f.t->record.centreSample, 2000);
}

TEST(MoveTargetPoint, NothingChangesOffTheViewOrOnALineWithoutAPing) {
    EditFixture f;
    const PingRecord* main = f.t->mainPing();
    // The first four points lie just off the view, whose right and bottom edges are outside it.
    // The last two are rows 30 and 199, inside the view but without a slot.
    for (const auto& [x, y] : {std::pair{140, 49}, {140, 250}, {99, 60}, {300, 60}, {140, 50 + 30}, {140, 50 + 199}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_FALSE(moveTargetPoint(*f.t, f.place(), x, y));
        EXPECT_EQ(f.t->record.centrePing, 100);
        EXPECT_EQ(f.t->record.centreSample, 300);
        EXPECT_EQ(f.t->mainPing(), main);
    }
}

TEST(ConfirmBottom, ClickedSampleGivesTheConfirmedAltitude) {
    EditFixture f;
    // Row y = bottom - 3 shows slot first + 3 = 5; x = left + 70 is sample pair 70.
    ASSERT_TRUE(confirmBottom(*f.t, f.bottom, f.bottomRect, 170, 312));
    EXPECT_EQ(f.t->record.bottomConfirmed, 1);
    EXPECT_EQ(f.t->record.bottomSample, 140);
    // The start sample counts towards the altitude: 160 samples of 0.15 m are 24 m.
    EXPECT_DOUBLE_EQ(f.t->record.confirmedAltitude, (20 + 140) * 200000.0 * 1500 / 2e9);
}

TEST(ConfirmBottom, PortRowAtTheLastColumnIsTheRowsOffset) {
    EditFixture f(true);
    f.t->record.centreSample = 500;  // far enough out for 800 samples before the bottom
    // With the bottom at 1000 the row starts at sample 1000 - 800 = 200, and a port row has its
    // first pair in the last column.
    for (int s = 0; s < 41; ++s) f.t->ping(s)->data.reserved232 = 1000;
    ASSERT_TRUE(confirmBottom(*f.t, f.bottom, f.bottomRect, f.bottomRect.right - 1, 300));
    EXPECT_EQ(f.t->record.bottomSample, 200);
    // Confirmed once, the next click counts its offset from the confirmed bottom (200: none).
    ASSERT_TRUE(confirmBottom(*f.t, f.bottom, f.bottomRect, f.bottomRect.right - 1, 300));
    EXPECT_EQ(f.t->record.bottomSample, 0);
}

TEST(ConfirmBottom, IgnoredWithoutARowPing) {
    struct Case {
        const char* what;
        int firstPing;
        int x, y;
    };
    const Case cases[] = {
        {"no row drawn", -1, 170, 312},
        {"slot beyond the pings", 38, 170, 276},  // 38 + 39 = 77
        {"above the view", 2, 170, 274},
        {"right of the view", 2, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case starts with the bottom unconfirmed and at 0, so a change
        // made by any click would show.
        EditFixture f;
        f.bottom.bottomViewFirstPing = c.firstPing;
        EXPECT_FALSE(confirmBottom(*f.t, f.bottom, f.bottomRect, c.x, c.y));
        EXPECT_EQ(f.t->record.bottomConfirmed, 0);
        EXPECT_EQ(f.t->record.bottomSample, 0);
    }
}

TEST(ConfirmBottom, RecomputesTheStoredMeasurementsOverTheNewAltitude) {
    EditFixture f;
    TargetMeasurement& m = f.t->measurement;
    // Set to 9 so that the reset to 0 can be seen.
    m.xDistance = m.yDistance = m.totalDistance = 9;
    // Points are sample, ping, sample, ping; the distance along the track is stored apart and is
    // not worked out again.
    m.lengthPoints = {400, 90, 500, 90};
    m.lengthYDistance = 3;
    m.widthPoints = {400, 90, 450, 92};
    m.widthYDistance = 1;
    m.areaPoints = {300, 90, 600, 90};
    m.areaYDistance = 2;
    m.heightPoints = {200, 90, 260, 90};
    m.shadowLength = 7;
    ASSERT_TRUE(confirmBottom(*f.t, f.bottom, f.bottomRect, 170, 312));
    const double a = f.t->record.confirmedAltitude;  // 24 m
    // Needs a slant range of at least 24 m, sample 160 or beyond; the nearest used is 300.
    auto ground = [&](int s) { return std::sqrt(std::pow(s * 0.15, 2) - a * a); };
    EXPECT_EQ(m.xDistance, 0);
    EXPECT_EQ(m.yDistance, 0);
    EXPECT_EQ(m.totalDistance, 0);
    // ground(400) is 54.99 m and ground(500) 71.06 m, so the length is hypot(3, 16.07), about
    // 16.34 m.
    EXPECT_NEAR(m.length, std::hypot(3.0, ground(500) - ground(400)), 1e-9);
    EXPECT_NEAR(m.width, std::hypot(1.0, ground(450) - ground(400)), 1e-9);
    EXPECT_NEAR(m.area, 2 * (ground(600) - ground(300)), 1e-9);
    // The expectation comes from shadowHeight itself, so this checks that the new altitude is used
    // and all three results are stored, not the formula. The height above 0 rules out a match of
    // two empty results.
    const ShadowHeight h = shadowHeight(*f.t, 200, 260, a);
    EXPECT_GT(h.height, 0);
    EXPECT_DOUBLE_EQ(m.height, h.height);
    EXPECT_DOUBLE_EQ(m.shadowLength, h.shadowLength);
    EXPECT_DOUBLE_EQ(m.shadowRange, h.shadowRange);

    // A measurement never made stays 0.
    m.widthPoints = {};
    ASSERT_TRUE(confirmBottom(*f.t, f.bottom, f.bottomRect, 170, 312));
    // The first click left a width above 0 and widthYDistance is still 1, so the 0 must come from
    // the cleared points.
    EXPECT_EQ(m.width, 0);
}

}  // namespace
}  // namespace qv::glimmark
