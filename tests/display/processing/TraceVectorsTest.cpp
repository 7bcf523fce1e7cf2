// The vector loops give what the plain rules give, whatever the length (the tails past the last
// whole vector included) and whatever the values (negative, past 255, infinite, NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/processing/TraceVectors.h"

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

TEST(TraceVectors, BytesFollowTheClampAndTruncateRule) {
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

}  // namespace
}  // namespace qv
