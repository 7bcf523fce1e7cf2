// The vector loops give what the plain rules give, whatever the length (the tails past the last
// whole vector included) and whatever the values (negative, past 255, infinite, NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "display/processing/TraceVectors.h"
#include "tests/support/KernelPathTest.h"

namespace qv {
namespace {

uint8_t byteRule(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

std::vector<float> awkwardValues(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-50.0f, 400.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = value(rng);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 255.0f, 254.99998f, 0.0f, -0.0f, 1e30f};
    for (size_t i = 3; i < n; i += 7) v[i] = specials[(i / 7) % std::size(specials)];
    return v;
}

// The loops run on the path the processor takes: each test of TraceVectorPaths runs on every path
// the processor has.
class TraceVectorPaths : public test::KernelPathTest {};
QV_TEST_EVERY_KERNEL_PATH(TraceVectorPaths);

TEST_P(TraceVectorPaths, BytesFollowTheClampAndTruncateRule) {
    for (size_t n : {size_t{0}, size_t{5}, size_t{16}, size_t{37}, size_t{51}, size_t{1000}}) {
        const std::vector<float> v = awkwardValues(n, static_cast<uint32_t>(n));
        const float head[8] = {1.01f, 1.02f, 1.03f, 1.04f, 1.05f, 1.06f, 1.07f, 1.08f};
        std::vector<float> group(n / 8 + 1);
        for (size_t q = 0; q < group.size(); ++q) group[q] = 0.5f + 0.01f * static_cast<float>(q);
        std::vector<uint8_t> a(n), b(n), c(n);
        clampToBytes(v.data(), n, a.data());
        scaleToBytes(v.data(), 1.7f, n, b.data());
        rampToBytes(v.data(), n, head, group.data(), c.data());
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(a[i], byteRule(v[i])) << i << ": " << v[i];
            ASSERT_EQ(b[i], byteRule(v[i] * 1.7f)) << i << ": " << v[i];
            ASSERT_EQ(c[i], byteRule(v[i] * (head[i % 8] * group[i / 8]))) << i << ": " << v[i];
        }
    }
    // Every exponent of a float with the edges of its fraction, and a sweep of all 2^32 floats.
    const std::vector<uint32_t> words =
        test::edgeAndSweepWords({{23, {0u, 1u, 0x3FFFFFu, 0x400000u, 0x7FFFFFu}}});
    std::vector<float> every(words.size());
    std::memcpy(every.data(), words.data(), 4 * words.size());
    std::vector<uint8_t> bytes(every.size());
    clampToBytes(every.data(), every.size(), bytes.data());
    for (size_t i = 0; i < every.size(); ++i) ASSERT_EQ(bytes[i], byteRule(every[i])) << std::hex << words[i];
    scaleToBytes(every.data(), 0.5f, every.size(), bytes.data());
    for (size_t i = 0; i < every.size(); ++i) ASSERT_EQ(bytes[i], byteRule(every[i] * 0.5f)) << std::hex << words[i];
}

TEST(TraceVectors, FirstMaximumIsTheFirstSampleOfTheLargestValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> v;
        float value;
        size_t index;
    };
    std::vector<float> longTail(45, 1.0f);
    longTail[40] = 9.0f;
    longTail[44] = 9.0f;
    std::vector<float> nanFirst(40, 3.0f);
    nanFirst[0] = nan;
    std::vector<float> nanInside(40, 3.0f);
    nanInside[17] = nan;
    nanInside[30] = 4.0f;
    for (const Case& c : {Case{{2.0f}, 2.0f, 0}, Case{{1, 5, 5, 2}, 5.0f, 1}, Case{longTail, 9.0f, 40},
                          Case{nanInside, 4.0f, 30}}) {
        const FirstMaximum m = firstMaximum(c.v.data(), c.v.size());
        EXPECT_EQ(m.value, c.value);
        EXPECT_EQ(m.index, c.index);
    }
    const FirstMaximum m = firstMaximum(nanFirst.data(), nanFirst.size());
    EXPECT_TRUE(std::isnan(m.value)) << "a NaN first stays the maximum, as the plain rule keeps it";
    EXPECT_EQ(m.index, 0u);
    // Random traces against the plain rule.
    for (uint32_t seed = 1; seed < 20; ++seed) {
        const std::vector<float> v = awkwardValues(100 + seed * 13, seed);
        float top = v[0];
        size_t at = 0;
        for (size_t i = 1; i < v.size(); ++i) {
            if (v[i] > top) {
                top = v[i];
                at = i;
            }
        }
        const FirstMaximum r = firstMaximum(v.data(), v.size());
        EXPECT_EQ(r.index, std::isnan(top) ? 0u : at) << seed;
    }
}

