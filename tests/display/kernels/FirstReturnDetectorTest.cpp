/*
 * Runs the detector on synthetic traces, low noise with a step at a known sample, and compares the
 * reported range in metres with the step's index times the sample spacing. The detector carries
 * state from call to call: past detections, their peak amplitudes, a search window and a count of
 * misses. Many tests therefore first build up that history with settle() and then offer a trace
 * that departs from it. Where two outcomes are compared, each gets its own detector, so that
 * neither inherits the other's window.
 */
#include "display/kernels/FirstReturnDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qv::display {
namespace {

constexpr float kRate = 20000.0f;
constexpr float kSpeed = 1500.0f;
constexpr float kDx = kSpeed * 0.5f / kRate;  // 0.0375 m per sample
// At kDx per sample the trace covers 75 m.
constexpr int32_t kCount = 2000;
constexpr float kThresholdDb = -6.0f;

// Low noise with a bottom of `bottom` amplitude from sample `onset` on.
std::vector<float> trace(int32_t onset, float bottom = 1.0f, uint32_t seed = 1,
                         int32_t count = kCount) {
    // The fixed seed makes each trace repeatable, and the noise does not depend on where the
    // bottom lies.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = noise(rng) + (i >= onset ? bottom : 0.0f);
    }
    return v;
}

std::optional<float> detectIn(FirstReturnDetector& d, const std::vector<float>& v,
                              float holdoff = 0.0f, float rate = kRate) {
    return d.detect(v, rate, kSpeed, holdoff, kThresholdDb);
}

// Makes `n` detections of a bottom at `onset`, each checked.
void settle(FirstReturnDetector& d, int32_t onset, int n) {
    for (int p = 0; p < n; ++p) {
        const auto r = detectIn(d, trace(onset, 1.0f, static_cast<uint32_t>(p)));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(r);
        ASSERT_NEAR(*r, onset * kDx, kDx);
    }
}

TEST(FirstReturnDetector, FindsTheStepWithinOneSample) {
    struct Case {
        float rate;
        int32_t onset;
        float holdoff;
    };
    // Onsets 1 and 1999 are the extremes, with one noise sample before the step or one bottom
    // sample after it. In the last case the hold-off of 26 m ends at sample 693, just short of the
    // bottom at 700.
    for (const Case& c : {Case{kRate, 400, 0.0f}, Case{kRate, 1, 0.0f}, Case{kRate, 1999, 0.0f},
                          Case{48000.0f, 1234, 5.0f}, Case{kRate, 700, 26.0f}}) {
        // A fresh detector for each case keeps a window learned at one onset from hiding the next.
        FirstReturnDetector d;
        const float dx = kSpeed * 0.5f / c.rate;
        const auto r = d.detect(trace(c.onset), c.rate, kSpeed, c.holdoff, kThresholdDb);
        ASSERT_TRUE(r) << "onset " << c.onset;
        EXPECT_NEAR(*r, static_cast<float>(c.onset) * dx, dx) << "onset " << c.onset;
        EXPECT_TRUE(d.lastError().empty());
    }
}

TEST(FirstReturnDetector, HoldoffSkipsAnEarlierReturn) {
    std::vector<float> v = trace(900);
    // Louder than the bottom, which stays at or below 1.05.
    v[100] = 1.5f;  // a strong echo in the water column
    FirstReturnDetector early;
    const auto echo = detectIn(early, v);
    ASSERT_TRUE(echo);
    EXPECT_NEAR(*echo, 100 * kDx, kDx);
    FirstReturnDetector skipping;
    const auto r = detectIn(skipping, v, 10.0f);  // 10 m: sample 267
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 900 * kDx, kDx);
}

TEST(FirstReturnDetector, WindowNarrowsAfterNineDetections) {
    FirstReturnDetector d;
    settle(d, 800, 8);
    // Eight detections still leave the whole trace to be searched; both window ends are inclusive
    // indices.
    EXPECT_EQ(d.windowStart(), 0);
    EXPECT_EQ(d.windowEnd(), kCount - 1);
    settle(d, 800, 1);
    // From 0.15 m (4 samples) plus one above to 1 m (27 samples) less one below the bottom.
    EXPECT_EQ(d.windowStart(), 800 - 4 - 1);
    // 1 m / 0.0375 m is 26.7, rounded up to 27, so the window runs from 795 to 826.
    EXPECT_EQ(d.windowEnd(), 800 + 27 - 1);
    EXPECT_EQ(d.detections().size(), FirstReturnDetector::kKeptDetections);
    // The narrowed window still finds the bottom where it is.
    settle(d, 805, 3);
}

