// The arithmetic of the A-scan and reflection views without a window: zoom grouping, marker
// columns, bottom rows, the absolute depth offset, reflection entries, history and layout.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "display/store/DisplayMessage.h"
#include "display/views/ReflectionStrip.h"
#include "display/views/WaveformCurve.h"

namespace qv {
namespace {

TEST(SampleCells, ZoomGroupsAndRepeats) {
    const std::vector<uint8_t> v{1, 9, 3, 4, 8, 2, 7, 7, 5, 6};
    struct Case {
        int zoom;
        int64_t first;
        int cells;
        int firstCell;
        std::vector<uint8_t> values;
    };
    const Case cases[] = {
        {100, 0, 20, 0, v},                      // one cell per sample
        {100, 0, 4, 0, {1, 9, 3, 4}},            // the view's width ends the curve
        {4, 0, 20, 0, {9, 8, 6}},                // largest of each four; the last group is short
        {4, 1, 20, 0, {9, 7, 6}},                // groups start at the first sample
        {200, 8, 20, 0, {5, 5, 6, 6}},           // two cells per sample
        {300, 9, 20, 0, {6, 6, 6}},              // three cells per sample
        {200, -2, 8, 4, {1, 1, 9, 9}},           // a negative start leaves cells empty
        {4, -8, 20, 2, {9, 8, 6}},               // below 100: -first / zoom cells in
        {4, 9, 20, 0, {6}},                      // the last sample alone
        {4, 10, 20, 0, {}},                      // beyond the last sample: nothing
        {100, -30, 20, 0, {}},                   // starts beyond the view: nothing
        {0, 0, 3, 0, {1, 9, 3}},                 // a zoom below 1 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " first " << c.first);
        const SampleCells cells = sampleCells(v, c.zoom, c.first, c.cells);
        EXPECT_EQ(cells.values, c.values);
        if (!c.values.empty()) {
            EXPECT_EQ(cells.firstCell, c.firstCell);
        }
    }
    EXPECT_TRUE(sampleCells({}, 100, 0, 10).values.empty());
}

TEST(SideScanMarker, OnlyBeyondTheScrollOffsetAndWithinTheVisibleSpan) {
    struct Case {
        int64_t position;
        int zoom;
        int scroll;
        int side;
        std::optional<int> x;
    };
    const int W = 100;
    const Case cases[] = {
        {50, 100, 0, 1, 51},        // starboard: from the left edge
        {50, 100, 0, 0, W - 51},    // port: from the right edge
        {50, 100, 50, 1, {}},       // at the scroll offset
        {40, 100, 50, 1, {}},       // below it
        {149, 100, 50, 1, 100},     // the last sample of the span
        {150, 100, 50, 1, {}},      // beyond the span
        {39, 4, 0, 1, 10},          // (39 + 1) / 4
        {399, 4, 0, 1, 100},
        {400, 4, 0, 1, {}},         // W x 4 samples are visible
        {20, 200, 0, 1, 42},        // (20 + 1) x 2
        {50, 200, 0, 1, {}},        // W / 2 samples are visible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " zoom " << c.zoom);
        EXPECT_EQ(sideScanMarkerX(c.position, c.zoom, c.scroll, W, c.side), c.x);
    }
}

TEST(WaveformLevels, LevelZeroOnTheBaselineAnd255AtTheTop) {
    const float scale = waveformLevelScale(104);
    EXPECT_EQ(waveformLevelY(0, 104, scale), 100);
    EXPECT_EQ(waveformLevelY(255, 104, scale), 0);
}

TEST(DepthOffset, TwoWayTravelInSamples) {
    EXPECT_EQ(depthOffsetSamples(100000, 40000, 1500.0), 3333);  // 100 m at 40 us
    EXPECT_EQ(depthOffsetSamples(100000, 40000, 1480.0), 3378);
    EXPECT_EQ(depthOffsetSamples(0, 40000, 1500.0), 0);
    EXPECT_EQ(depthOffsetSamples(-5, 40000, 1500.0), 0);
    EXPECT_EQ(depthOffsetSamples(100000, 0, 1500.0), 0);
    EXPECT_EQ(depthOffsetSamples(100000, 40000, 0.0), 0);
    EXPECT_EQ(depthOffsetSamples(100000, 40000, std::numeric_limits<double>::quiet_NaN()), 0);
    // A header depth no real sonar sends still gives a usable offset.
    EXPECT_EQ(depthOffsetSamples(std::numeric_limits<int32_t>::max(), 1, 1e-6),
              std::numeric_limits<int32_t>::max());
}

TEST(SubBottomBottomRow, InsideTheTraceRowsOnly) {
    struct Case {
        int64_t bottom;
        int64_t depth;
        int scroll;
        int zoom;
        std::optional<int> row;
    };
    const Case cases[] = {
        {50, 0, 0, 100, 50},     {50, 0, 10, 100, 40}, {50, 100, 0, 100, 150},
        {50, 0, 0, 200, 100},    {50, 0, 0, 5, 10},    {50, 0, 50, 100, {}},  // on the top row
        {40, 0, 50, 100, {}},    {199, 0, 0, 100, 199}, {200, 0, 0, 100, {}},  // rows = 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bottom " << c.bottom << " zoom " << c.zoom);
        EXPECT_EQ(subBottomBottomRow(c.bottom, c.depth, c.scroll, c.zoom, 200), c.row);
    }
}

DisplayMessage sbRecord(float db, double pitch, double roll, bool attitudeValid,
                        int32_t bottom = 100) {
    DisplayMessage r(0);
    r.reflectionLevel = db;
    r.bottomSample = bottom;
    r.header.pitch = static_cast<int16_t>(pitch / kDegreesPerAttitudeUnit);
    r.header.roll = static_cast<int16_t>(roll / kDegreesPerAttitudeUnit);
    r.header.validityFlags = attitudeValid ? ValidAttitude : 0;
    return r;
}

TEST(ReflectionStrip, ValuesOutsideTheScaleAreNotPlotted) {
    const ReflectionLayout layout(400, 120);  // 3 pixels per dB
    const auto grid = layout.gridRows();
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid.front(), 1);
    EXPECT_EQ(grid.back(), 118);

