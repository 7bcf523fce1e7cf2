// Tables of the waterfall: zoom codes, tick steps and scale layout, palette files, slots.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "display/views/SampleReduction.h"
#include "display/views/WaterfallPalette.h"
#include "display/views/WaterfallScale.h"
#include "display/views/WaterfallSlots.h"
#include "display/views/ZoomCode.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(ZoomCode, LadderOfCodes) {
    const struct {
        float percent;
        int code;
    } cases[] = {{900, 800}, {800, 800}, {799, 700}, {150, 100}, {100, 100},
                 {99.9f, 2}, {49.5f, 2}, {33, 3},    {33.3f, 3}, {1.32f, 75},
                 {1.0f, 75}, {0, 75},    {-5, 75}};
    for (const auto& c : cases) EXPECT_EQ(zoomCodeFromPercent(c.percent), c.code) << c.percent;
}

TEST(ZoomCode, StepsWalkTheLadderAndPullOffLadderCodesOntoIt) {
    const struct {
        int code, direction, expected;
    } cases[] = {
        {2, +1, 100},  {100, -1, 2},   {200, -1, 100}, {100, +1, 200}, {700, +1, 800}, {800, +1, 800},
        {800, -1, 700}, {75, -1, 75},  {75, +1, 74},   {74, -1, 75},   {3, +1, 2},     {2, -1, 3},
        // Off the ladder: 75 going out, 100 going in.
        {1, +1, 100},  {1, -1, 75},    {0, -1, 75},    {-3, +1, 100},  {76, +1, 100},  {76, -1, 75},
        {150, -1, 75}, {150, +1, 100}, {900, -1, 75},  {900, +1, 100}, {99, -1, 75},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepZoomCode(c.code, c.direction), c.expected) << c.code << " by " << c.direction;
    // From either end every rung is visited once.
    int code = 75, rungs = 0;
    while (code != 800) {
        code = stepZoomCode(code, +1);
        ++rungs;
    }
    EXPECT_EQ(rungs, 74 - 2 + 1 + 8);
}

// The rule every waterfall and A-scan uses for the samples under one pixel, and the lines of
// a slow tow that share a row.
TEST(SampleReduction, GroupsAndLines) {
    static constexpr uint8_t v[] = {9, 3, 7, 1, 8, 6};
    const struct {
        int pixelDisplay;
        int64_t begin, width;
        int expected;
    } cases[] = {
        {0, 0, 4, 7},  // the sample width / 2 into the group
        {1, 0, 4, 5},  // (9 + 3 + 7 + 1) / 4
        {3, 0, 4, 1},
        {2, 0, 4, 9},
        {7, 1, 2, 7},  // any other mode: the maximum
        {0, 4, 4, 6},  // a group cut at the last sample: its middle stops there too
        {1, 4, 4, 7},  // the mean of the two samples present
        {3, 4, 4, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reduceSamples(v, 6, c.begin, c.width, sampleReduction(c.pixelDisplay)),
                  c.expected)
            << c.pixelDisplay << " from " << c.begin;
    }

    uint8_t row[3] = {10, 50, 30};
    float sums[3] = {10, 50, 30};
    const uint8_t line[3] = {30, 20, 30};
    combineLine(row, sums, 2, line, 3, SampleReduction::Mean);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{20, 35, 30}));
    combineLine(row, sums, 3, line, 3, SampleReduction::Minimum);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{20, 20, 30}));
    combineLine(row, sums, 3, line, 3, SampleReduction::Middle);  // the first line stays
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{20, 20, 30}));
    combineLine(row, sums, 3, line, 3, SampleReduction::Maximum);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{30, 20, 30}));
}

TEST(NiceStep, TableOfSteps) {
    EXPECT_EQ(niceStep(10, 3.7), 1);
    EXPECT_EQ(niceStep(4, 130), 50);
    EXPECT_EQ(niceStep(2, 5000), 2500);
    EXPECT_EQ(niceStep(1, 240), 250);
    EXPECT_EQ(niceStep(1, 1000), 1000);
    EXPECT_EQ(niceStep(0, 100), 1);  // no room for ticks: no division by zero
}

// 650 pixels: T = 10 ticks. A sample interval of 0.4 ms at 1500 m/s is 0.3 m per sample; at
// zoom 100 the 600 visible pixels cover 180 m: step niceStep(10, 180) = 20 m = 66.7 px.
TEST(SlantScale, StarboardTicksFromNadir) {
    const ScaleLayout s = slantScale({650, 1, 100, 0, 0, 0.4, 1500, 0});
    EXPECT_EQ(s.unitLabel, "Meters");
    EXPECT_EQ(s.unitLabelX, 650 - 47);
    ASSERT_FALSE(s.ticks.empty());
    EXPECT_EQ(s.ticks[0].value, 20);
    EXPECT_EQ(s.ticks[0].x, 66);
    EXPECT_EQ(s.ticks[1].value, 40);
    EXPECT_EQ(s.ticks[1].x, 132);
    for (const ScaleTick& t : s.ticks) EXPECT_LE(t.x, 650 - 50);
}

