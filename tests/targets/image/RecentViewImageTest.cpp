/*
 * Draws small synthetic targets with buildRecentView and checks single pixels, whole rows or
 * golden pictures. run makes the pings and recent makes the picture, so a test sets only the
 * target fields it is about. In the default 120 by 80 raster the centre ping is on row 40 for side
 * scan and in column 60 for sub-bottom.
 */
#include <gtest/gtest.h>

#include "targets/geometry/PingFields.h"
#include "targets/image/RecentViewImage.h"
#include "tests/targets/image/ImageGolden.h"
#include "tests/targets/support/SyntheticTarget.h"

namespace qv::glimmark {
namespace {

using test::makeTarget;
using test::PingSpec;
using test::TargetSpec;

std::vector<PingSpec> run(int count, int16_t speed, bool port = false) {
    PingSpec like;
    like.port = port;
    like.bottom = 100;
    std::vector<PingSpec> pings = test::pingRun(count, 1, speed, 100, like);
    for (PingSpec& p : pings) {
        const int32_t n = p.number;
        // Ping 30 reads 250, then six samples of 40, then 250 again: the spikes tell a mean from a
        // maximum, the base tells the pings apart. n is copied because the function outlives the
        // loop's reference p.
        p.value = [n](int k) { return static_cast<uint8_t>(k % 7 == 0 ? 250 : 10 + n); };
    }
    return pings;
}

RecentViewImage recent(const target& t, double pixelSize, int w = 120, int h = 80) {
    RecentViewImage v;
    // The raster must have its size before the build, which is given only the pixel size.
    v.raster.reset(w, h);
    buildRecentView(v, t, pixelSize);
    return v;
}

TEST(RecentView, TakesTheTargetsPaletteAndAveragesEachWindow) {
    TargetSpec s;
    s.centrePing = 30;
    s.groundRange = 3;
    auto t = makeTarget(s, run(60, 0));
    const RecentViewImage v = recent(*t, 0.25);
    EXPECT_EQ(v.dataColours[7], rgb(7, 248, 3));
    // Windows of 0.25 m are about 16 samples: a mean, never the 250 of every seventh sample.
    int data = 0;
    // Ping 30 has base 40, so 16 samples with two or three spikes average about 66 or 79.
    for (int x = 0; x < 120; ++x) {
        if (v.raster.overlay(x, 40) != ViewRaster::kShowData) continue;
        ++data;
        EXPECT_LT(v.raster.value(x, 40), 250) << x;
    }
    // Without this count the loop above would also pass on a row that shows no data.
    EXPECT_GT(data, 10);
    test::expectGolden("recentview-sidescan.ppm", test::ppmOf(v.raster, v.dataColours, ColourTables::initial().overlay));
}

TEST(RecentView, FirstPingOfEachHalfStartsNoMerge) {
    // Standing still: one ping a row, no merge after the centre as the main view does.
    TargetSpec s;
    s.centrePing = 30;
    auto t = makeTarget(s, run(60, 0));
    const RecentViewImage v = recent(*t, 0.25);
    // Ping 29 is the newest here, so row 40 shows it alone. Merging ping 30 into row 41 of the
    // other view would mix base 40 with 39 and break the match.
    RecentViewImage only29 = recent(*makeTarget([] { TargetSpec o; o.centrePing = 29; return o; }(), run(29, 0)), 0.25);
    for (int x = 0; x < 120; ++x) {
        ASSERT_EQ(v.raster.value(x, 41), only29.raster.value(x, 40)) << x;
    }
}

TEST(RecentView, AConfirmedBottomIsNotUsed) {
    TargetSpec s;
    s.centrePing = 30;
    s.groundRange = 3;
    auto plain = makeTarget(s, run(60, 50));
    auto confirmed = makeTarget(s, run(60, 50));
    confirmed->record.bottomConfirmed = 1;
    confirmed->record.confirmedAltitude = 4.0;
    // 4.0 m at 0.015 m per sample is sample 266, while the pings themselves keep their bottom at
    // sample 100, or 1.5 m.
    confirmed->record.bottomSample = 266;
    const RecentViewImage a = recent(*plain, 0.1);
    const RecentViewImage b = recent(*confirmed, 0.1);
    EXPECT_EQ(test::ppmOf(a.raster, a.dataColours, ColourTables::initial().overlay),
              test::ppmOf(b.raster, b.dataColours, ColourTables::initial().overlay));
}

TEST(RecentView, SubBottomColumns) {
    TargetSpec s;
    s.systemType = kSubBottomSystemType;
    s.centrePing = 40;
    auto t = makeTarget(s, run(100, 0));
    const RecentViewImage v = recent(*t, 0.05);
    // Column 60 shows ping 40 from a tenth of its altitude on: 0.15 m + 0.05 m is sample 14,
    // the window from sample 10 at 0.15 m is samples 12..15, one of them 250, three 50.
    EXPECT_EQ(v.raster.overlay(60, 0), ViewRaster::kShowData);
    EXPECT_EQ(v.raster.value(60, 0), 100);
    // Pings 1..100 fill columns 21..119 (centre 40 at 60); left of ping 1 nothing is drawn.
    EXPECT_EQ(v.raster.overlay(20, 0), ViewRaster::kFace);
    // Ping 1 is 39 pings before the centre, and 60 - 39 = 21.
    EXPECT_EQ(v.raster.overlay(21, 0), ViewRaster::kShowData);
    test::expectGolden("recentview-subbottom.ppm", test::ppmOf(v.raster, v.dataColours, ColourTables::initial().overlay));
}

TEST(RecentView, ZeroPixelSizeOrSpacingDrawsNoData) {
    TargetSpec s;
    s.centrePing = 30;
    for (const double p : {0.0, -1.0}) {
        auto t = makeTarget(s, run(60, 0));
        const RecentViewImage v = recent(*t, p);
        EXPECT_EQ(v.raster.overlay(60, 40), ViewRaster::kFace);
    }
    // No sound speed means no sample spacing. The row still belongs to a ping, so the pixel counts
    // as beyond its samples, whereas a bad pixel size leaves the bare face.
    s.soundSpeed = 0;
    auto t = makeTarget(s, run(60, 50));
    const RecentViewImage v = recent(*t, 0.25);
    EXPECT_EQ(v.raster.overlay(60, 40), OverlayBeyondPing);
}

}  // namespace
}  // namespace qv::glimmark
