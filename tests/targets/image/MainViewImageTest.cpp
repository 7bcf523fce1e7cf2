#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "targets/geometry/PingFields.h"
#include "targets/image/MainViewImage.h"
#include "tests/targets/image/ImageGolden.h"
#include "tests/targets/support/SyntheticTarget.h"

namespace qv::glimmark {
namespace {

using test::makeTarget;
using test::PingSpec;
using test::TargetSpec;

constexpr int W = 200;
constexpr int H = 120;

// Bands across range that differ from ping to ping, so merges and mirrors show.
std::function<uint8_t(int)> stripes(int32_t number) {
    return [number](int k) { return static_cast<uint8_t>(20 + ((k / 12 + number * 5) % 46) * 5); };
}

// count pings numbered 1.. at 0.015 m per sample (400 samples, 6 m), bottom at sample 100.
std::vector<PingSpec> run(int count, int16_t speed, uint32_t stepMs, bool port = false) {
    PingSpec like;
    like.port = port;
    like.bottom = 100;
    like.timeMs = 36000000;
    std::vector<PingSpec> pings = test::pingRun(count, 1, speed, stepMs, like);
    for (PingSpec& p : pings) p.value = stripes(p.number);
    return pings;
}

struct View {
    View(const TargetSpec& spec, const std::vector<PingSpec>& pings, double pixelSize = 0.05,
         double altitude = 1.5)
        : t(makeTarget(spec, pings)) {
        tables.setPalette(t->record.palette);
        image.resize(W, H);
        buildMainView(image, t.get(), {pixelSize, altitude}, tables);
    }
    LinePings line(int i) const { return image.lineToPing[static_cast<size_t>(i)]; }
    std::string ppm() const { return test::ppmOf(image.raster, tables.data, tables.overlay); }
    const uint8_t* row(int y) const { return image.raster.dataRow(y); }

