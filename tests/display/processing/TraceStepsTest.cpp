#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

// The ramp as its definition runs it, one sample at a time: the gain multiplied by f after
// each sample past the start index while the limit lasts.
std::vector<uint8_t> sequentialTvg(const TvgParams& p, const std::vector<float>& trace) {
    const double b = p.sedimentSoundSpeed / (p.sampleRate * 20.0 * 100.0 * 2.0);
    const double f = std::pow(10.0, p.tvgDbPer100m * b);
    const double e = std::fabs(20.0 * std::log10(f));
    double h = p.limitDb, gain = 1.0;
    std::vector<uint8_t> out(trace.size());
    for (size_t i = 0; i < trace.size(); ++i) {
        const double v = gain * trace[i];
        out[i] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
        if (static_cast<int64_t>(i) > p.startIndex) {
            if (h >= 0) gain *= f;
            h -= e;
        }
    }
    return out;
}

// The ramp runs as several chains at once: it gives the definition's bytes, the ramp starting
// before the trace, inside it or after it, ending inside it or not at all.
TEST(TraceStepsTest, TvgRampGivesTheDefinitionsBytes) {
    struct Case {
        int64_t startIndex;
        double tvg;
        double limit;
    };
    std::vector<float> trace(3001);
    for (size_t i = 0; i < trace.size(); ++i) trace[i] = 3.0f + static_cast<float>((i * 7919) % 200) / 4.0f;
    for (const Case& c : {Case{-5, 400, 60}, Case{0, 400, 60}, Case{117, 250, 13.5}, Case{117, 250, 1e9},
                          Case{2999, 400, 60}, Case{5000, 400, 60}, Case{10, 0, 60}, Case{10, -300, 40},
                          Case{10, 400, -1}}) {
        TvgParams p;
        p.sedimentSoundSpeed = 1600;
        p.sampleRate = 25000;
        p.tvgDbPer100m = c.tvg;
        p.limitDb = c.limit;
        p.startIndex = c.startIndex;
        std::vector<uint8_t> out(trace.size());
        applyTvg(p, trace, out);
        const std::vector<uint8_t> expected = sequentialTvg(p, trace);
        size_t differ = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_LE(std::abs(out[i] - expected[i]), 1) << "sample " << i << ", start " << c.startIndex;
            differ += out[i] != expected[i];
        }
        // Rounding apart (a product that falls within a part in 1e15 of a whole number).
        EXPECT_LE(differ, 1u) << "start " << c.startIndex << ", " << c.tvg << " dB, limit " << c.limit;
    }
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


// Float samples that are no finite number count as zero in every step: for a NaN, +inf and
// -inf in every sample position, each step gives exactly what it gives with a 0 there.
class NonFiniteSampleTest : public ::testing::Test {
protected:
    static constexpr size_t kSamples = 24;
    static std::vector<float> floatTrace() {
        std::vector<float> v(kSamples);
        for (size_t i = 0; i < kSamples; ++i) v[i] = 900.0f + 700.0f * static_cast<float>((i * 7) % 5);
        return v;
    }
    static std::vector<uint8_t> bytesOf(const std::vector<float>& v) {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    }
    static SonarDataHeader floatHeader() {
        SonarDataHeader h{};
        h.dataFormat = 8;
        h.setFullSampleCount(kSamples);
        return h;
    }
    // Calls check(with the value at i, with 0 at i) for every value and position.
    template <class F>
    static void everyPosition(F&& check) {
        const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
        for (const float value : values) {
            for (size_t i = 0; i < kSamples; ++i) {
                SCOPED_TRACE(testing::Message() << value << " at " << i);
                std::vector<float> bad = floatTrace(), zero = floatTrace();
                bad[i] = value;
                zero[i] = 0.0f;
                check(bad, zero);
            }
        }
    }
};

TEST_F(NonFiniteSampleTest, GainPeakAndReflectionReadItAsZero) {
    const SonarDataHeader h = floatHeader();
    GainParams g;
    g.gainDb = 12;
    std::vector<std::pair<float, uint32_t>> work;
    everyPosition([&](const std::vector<float>& bad, const std::vector<float>& zero) {
        const auto badBytes = bytesOf(bad), zeroBytes = bytesOf(zero);
        SideArrays a, b;
        applyGain(g, h, badBytes, a);
        applyGain(g, h, zeroBytes, b);
        EXPECT_EQ(a.trace, b.trace);
        EXPECT_EQ(a.scaled, b.scaled);
        EXPECT_EQ(a.bytes, b.bytes);
        const Peak pa = rawPeak(h, badBytes), pb = rawPeak(h, zeroBytes);
        EXPECT_EQ(pa.value, pb.value);
        EXPECT_EQ(pa.index, pb.index);
        const ReflectionResult ra = reflectionLevel(h, badBytes, 12, 6, 6, 0, work);
        const ReflectionResult rb = reflectionLevel(h, zeroBytes, 12, 6, 6, 0, work);
        EXPECT_EQ(ra.valid, rb.valid);
        EXPECT_EQ(ra.levelDb, rb.levelDb);
        EXPECT_EQ(ra.sampleIndex, rb.sampleIndex);
    });
}

TEST_F(NonFiniteSampleTest, EstimatesAndDirectPathReadItAsZero) {
    const RangeScale scale{25000, 1500};
    everyPosition([&](const std::vector<float>& bad, const std::vector<float>& zero) {
        const std::vector<float> other = floatTrace();
        EXPECT_EQ(estimatePairTvg(bad, other, scale, 60, 1.0), estimatePairTvg(zero, other, scale, 60, 1.0));
        EXPECT_EQ(estimatePairTvg(other, bad, scale, 60, 1.0), estimatePairTvg(other, zero, scale, 60, 1.0));
        EXPECT_EQ(estimateSingleTvg(bad, 4, scale, 60), estimateSingleTvg(zero, 4, scale, 60));

        // The running average lives on: a later clean trace is treated alike.
        DirectPathParams p;
        p.enable = true;
        p.traces = 4;
        p.startSample = 2;
        p.endSample = 20;
        std::vector<float> avgBad, avgZero, tBad = bad, tZero = zero;
        removeDirectPath(p, tBad, avgBad);
        removeDirectPath(p, tZero, avgZero);
        // The step writes the window only.
        EXPECT_EQ(std::vector<float>(tBad.begin() + 2, tBad.begin() + 20),
                  std::vector<float>(tZero.begin() + 2, tZero.begin() + 20));
        EXPECT_EQ(avgBad, avgZero);
        std::vector<float> next1 = other, next2 = other;
        removeDirectPath(p, next1, avgBad);
        removeDirectPath(p, next2, avgZero);
        EXPECT_EQ(next1, next2);
        for (float a : avgBad) ASSERT_TRUE(std::isfinite(a));
    });
}

// Estimates far beyond the int32 range are held to it, never converted out of range.
TEST(TraceStepsTest, TvgEstimateBeyondTheIntegerRangeIsHeld) {
    std::vector<float> v(8, 0.0f);
    v[7] = 1e-1f;  // 65.7 dB below 192, held to the limit 60
    const RangeScale tiny{1e9, 1e-6};  // 5e-16 m per sample
    EXPECT_EQ(estimatePairTvg(v, v, tiny, 60, 1.0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(estimateSingleTvg(v, 0, tiny, 60), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace qv