TEST(FirstReturnDetector, FourMissesKeepTheWindowAndTheFifthWidens) {
    FirstReturnDetector d;
    settle(d, 800, 20);  // 20 return amplitudes held: noise alone no longer qualifies
    const int32_t start = d.windowStart();
    const int32_t end = d.windowEnd();
    // The window around 800 holds only noise in this trace, since its bottom starts at 1100.
    const std::vector<float> deeper = trace(1100, 1.0f, 77);
    for (int miss = 1; miss <= FirstReturnDetector::kMissesBeforeWidening; ++miss) {
        EXPECT_FALSE(detectIn(d, deeper)) << "miss " << miss;
        EXPECT_EQ(d.misses(), miss);
        EXPECT_EQ(d.windowStart(), start);
        EXPECT_EQ(d.windowEnd(), end);
    }
    // The fifth miss does not cost a ping: the same call searches the whole trace, returns the
    // deeper bottom and sets the count back to 0.
    const auto r = detectIn(d, deeper);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 1100 * kDx, kDx);
    EXPECT_EQ(d.misses(), 0);
}

TEST(FirstReturnDetector, ChangedSampleRateSearchesTheWholeTrace) {
    FirstReturnDetector kept;
    settle(kept, 800, 20);
    // The control: at an unchanged rate the window around 800 hides a bottom at 1500.
    EXPECT_FALSE(detectIn(kept, trace(1500, 1.0f, 5)));

    FirstReturnDetector changed;
    settle(changed, 800, 20);
    const float rate = 2.0f * kRate;
    // With the rate doubled the old window is dropped and the first call succeeds, at 1500 *
    // 0.01875 m = 28.125 m.
    const auto r = detectIn(changed, trace(1500, 1.0f, 5), 0.0f, rate);
    ASSERT_TRUE(r);
    const float dx = kSpeed * 0.5f / rate;
    EXPECT_NEAR(*r, 1500 * dx, dx);
    EXPECT_EQ(changed.misses(), 0);
}

TEST(FirstReturnDetector, WeakReturnsAreRejectedOnceTwentyPeaksAreHeld) {
    const std::vector<float> weak = trace(800, 0.3f, 3);
    FirstReturnDetector fresh;
    ASSERT_TRUE(detectIn(fresh, weak));

    FirstReturnDetector d;
    settle(d, 800, 19);
    ASSERT_TRUE(detectIn(d, weak)) << "19 peaks held: the amplitude test is not yet applied";
    settle(d, 800, 1);
    for (int miss = 1; miss <= FirstReturnDetector::kMissesBeforeWidening; ++miss) {
        // The weak bottom lies inside the window, so it is the amplitude that rejects it, not the
        // position.
        EXPECT_FALSE(detectIn(d, weak));
    }
    // The fifth miss widens to the whole trace, still finds nothing, forgets the peaks and
    // then accepts the weak bottom.
    const auto r = detectIn(d, weak);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 800 * kDx, kDx);
    // The one peak held is that of the weak return just accepted; the strong ones are gone.
    EXPECT_EQ(d.peaks().size(), 1u);
    EXPECT_EQ(d.misses(), 0);
}

TEST(FirstReturnDetector, ZeroDecibelThresholdFindsNothing) {
    FirstReturnDetector d;
    // 0 dB is a valid threshold, so the result is an ordinary miss without an error, unlike the 1
    // dB rejected as invalid input below.
    EXPECT_FALSE(d.detect(trace(800), kRate, kSpeed, 0.0f, 0.0f));
    EXPECT_TRUE(d.lastError().empty());
    EXPECT_EQ(d.misses(), 1);
}

