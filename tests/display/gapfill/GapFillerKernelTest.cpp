// The gap filler's kernel: profile, illumination with shadowing, and the trace in time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "display/gapfill/GapFillerKernel.h"

namespace qv::gapfill {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Soundings of one side: (across-track, depth) pairs with their slant range and beam angle.
struct Side {
    std::vector<double> range, angle, across, depth;
    void add(double x, double z) {
        across.push_back(x);
        depth.push_back(z);
        range.push_back(std::hypot(x, z));
        angle.push_back(std::atan2(std::fabs(x), z) / kDeg);
    }
    SoundingArrays arrays() const { return {range, angle, across, depth}; }
};

// A level seabed at `depth` from -extent to +extent, one sounding per metre.
void levelSeabed(Side& port, Side& starboard, double depth, int extent) {
    for (int x = extent; x >= 0; --x) port.add(-x, depth);
    for (int x = 1; x <= extent; ++x) starboard.add(x, depth);
}

ProfileParameters defaults() {
    ProfileParameters p;
    p.channel1 = {-8.435, 0};
    p.channel0 = {8.435, 0};
    return p;
}

TEST(GapFillerKernel, ALevelSeabedGivesHalfWeightEverywhereAndNoShadow) {
    Side port, starboard;
    levelSeabed(port, starboard, 20, 40);
    ProfileResult ch0, ch1;
    KernelWork work;
    buildBottomProfile(port.arrays(), starboard.arrays(), defaults(), ch0, ch1, &work);
    for (const ProfileResult* r : {&ch0, &ch1}) {
        ASSERT_EQ(r->status, kKernelValid);
        ASSERT_GT(r->count, 100u);
        for (size_t i = 0; i < r->count; ++i) {
            EXPECT_NEAR(r->weight[i], 0.5, 1e-9) << i;
            EXPECT_NEAR(r->depth[i], 20.0, 1e-9) << i;
        }
    }
    // Each walks away from its virtual sonar: channel 1 from port to starboard.
    EXPECT_LT(ch1.across[0], ch1.across[1]);
    EXPECT_GT(ch0.across[0], ch0.across[1]);
    EXPECT_GE(ch1.across[0], -8.435);
    EXPECT_LE(ch0.across[0], 8.435);
}

TEST(GapFillerKernel, BehindARidgeThePointsNotSeenAboveItAreShadowed) {
    std::vector<double> grid, depths;
    for (int k = 0; k <= 60; ++k) {
        grid.push_back(k * 0.5);
        depths.push_back(k == 10 ? 12.0 : 20.0);  // a ridge at x = 5
    }
    ProfileResult r;
    KernelWork work;
    illuminateProfile(1, grid, depths, 45, 80, {0, 0}, r, &work);
    ASSERT_EQ(r.status, kKernelValid);
    ASSERT_EQ(r.count, grid.size());
    const double ridgeAngle = std::atan(5.0 / 12.0) / kDeg;
    for (size_t i = 0; i < r.count; ++i) {
        const double x = r.across[i];
        const double look = std::atan(x / r.depth[i]) / kDeg;
        if (x > 5.0 && look <= ridgeAngle) EXPECT_EQ(r.weight[i], 0.0) << x;
        else if (x > 7.0 || x < 4.0) { EXPECT_GT(r.weight[i], 0.0) << x; }
    }
    // The shadow ends where the look angle passes the ridge's: 20 x tan(ridge angle) = 8.33 m.
    EXPECT_EQ(r.weight[16], 0.0);  // x = 8
    EXPECT_NEAR(r.weight[17], 0.5, 1e-9);  // x = 8.5
}

TEST(GapFillerKernel, PointsAtTheSonarsDepthOrTooSteepAreNotKept) {
    const std::vector<double> grid{0, 1, 2, 3};
    ProfileResult r;
    KernelWork work;
    illuminateProfile(1, grid, std::vector<double>{0, 0, 0, 0}, 45, 80, {0, 0}, r, &work);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.status, kKernelValid);
    illuminateProfile(2, grid, std::vector<double>{1, 1, 1, 1}, 45, 80, {0, 0}, r, &work);
    EXPECT_EQ(r.status, kKernelInvalidInput);
}