    std::unique_ptr<target> t;
    ColourTables tables = ColourTables::initial();
    MainViewImage image;
};

TargetSpec sideScan(int32_t centre, double groundRange = 3) {
    TargetSpec s;
    s.centrePing = centre;
    s.groundRange = groundRange;
    return s;
}

// Every pixel of targetImage is the colour the view shows there.
void expectImageMatchesView(const View& v) {
    int mismatches = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t o = v.image.raster.overlay(x, y);
            const Rgb expected = o == ViewRaster::kFace ? rgb(223, 223, 223)
                                                        : test::shownColour(v.image.raster, x, y, v.tables.data, v.tables.overlay);
            mismatches += v.image.imagePixel(x, y) != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(MainView, StandingStillDrawsOnePingPerRowWithTheCentreMergedOnce) {
    View v(sideScan(30), run(60, 0, 100));
    const int c = 29;  // slot of ping 30
    EXPECT_EQ(v.line(H / 2), (LinePings{c, c}));
    EXPECT_EQ(v.line(H / 2 + 1), (LinePings{c - 1, c}));
    for (int r = H / 2 + 2; r < H / 2 + 2 + (c - 1); ++r) {
        const int slot = c - 1 - (r - (H / 2 + 1));
        EXPECT_EQ(v.line(r), (LinePings{slot, slot})) << "row " << r;
    }
    // Older pings run out before the rows: the rest of the lower half shows nothing.
    EXPECT_EQ(v.line(H / 2 + 1 + c), (LinePings{}));
    EXPECT_EQ(v.line(H - 1), (LinePings{}));
    // Upper half: the ping after the centre alone, then merged with the next, then one a row.
    EXPECT_EQ(v.line(H / 2 - 1), (LinePings{c + 1, c + 1}));
    EXPECT_EQ(v.line(H / 2 - 2), (LinePings{c + 1, c + 2}));
    EXPECT_EQ(v.line(H / 2 - 3), (LinePings{c + 3, c + 3}));
    EXPECT_EQ(v.line(H / 2 - 30), (LinePings{59, 59}));  // the newest ping
    EXPECT_EQ(v.line(H / 2 - 31), (LinePings{}));
    EXPECT_EQ(v.line(0), (LinePings{}));

    // The merged row keeps the larger value of the two pings, pixel by pixel.
    View alone(sideScan(29), run(60, 0, 100));  // row H/2 shows ping 29 alone
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(v.row(H / 2 + 1)[x], std::max(v.row(H / 2)[x], alone.row(H / 2)[x])) << x;
    }
    EXPECT_NE(std::memcmp(v.row(H / 2), alone.row(H / 2), W), 0);
    test::expectGolden("mainview-standing.ppm", v.ppm());
    expectImageMatchesView(v);
}

TEST(MainView, SlowPingsAtCoarsePixelsMergeUntilTheyMakeARow) {
    // 10 m per pixel, 5 knots, 100 ms: 0.257 m a ping, 0.026 rows, counted as 0.04.
    std::vector<PingSpec> pings = run(200, 50, 100);
    for (PingSpec& p : pings) {  // 4000 samples of 0.15 m
        p.samples = 4000;
        p.intervalNs = 200000;
    }
    View v(sideScan(100, 500), pings, 10.0);
    const int c = 99;
    EXPECT_EQ(v.line(H / 2), (LinePings{c, c}));
    const LinePings first = v.line(H / 2 + 1);
    const LinePings second = v.line(H / 2 + 2);
    EXPECT_EQ(first.last, c);
    EXPECT_EQ(c - first.first, 25) << "the centre and the 25 pings before it";
    EXPECT_EQ(second.last, first.first - 1);
    EXPECT_EQ(second.last - second.first + 1, 25);
    test::expectGolden("mainview-merged.ppm", v.ppm());
    expectImageMatchesView(v);
}

TEST(MainView, AGapOfMoreThanFourSecondsCountsOneRow) {
    // 5 knots, 100 ms at 0.05 m per pixel: 5.1 rows a ping; before ping 26 the data stopped 5 s.
    std::vector<PingSpec> pings = run(60, 50, 100);
    for (PingSpec& p : pings) {
        if (p.number >= 26) p.timeMs += 5000;
    }
    View v(sideScan(30), pings);
    int rowsOf25 = 0, rowsOf26 = 0;
    for (int r = 0; r < H; ++r) {
        rowsOf25 += v.line(r) == LinePings{24, 24};
        rowsOf26 += v.line(r) == LinePings{25, 25};
    }
    EXPECT_EQ(rowsOf25, 1) << "the ping after the gap (going back) takes one row and its fraction";
    EXPECT_EQ(rowsOf26, 5);
    test::expectGolden("mainview-gap.ppm", v.ppm());
}

TEST(MainView, PortTargetsAreMirrored) {
    View star(sideScan(30, 4), run(60, 0, 100));
    View port(sideScan(30, 4), run(60, 0, 100, true));
    EXPECT_EQ(port.image.markColumn, W - 1 - star.image.markColumn);
    for (int y : {H / 2, H / 2 + 5, 3}) {
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(port.image.raster.value(x, y), star.image.raster.value(W - 1 - x, y));
            ASSERT_EQ(port.image.raster.overlay(x, y), star.image.raster.overlay(W - 1 - x, y));
        }
    }
    // The near range is at the right edge, the far range beyond the samples at the left.
    EXPECT_EQ(port.image.raster.overlay(W - 1, H / 2), ViewRaster::kShowData);
    EXPECT_EQ(port.image.raster.overlay(0, H / 2), OverlayBeyondPing);
    test::expectGolden("mainview-port.ppm", port.ppm());
    expectImageMatchesView(port);
}

TEST(MainView, BeyondTheLastSampleIsDarkBlueInViewAndImage) {
    std::vector<PingSpec> pings = run(60, 0, 100);
    pings[29].samples = 200;  // ping 30 ends at 3 m slant range
    View v(sideScan(30), pings);
    const Rgb darkBlue = rgb(4, 12, 100);
    int x = 0;
    while (x < W && v.image.raster.overlay(x, H / 2) == ViewRaster::kShowData) ++x;
    ASSERT_GT(x, 0);
    ASSERT_LT(x, W);
    // Ground range of column x: 0.15 + (x + 1) x 0.05 m; over 1.5 m altitude that is past 3 m.
    const double slant = std::hypot(0.15 + (x + 1) * 0.05, 1.5);
    EXPECT_GE(static_cast<int>(slant / 0.015 + 0.9), 200);
    for (; x < W; ++x) {
        EXPECT_EQ(v.image.raster.overlay(x, H / 2), OverlayBeyondPing);
        EXPECT_EQ(v.image.imagePixel(x, H / 2), darkBlue);
    }
    expectImageMatchesView(v);
}

TEST(MainView, StartRangeAndMarkColumn) {
    struct Case {
        const char* what;
        double groundRange;
        bool port;
        double startRange;
        int markColumn;
    };
    const Case cases[] = {
        {"centred", 20, false, 15, 100},
        {"start range not below a tenth of the altitude", 3, false, 0.15, 57},
        {"port: counted from the right", 20, true, 15, 99},
        {"beyond the view: last column", 1e12, false, 1e12 - 5, 100},
        {"nearer than the start range: first column", 0.1, false, 0.15, 0},
        {"nearer than the start range, port: last column", 0.1, true, 0.15, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View v(sideScan(30, c.groundRange), run(60, 0, 100, c.port));
        EXPECT_DOUBLE_EQ(v.image.viewStartRange, c.startRange);
        EXPECT_EQ(v.image.markColumn, c.markColumn);
    }
}

TEST(MainView, SubBottomColumnsAroundTheCentre) {
    TargetSpec s;
    s.systemType = kSubBottomSystemType;
    s.centrePing = 40;
    s.centreSample = 300;
    View v(s, run(100, 0, 100));
    const int c = 39;
    EXPECT_EQ(v.line(W / 2), (LinePings{c, c}));
    EXPECT_EQ(v.line(W / 2 - 1), (LinePings{c - 1, c - 1}));
    EXPECT_EQ(v.line(W / 2 + 1), (LinePings{c + 1, c + 1}));
    EXPECT_EQ(v.line(W / 2 - c), (LinePings{0, 0}));
    EXPECT_EQ(v.line(W / 2 - c - 1), (LinePings{}));
    EXPECT_EQ(v.line(W / 2 + 60), (LinePings{99, 99}));
    EXPECT_EQ(v.line(W / 2 + 61), (LinePings{}));
    EXPECT_EQ(v.image.markColumn, static_cast<int>(0.015 * 300 / 0.05));
    // Column W/2 starts at the bottom (sample 100) and ends with the samples, 4.5 m on.
    EXPECT_EQ(v.image.raster.value(W / 2, 0), stripes(40)(101));
    EXPECT_EQ(v.image.raster.overlay(W / 2, 88), ViewRaster::kShowData);
    EXPECT_EQ(v.image.raster.overlay(W / 2, 90), OverlayBeyondPing);
    test::expectGolden("mainview-subbottom.ppm", v.ppm());
    expectImageMatchesView(v);
}

TEST(MainView, WithoutTargetOnlyTheLinesAreCleared) {
    View v(sideScan(30), run(60, 0, 100));
    const std::vector<uint8_t> image = v.image.targetImage;
    buildMainView(v.image, nullptr, {0.05, 1.5}, v.tables);
    for (int i = 0; i < kLineToPingSize; ++i) ASSERT_EQ(v.line(i), LinePings{});
    EXPECT_EQ(v.image.targetImage, image);
}

// Values from the peer that leave no sample spacing, absurd pixel sizes and bottoms: the
// build must neither read outside a ping's samples nor convert an out-of-range value.
TEST(MainView, ZeroAndNegativeInputsDrawCleanly) {
    struct Case {
        const char* what;
        uint32_t interval;
        int32_t soundSpeed;
        double pixelSize;
        double altitude;
        double groundRange;
        bool drawsData;
        bool subBottomDrawsData;  // sub-bottom columns do not depend on the ground range
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"interval 0", 0, 1500, 0.05, 1.5, 3, false, false},
        {"sound speed 0", 20000, 0, 0.05, 1.5, 3, false, false},
        {"negative sound speed", 20000, -1500, 0.05, 1.5, 3, false, false},
        {"tiny spacing", 1, 1, 0.05, 1.5, 3, false, false},
        {"negative altitude", 20000, 1500, 0.05, -40, 3, true, true},
        {"pixel size 0", 20000, 1500, 0, 1.5, 3, false, false},
        {"negative pixel size", 20000, 1500, -1, 1.5, 3, false, false},
        {"NaN pixel size", 20000, 1500, std::nan(""), 1.5, 3, false, false},
        {"infinite ground range", 20000, 1500, 0.05, 1.5, inf, false, true},
        {"huge pixel size", 20000, 1500, 1e300, 1.5, 3, false, false},
    };
    for (const Case& c : cases) {
        for (const int32_t system : {0, kSubBottomSystemType}) {
            SCOPED_TRACE(testing::Message() << c.what << " system " << system);
            std::vector<PingSpec> pings = run(60, 50, 100);
            for (PingSpec& p : pings) p.intervalNs = c.interval;
            TargetSpec s = sideScan(30, c.groundRange);
            s.soundSpeed = c.soundSpeed;
            s.systemType = system;
            View v(s, pings, c.pixelSize, c.altitude);
            bool data = false;
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) data |= v.image.raster.overlay(x, y) == ViewRaster::kShowData;
            }
            EXPECT_EQ(data, system == 0 ? c.drawsData : c.subBottomDrawsData);
            EXPECT_GE(v.image.markColumn, 0);
        }
    }
}

TEST(MainView, ABottomIndexBeyondTheSamplesAndAConfirmedBottomFarAwayStayInside) {
    std::vector<PingSpec> pings = run(60, 0, 100);
    TargetSpec s = sideScan(30);
    auto t = makeTarget(s, pings);
    t->record.bottomConfirmed = 1;
    t->record.confirmedAltitude = 1e9;
    MainViewImage image;
    image.resize(W, H);
    buildMainView(image, t.get(), {0.05, 1e9}, ColourTables::initial());
    EXPECT_EQ(image.raster.overlay(0, H / 2), OverlayBeyondPing);
}

}  // namespace
}  // namespace qv::glimmark