// 650 pixels give T = 10. In milliseconds with 0.03 ms per sample the 600 pixels at zoom 100
// span 18 ms: step niceStep(10, 18) = 1 ms = 33.3 px, below 50, so ticks come every 66.7 px
// with twice the step.
TEST(SlantScale, SpacingBelowFiftyPixelsDoubles) {
    const ScaleLayout s = slantScale({650, 1, 100, 0, 0, 0.03, 1500, 1});
    EXPECT_EQ(s.unitLabel, "MS");
    ASSERT_GE(s.ticks.size(), 3u);
    EXPECT_EQ(s.ticks[0].x, 33);
    EXPECT_EQ(s.ticks[0].value, 1);
    EXPECT_EQ(s.ticks[1].x, 99);
    EXPECT_EQ(s.ticks[1].value, 3);
    EXPECT_EQ(s.ticks[2].value, 5);
}

TEST(SlantScale, PortDrawsNoTickNearTheNadirEdge) {
    for (int scroll : {0, 7, 33, 150}) {
        for (int zoom : {1, 2, 100, 300}) {
            const ScaleLayout s = slantScale({650, 0, zoom, scroll, 0, 0.1, 1500, 0});
            EXPECT_EQ(s.unitLabelX, 4);
            EXPECT_FALSE(s.ticks.empty());
            for (const ScaleTick& t : s.ticks) EXPECT_LT(t.x, 650 - 50) << zoom << " " << scroll;
        }
    }
}

TEST(SlantScale, SamplesUnitsDrawOnlyTheLabel) {
    const ScaleLayout s = slantScale({650, 1, 100, 0, 0, 0.1, 1500, 3});
    EXPECT_EQ(s.unitLabel, "Samples");
    EXPECT_EQ(s.unitLabelX, 650 - 57);
    EXPECT_TRUE(s.ticks.empty());
}

TEST(SlantScale, NarrowViewOrNoIntervalHasNoTicks) {
    EXPECT_TRUE(slantScale({40, 1, 100, 0, 0, 0.1, 1500, 0}).ticks.empty());
    EXPECT_TRUE(slantScale({650, 1, 100, 0, 0, 0.0, 1500, 0}).ticks.empty());
}

// Ground display at 0.2 m/pixel, offset 7 m: step niceStep(10, 130) = 20 m; the first label,
// 20 m, lies 13 m (65 px) from the nadir edge, not one whole spacing (100 px) from it.
TEST(GroundScale, FirstTickSitsAtItsValue) {
    const ScaleLayout s = groundScale({650, 1, 7, 0.2, 0});
    ASSERT_FALSE(s.ticks.empty());
    EXPECT_EQ(s.ticks[0].value, 20);
    EXPECT_EQ(s.ticks[0].x, 65);
    EXPECT_EQ(s.ticks[1].value, 40);
    EXPECT_EQ(s.ticks[1].x, 165);
    EXPECT_TRUE(groundScale({650, 1, 0, 0.2, 3}).ticks.empty());
}

TEST(BandColours, ByTypeAndChannel) {
    const uint32_t face = rgb(1, 2, 3), kept = rgb(9, 9, 9);
    EXPECT_EQ(bandBackground(SystemType{0}, 0, face, kept), rgb(18, 64, 255));
    EXPECT_EQ(bandBackground(SystemType{45}, 1, face, kept), rgb(244, 255, 40));
    EXPECT_EQ(bandBackground(SystemType{12}, 0, face, kept), face);
    EXPECT_EQ(bandBackground(SystemType{70}, 5, face, kept), rgb(160, 32, 160));
    EXPECT_EQ(bandBackground(SystemType{66}, 2, face, kept), kept);
    EXPECT_EQ(bandBackground(SystemType{99}, 0, face, kept), kept);
    // Similar luminance: black on a light band, white on a dark one.
    EXPECT_EQ(bandTextColour(rgb(244, 255, 40), rgb(240, 240, 240)), rgb(0, 0, 0));
    EXPECT_EQ(bandTextColour(rgb(18, 64, 255), rgb(0, 0, 0)), rgb(255, 255, 255));
    EXPECT_EQ(bandTextColour(rgb(244, 255, 40), rgb(0, 0, 0)), rgb(0, 0, 0));
}