TEST(FirstReturnDetector, InvalidInputIsNoDetectionAndChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> good = trace(800);
    const std::vector<float> one{1.0f};
    struct Case {
        const std::vector<float>* samples;
        float rate, speed, holdoff, thresholdDb;
    };
    // Each row spoils a single argument, so no other check can cause the rejection.
    const Case cases[] = {
        {&one, kRate, kSpeed, 0, -6},  {&good, 0, kSpeed, 0, -6},    {&good, -1, kSpeed, 0, -6},
        {&good, nan, kSpeed, 0, -6},   {&good, inf, kSpeed, 0, -6},  {&good, kRate, 0, 0, -6},
        {&good, kRate, -1500, 0, -6},  {&good, kRate, nan, 0, -6},   {&good, kRate, kSpeed, -1, -6},
        {&good, kRate, kSpeed, nan, -6}, {&good, kRate, kSpeed, 0, 1}, {&good, kRate, kSpeed, 0, nan},
    };
    FirstReturnDetector d;
    // Nine detections narrow the window, which gives the comparisons below a state that could be
    // disturbed.
    settle(d, 800, 9);
    const auto detections = d.detections();
    const auto peaks = d.peaks();
    const int32_t start = d.windowStart();
    const int32_t end = d.windowEnd();
    for (const Case& c : cases) {
        EXPECT_FALSE(d.detect(*c.samples, c.rate, c.speed, c.holdoff, c.thresholdDb));
        EXPECT_EQ(d.lastError(), FirstReturnDetector::kInvalidInput);
    }
    EXPECT_FALSE(d.detect({}, kRate, kSpeed, 0, -6));
    EXPECT_EQ(d.lastError(), FirstReturnDetector::kInvalidInput);
    EXPECT_EQ(d.detections(), detections);
    EXPECT_EQ(d.peaks(), peaks);
    EXPECT_EQ(d.windowStart(), start);
    EXPECT_EQ(d.windowEnd(), end);
    // Rejected input does not count as a miss, so a run of bad pings cannot widen the window.
    EXPECT_EQ(d.misses(), 0);
    // The window is still in use: the bottom is found where it was.
    EXPECT_TRUE(detectIn(d, good));
    // A valid call clears the error left by the previous one.
    EXPECT_TRUE(d.lastError().empty());
}

TEST(FirstReturnDetector, HoldoffBeyondTheTraceIsReported) {
    FirstReturnDetector d;
    // This hold-off is 75 m, sample 2000, one past the last.
    EXPECT_FALSE(detectIn(d, trace(800), kCount * kDx));
    EXPECT_EQ(d.lastError(), FirstReturnDetector::kHoldoffBeyondTrace);
    EXPECT_FALSE(detectIn(d, trace(800), std::numeric_limits<float>::infinity()));
    EXPECT_EQ(d.lastError(), FirstReturnDetector::kHoldoffBeyondTrace);
    EXPECT_EQ(d.misses(), 0);
    // Just inside the last sample is accepted.
    EXPECT_TRUE(detectIn(d, trace(kCount - 1), (kCount - 1) * kDx));
}

TEST(FirstReturnDetector, HoldoffBelowTheNarrowedWindowIsAMiss) {
    FirstReturnDetector d;
    settle(d, 800, 20);
    ASSERT_LT(d.windowEnd(), 1000);
    // The hold-off lies past the window's end: nothing in the window may be taken.
    EXPECT_FALSE(detectIn(d, trace(1200), 1000 * kDx));
    // Unlike a hold-off beyond the trace, this sets no error and does count as a miss.
    EXPECT_TRUE(d.lastError().empty());
    EXPECT_EQ(d.misses(), 1);
}

TEST(FirstReturnDetector, ResetForgetsEverything) {
    FirstReturnDetector d;
    settle(d, 800, 20);
    d.reset();
    EXPECT_TRUE(d.detections().empty());
    EXPECT_TRUE(d.peaks().empty());
    EXPECT_EQ(d.windowStart(), 0);
    EXPECT_EQ(d.windowEnd(), 0);
    EXPECT_EQ(d.misses(), 0);
    // Both weak and far from 800, this bottom would be rejected if either the old peaks or the old
    // window had survived the reset.
    const auto r = detectIn(d, trace(1500, 0.2f));
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 1500 * kDx, kDx);
}

}  // namespace
}  // namespace qv::display