TEST(GapFillerKernel, SoundingsBeyondTheRangeOrAngleLimitsAreNotUsed) {
    struct Case {
        const char* name;
        double across, depth;  // an outlier on the starboard side
    };
    // Each outlier would pull the level profile down if it were used.
    const Case cases[] = {
        {"slant range above 65 m", 20.0, 62.0},
        {"beam angle above 80 degrees", 30.5, 5.0},
    };
    for (const Case& c : cases) {
        Side port, starboard;
        levelSeabed(port, starboard, 20, 30);
        starboard.add(c.across, c.depth);
        ASSERT_TRUE(starboard.range.back() > 65 || starboard.angle.back() > 80) << c.name;
        ProfileResult ch0, ch1;
        KernelWork work;
        buildBottomProfile(port.arrays(), starboard.arrays(), defaults(), ch0, ch1, &work);
        ASSERT_GT(ch1.count, 0u) << c.name;
        for (size_t i = 0; i < ch1.count; ++i) EXPECT_NEAR(ch1.depth[i], 20.0, 1e-9) << c.name << " at " << ch1.across[i];
    }
}

TEST(GapFillerKernel, EqualAcrossTrackPositionsMergeToTheShallower) {
    Side port, starboard;
    levelSeabed(port, starboard, 20, 20);
    starboard.add(5.0, 19.0);  // a second sounding at x = 5, shallower
    starboard.add(6.0, 25.0);  // and one at x = 6, deeper
    ProfileResult ch0, ch1;
    KernelWork work;
    ProfileParameters p = defaults();
    p.gridStep = 1.0;  // grid points on the soundings
    buildBottomProfile(port.arrays(), starboard.arrays(), p, ch0, ch1, &work);
    ASSERT_GT(ch1.count, 0u);
    for (size_t i = 0; i < ch1.count; ++i) {
        if (std::fabs(ch1.across[i] - 5.0) < 1e-9) { EXPECT_NEAR(ch1.depth[i], 19.0, 1e-9); }
        if (std::fabs(ch1.across[i] - 6.0) < 1e-9) { EXPECT_NEAR(ch1.depth[i], 20.0, 1e-9); }
    }
}

TEST(GapFillerKernel, FewerThanThreeDistinctPositionsGiveNoProfile) {
    Side port, starboard;
    port.add(-3, 20);
    starboard.add(3, 20);
    starboard.add(3, 21);  // the same position again
    ProfileResult ch0, ch1;
    KernelWork work;
    buildBottomProfile(port.arrays(), starboard.arrays(), defaults(), ch0, ch1, &work);
    EXPECT_EQ(ch0.count, 0u);
    EXPECT_EQ(ch1.count, 0u);
    EXPECT_EQ(ch0.status, kKernelInvalidInput);
    EXPECT_EQ(ch1.status, kKernelInvalidInput);
    std::vector<double> out(4);
    EXPECT_EQ(pchipInterpolate(std::vector<double>{0, 1}, std::vector<double>{0, 1}, std::vector<double>{0.5, 0.6},
                               out, work),
              kKernelInvalidInput);
}

TEST(GapFillerKernel, AGridTooFineForTheKernelIsRefused) {
    Side port, starboard;
    levelSeabed(port, starboard, 20, 40);
    ProfileParameters p = defaults();
    p.gridStep = 80.0 / static_cast<double>(kMaxGridPoints) / 2;
    ProfileResult ch0, ch1;
    KernelWork work;
    buildBottomProfile(port.arrays(), starboard.arrays(), p, ch0, ch1, &work);
    EXPECT_EQ(ch1.status, kKernelInvalidInput);
    EXPECT_EQ(ch1.count, 0u);
}