TEST(Palette, TwoPointFileGivesTheExactRamp) {
    WaterfallPalette p;
    p.image.fill(0);
    p.applyText("0 0 0 0\n255 255 255 255\n");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(p.image[static_cast<size_t>(i)], rgb(i, i, i)) << i;
}

TEST(Palette, InterpolatesFromTheImplicitBlackPoint) {
    WaterfallPalette p;
    p.applyText("10 100 100 100\n20 0 200 0\n");
    EXPECT_EQ(p.image[0], rgb(9, 9, 9));  // 100 / 11
    EXPECT_EQ(p.image[10], rgb(100, 100, 100));
    EXPECT_EQ(p.image[15], rgb(50, 150, 50));
    EXPECT_EQ(p.image[20], rgb(0, 200, 0));
    EXPECT_EQ(p.image[21], rgb(21, 21, 21));  // beyond the last point: grey ramp
}

TEST(Palette, ReadingSkipsBlankLinesAndStopsAtTheFirstBadLine) {
    const struct {
        const char* text;
        uint32_t entry5;
        uint32_t entry200;
    } cases[] = {
        {"5 50 0 0\n200 0 0 200\n", rgb(50, 0, 0), rgb(0, 0, 200)},
        // Blank lines (empty, blanks only, CR LF) are skipped, wherever they stand.
        {"5 50 0 0\n\n200 0 0 200\n", rgb(50, 0, 0), rgb(0, 0, 200)},
        {"\n5 50 0 0\r\n \t\r\n\r\n200 0 0 200\r\n\n", rgb(50, 0, 0), rgb(0, 0, 200)},
        {"5 50 0 0\n200 0 0 256\n", rgb(50, 0, 0), rgb(200, 200, 200)},  // component out of range
        {"5 50 0 0\n300 0 0 9\n", rgb(50, 0, 0), rgb(200, 200, 200)},    // index out of range
        {"5 50 0 0\n200 0 0\n201 1 1 1\n", rgb(50, 0, 0), rgb(200, 200, 200)},  // three numbers
        {"5 50 0 0\nx\n200 0 0 200\n", rgb(50, 0, 0), rgb(200, 200, 200)},
        {"5 -1 0 0\n", rgb(5, 5, 5), rgb(200, 200, 200)},
        {"", rgb(5, 5, 5), rgb(200, 200, 200)},
        // An index not above the previous sets nothing but becomes the previous point.
        {"200 0 0 200\n5 50 0 0\n", rgb(0, 0, 5), rgb(0, 0, 200)},
    };
    for (const auto& c : cases) {
        WaterfallPalette p;
        p.applyText(c.text);
        EXPECT_EQ(p.image[5], c.entry5) << c.text;
        EXPECT_EQ(p.image[200], c.entry200) << c.text;
    }
}

TEST(Palette, FilesAndFixedBackground) {
    test::TempDir dir;
    const auto path = dir.path() / "sepia.pal";
    std::ofstream(path) << "0 0 0 0\r\n255 255 200 100\r\n";
    WaterfallPalette p;
    p.applyFile(path.string());
    EXPECT_EQ(p.image[255], rgb(255, 200, 100));
    EXPECT_EQ(p.background[0], rgb(4, 12, 100));
    EXPECT_EQ(p.background[1], rgb(255, 159, 223));
    EXPECT_EQ(p.background[2], rgb(223, 223, 223));
    EXPECT_EQ(p.background[3], rgb(255, 64, 64));
    WaterfallPalette missing;
    missing.applyFile((dir.path() / "absent.pal").string());
    EXPECT_EQ(missing.image[77], rgb(77, 77, 77));
}

TEST(WaterfallSlots, ClaimInArrangementOrder) {
    WaterfallSlots slots;
    auto* a = reinterpret_cast<DisplayView*>(0x10);
    auto* b = reinterpret_cast<DisplayView*>(0x20);
    auto* c = reinterpret_cast<DisplayView*>(0x30);
    EXPECT_EQ(slots.claim(a, 0), 2);  // channel 1 port first
    EXPECT_EQ(slots.claim(b, 0), 3);
    EXPECT_EQ(slots.claim(c, 0), 0);
    EXPECT_EQ(slots.at(1, 1), b);
    slots.release(a);
    EXPECT_EQ(slots.claim(c, 0), 2);
    EXPECT_EQ(slots.claim(a, 9), -1);  // no table
    WaterfallSlots full;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(full.claim(a, 3), WaterfallSlots::claimOrder(3)[static_cast<size_t>(i)]);
    EXPECT_EQ(full.claim(a, 3), -1);
}

}  // namespace
}  // namespace qv