// The one-pass gain over 16-bit samples against the steps done one by one, at lengths around
// the vector widths, in every byte mode, with and without a weight, with a gain so large that
// products overflow and with factors that are not finite (such products count as zero). Ties
// of the largest sample land in different lanes, so the first of them must win.
TEST_P(TraceVectorPaths, TheOnePassGainGivesWhatTheStepsGive) {
    const auto fz = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{31}, size_t{32}, size_t{33}, size_t{95}, size_t{1000}}) {
        std::mt19937 rng(static_cast<uint32_t>(n) + 11);
        std::uniform_int_distribution<int> value(-32768, 32767);
        std::vector<int16_t> raw(n);
        for (auto& x : raw) x = static_cast<int16_t>(value(rng) / 3);
        // The largest value three times, the first of them late and in a lane other than the others'.
        for (size_t at : {n * 3 / 4, n * 3 / 4 + 9, n - 1}) {
            if (n > 8 && at < n) raw[at] = 32767;
        }
        if (n > 0) raw[0] = -32768;
        std::vector<uint8_t> samples(2 * n);
        if (n > 0) std::memcpy(samples.data(), raw.data(), samples.size());
        for (const SampleGain g : {SampleGain{.k = 0.0078f, .gain = 1.9f, .weight = 1.0f, .mode = 0},
                                   SampleGain{.k = 0.0078f, .gain = 3.1f, .weight = 0.25f, .mode = 1},
                                   SampleGain{.k = 0.02f, .gain = 0.7f, .weight = 1.0f, .mode = 2},
                                   SampleGain{.k = 3e34f, .gain = 1e5f, .weight = 4.0f, .mode = 2},
                                   SampleGain{.k = 3e34f, .gain = 1e5f, .weight = 1.0f, .mode = 1},
                                   // Just under the size at which the pass stops guarding its products.
                                   SampleGain{.k = 3e32f, .gain = 1.0f, .weight = 300.0f, .mode = 2},
                                   SampleGain{.k = 0.0078f, .gain = NAN, .weight = INFINITY, .mode = 2}}) {
            std::vector<float> amplitude(n, -1.0f), trace(n, -1.0f);
            std::vector<uint8_t> bytes(n, 77);
            const FirstMaximum peak = gainInt16(samples.data(), n, g, amplitude.data(), trace.data(), bytes.data());
            float top = n > 0 ? raw[0] : 0.0f;
            size_t at = 0;
            for (size_t i = 0; i < n; ++i) {
                const float s = raw[i];
                if (s > top) {
                    top = s;
                    at = i;
                }
                const float u = fz(s * g.k);
                const float t = fz(u * g.gain);
                ASSERT_EQ(trace[i], t) << n << " " << i;
                ASSERT_EQ(bytes[i], g.mode == 2 ? byteRule(t) : g.mode == 1 ? byteRule(u) : 0) << n << " " << i;
                ASSERT_EQ(amplitude[i], g.weight != 1.0f ? fz(s * g.weight) : s) << n << " " << i;
            }
            EXPECT_EQ(peak.value, top) << n;
            EXPECT_EQ(peak.index, at) << n;
        }
    }
}

}  // namespace
}  // namespace qv