TEST(GapFillerKernel, PchipIsMonotoneAndExactOnLines) {
    KernelWork work;
    const std::vector<double> x{0, 1, 2, 4, 7};
    const std::vector<double> line{1, 3, 5, 9, 15};
    std::vector<double> q, out;
    for (double v = -1; v <= 8; v += 0.25) q.push_back(v);
    out.resize(q.size());
    ASSERT_EQ(pchipInterpolate(x, line, q, out, work), 0);
    for (size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(out[i], 1 + 2 * q[i], 1e-12) << q[i];
    // A step stays within its levels: no overshoot.
    const std::vector<double> step{0, 0, 0, 1, 1};
    ASSERT_EQ(pchipInterpolate(x, step, q, out, work), 0);
    for (size_t i = 0; i < q.size(); ++i)
        if (q[i] >= 0 && q[i] <= 7) {
            EXPECT_GE(out[i], -1e-12);
            EXPECT_LE(out[i], 1 + 1e-12);
        }
}

TEST(GapFillerKernel, MergeSortTakesTheRightRunFirstOnEqualKeys) {
    std::vector<double> keys{3, 1, 2, 1, 3}, sk(5);
    std::vector<int32_t> index{0, 1, 2, 3, 4}, si(5);
    mergeSortIndexed(0, 4, keys, sk, index, si);
    EXPECT_EQ(keys, (std::vector<double>{1, 1, 2, 3, 3}));
    EXPECT_EQ(index, (std::vector<int32_t>{3, 1, 2, 4, 0}));
}

TEST(GapFillerKernel, EachBinSpansOneSampleAtTheMatchingRate) {
    // Points straight below the sonar at k grid steps: point k falls in bin k.
    const double step = 0.05, c = 1500, fs = 15000;
    std::vector<double> across, depth, weight;
    for (int k = 1; k <= 10; ++k) {
        across.push_back(0);
        depth.push_back(k * step);
        weight.push_back(0.1 * k);
    }
    TraceResult trace;
    KernelWork work;
    synthesizeTrace(across, depth, weight, {0, 0}, c, fs, step, trace, &work);
    ASSERT_EQ(trace.status, kKernelValid);
    const double tau = 2 * step / c;
    const int bins = 11;
    EXPECT_EQ(trace.count, static_cast<size_t>(std::trunc(tau * bins * fs)) + 1);
    EXPECT_EQ(trace.samples[0], 0.0);  // before the first bin's time
    // Sample j lies on bin j - 1, which holds the weight of the point in bin j.
    for (int j = 1; j <= 10; ++j) EXPECT_NEAR(trace.samples[j], 0.1 * j, 1e-9) << j;
    EXPECT_NEAR(trace.samples[11], 0.0, 1e-9);  // the last bin holds nothing
}

TEST(GapFillerKernel, TraceInputsAreChecked) {
    TraceResult trace;
    KernelWork work;
    const std::vector<double> one{1.0};
    synthesizeTrace(one, one, one, {0, 0}, 0, 15000, 0.05, trace, &work);
    EXPECT_EQ(trace.status, kKernelInvalidInput);
    synthesizeTrace(one, one, one, {0, 0}, 1500, -1, 0.05, trace, &work);
    EXPECT_EQ(trace.status, kKernelInvalidInput);
    synthesizeTrace(one, one, one, {0, 0}, 1500, 15000, 0.05, trace, nullptr);
    EXPECT_EQ(trace.status, kKernelAllocationFailure);
    // A trace longer than a ping header can announce.
    synthesizeTrace(one, std::vector<double>{1e6}, one, {0, 0}, 1500, 15000, 0.05, trace, &work);
    EXPECT_EQ(trace.status, kKernelInvalidInput);
    EXPECT_EQ(trace.count, 0u);
}

}  // namespace
}  // namespace qv::gapfill