    struct Case {
        float db;
        std::optional<int> row;
    };
    const Case cases[] = {{-1.0f, 1}, {-40.0f, 118}, {-20.0f, 58}, {-0.5f, {}}, {-41.0f, {}},
                          {std::numeric_limits<float>::quiet_NaN(), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        const ReflectionEntry e = reflectionEntry(sbRecord(c.db, 0, 0, true));
        EXPECT_EQ(layout.reflectionRow(e.reflection), c.row);
    }
    // No bottom inside the trace: no reflection.
    EXPECT_FALSE(layout.reflectionRow(reflectionEntry(sbRecord(-10, 0, 0, true, 0)).reflection));
}

TEST(ReflectionStrip, AttitudeNeedsItsValidityBitAndTheScale) {
    const ReflectionLayout layout(400, 120);
    ReflectionEntry e = reflectionEntry(sbRecord(-10, 5.0, -5.0, true));
    EXPECT_EQ(layout.attitudeRow(e.pitch), 118);  // bottom grid row
    EXPECT_EQ(layout.attitudeRow(e.roll), 1);     // top grid row
    e = reflectionEntry(sbRecord(-10, 5.1, 2.0, true));
    EXPECT_FALSE(layout.attitudeRow(e.pitch));
    EXPECT_TRUE(layout.attitudeRow(e.roll));
    e = reflectionEntry(sbRecord(-10, 1.0, 2.0, false));
    EXPECT_FALSE(layout.attitudeRow(e.pitch));
    EXPECT_FALSE(layout.attitudeRow(e.roll));
}

TEST(ReflectionStrip, LayoutOfPlotGridAndLabels) {
    const ReflectionLayout narrow(90, 120);
    EXPECT_FALSE(narrow.hasPlot());
    EXPECT_FALSE(narrow.hasScales());
    const ReflectionLayout scalesOnly(91, 120);
    EXPECT_TRUE(scalesOnly.hasScales());
    EXPECT_FALSE(scalesOnly.hasPlot());  // one plot column needs 92
    const ReflectionLayout wide(200, 120);
    EXPECT_EQ(wide.plotLeft, 31);
    EXPECT_EQ(wide.plotRight, 140);
    const ReflectionLayout view(400, 34);
    EXPECT_EQ(view.gridRows().size(), 3u);  // no -10 and -30 dB rows on a low view
    EXPECT_FALSE(view.middleLabelTop());
    EXPECT_TRUE(ReflectionLayout(400, 61).middleLabelTop());
}

TEST(ReflectionHistory, ReplaysNewestBackToTheFirstUnwrittenEntry) {
    ReflectionHistory h;
    EXPECT_TRUE(h.replay(100).empty());
    for (int i = 0; i < 5; ++i) h.add({-static_cast<float>(i + 1), 0, 0});
    auto r = h.replay(100);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r.front().reflection, -1.0f);  // oldest first
    EXPECT_EQ(r.back().reflection, -5.0f);
    r = h.replay(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.front().reflection, -4.0f);
    for (int i = 0; i < ReflectionHistory::kSize + 10; ++i) h.add({-2, 0, 0});
    EXPECT_EQ(h.replay(5000).size(), static_cast<size_t>(ReflectionHistory::kSize));
}

}  // namespace
}  // namespace qv
