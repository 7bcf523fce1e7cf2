#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/processing/TraceSteps.h"

namespace qv {
namespace {

TEST(TraceStepsTest, TvgLimitZeroGivesExactlyOneStep) {
    // The gain rises once, at the first sample past the start index, and never again.
    TvgParams p;
    p.sedimentSoundSpeed = 1600;
    p.sampleRate = 2000;
    p.tvgDbPer100m = 5000;  // x10 per sample
    p.limitDb = 0;
    p.startIndex = 2;
    const std::vector<float> trace(6, 1.5f);
    std::vector<uint8_t> out(6);
    applyTvg(p, trace, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 1, 15, 15}));
}

TEST(TraceStepsTest, HeaveRingHoldsTheCurrentPositionUntilFull) {
    HeaveRing ring;
    for (int i = 0; i < 20; ++i) {
        ring.add(100 + i, 20);
        EXPECT_EQ(ring.mean(), 100 + i) << "not full yet";
    }
    ring.add(200, 20);
    // The last 20: 101..119 and 200.
    int sum = 200;
    for (int i = 1; i < 20; ++i) sum += 100 + i;
    EXPECT_EQ(ring.mean(), sum / 20);
    ring.add(50, 10);  // a new length restarts the ring
    EXPECT_EQ(ring.count(), 1);
    EXPECT_EQ(ring.mean(), 50);
}

TEST(TraceStepsTest, ShiftMovesAndZeroFills) {
    struct Case {
        int64_t p;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {-2, {0, 0, 1, 2, 3}},
        {2, {3, 4, 5, 0, 0}},
        {0, {1, 2, 3, 4, 5}},
        {5, {1, 2, 3, 4, 5}},   // a shift of the whole length does nothing
        {-7, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> v{1, 2, 3, 4, 5};
        shiftTrace(v, c.p);
        EXPECT_EQ(v, c.expected) << c.p;
    }
}

TEST(TraceStepsTest, ComplexSamplesGiveMagnitudesAndFeedTheTracker) {
    SonarDataHeader h{};
    h.dataFormat = 1;
    h.weightingFactor = 1;
    const std::vector<int16_t> iq{3, 4, -6, 8, 0, 0};
    std::vector<uint8_t> bytes(iq.size() * 2);
    std::memcpy(bytes.data(), iq.data(), bytes.size());
    SideArrays side;
    const GainResult g = applyGain(GainParams{}, h, std::span<const uint8_t>(bytes).first(10), side);
    ASSERT_EQ(side.trace.size(), 2u) << "a partial sample is not read";
    EXPECT_FLOAT_EQ(side.scaled[0], 2.5f);
    EXPECT_FLOAT_EQ(side.scaled[1], 5.0f);
    EXPECT_TRUE(g.hasLevel);
}

TEST(TraceStepsTest, DirectPathAverageIsSubtracted) {
    DirectPathParams p;
    p.enable = true;
    p.traces = 3;  // e = 0.5
    p.startSample = 1;
    p.endSample = 3;
    std::vector<float> avg;
    std::vector<float> t{9, 4, 8, 9};
    removeDirectPath(p, t, avg);
    EXPECT_EQ(t, (std::vector<float>{9, 2, 4, 9}));
    std::vector<float> t2{9, 4, 8, 9};
    p.freeze = true;
    removeDirectPath(p, t2, avg);
    EXPECT_EQ(t2, (std::vector<float>{9, 2, 4, 9}));
}

}  // namespace
}  // namespace qv
