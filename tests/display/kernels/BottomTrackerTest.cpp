#include "display/kernels/BottomTracker.h"
#include "tests/display/kernels/SyntheticSideScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <utility>
#include <vector>

namespace qv::display {
namespace {

constexpr float kRate = 20000.0f;
constexpr float kSoundSpeed = 1500.0f;
constexpr size_t kSamples = 4096;
// The measurement noise the filter assumes: 0.3 m standard deviation.
constexpr float kTolerance = 0.3f;

std::vector<float> sideTrace(float altitude, uint32_t seed, float rate = kRate,
                             size_t count = kSamples) {
    return testing::syntheticSideTrace(count, rate, kSoundSpeed, altitude, seed);
}

std::vector<float> weighted(std::vector<float> v, float rate = kRate) {
    return testing::rangeWeighted(std::move(v), rate, kSoundSpeed);
}

BottomTrackPing pingAt(int64_t milliseconds, uint8_t subsystem = 20) {
    BottomTrackPing p;
    p.subsystem = subsystem;
    p.sampleRate = kRate;
    p.soundSpeed = kSoundSpeed;
    p.seconds = static_cast<int32_t>(1'700'000'000 + milliseconds / 1000);
    p.milliseconds = static_cast<int32_t>(milliseconds % 1000);
    p.speed = BottomTracker::kDefaultSpeed;
    p.holdoff = 0.0f;
    return p;
}

// Tracks one ping pair of fresh traces at `altitude`.
std::optional<float> trackPair(BottomTracker& tracker, const BottomTrackPing& ping,
                               float altitude, uint32_t seed) {
    std::vector<float> port = sideTrace(altitude, seed);
    std::vector<float> starboard = sideTrace(altitude, seed + 1000);
    return tracker.trackPingPair(ping, port, starboard);
}

void expectTracksEqual(const BottomTracker& a, const BottomTracker& b) {
    for (int k = 0; k < BottomTracker::kTracks; ++k) {
        const auto& x = a.trackState(k);
        const auto& y = b.trackState(k);
        EXPECT_EQ(x.lastTime, y.lastTime) << "track " << k;
        EXPECT_EQ(x.state, y.state) << "track " << k;
        EXPECT_EQ(x.x, y.x) << "track " << k;
        EXPECT_EQ(x.P, y.P) << "track " << k;
        EXPECT_EQ(x.likelihood, y.likelihood) << "track " << k;
        EXPECT_EQ(x.weight, y.weight) << "track " << k;
    }
}

TEST(BottomTracker, DetectFindsTheBottomOfOneTrace) {
    struct Case {
        float altitude;
        float rate;
    };
    BottomTracker tracker;
    for (const Case& c : {Case{12.0f, kRate}, Case{4.0f, kRate}, Case{50.0f, kRate},
                          Case{20.0f, 50000.0f}, Case{8.0f, 10000.0f}}) {
        for (uint32_t seed = 0; seed < 5; ++seed) {
            const auto z = tracker.detect(weighted(sideTrace(c.altitude, seed, c.rate), c.rate),
                                          c.rate, kSoundSpeed, 0.0f);
            ASSERT_TRUE(z) << c.altitude << " m at " << c.rate << " Hz";
            EXPECT_NEAR(*z, c.altitude, kTolerance) << c.altitude << " m at " << c.rate << " Hz";
        }
    }
}

// detect() written straight from its definition, sums in the order the definition gives
// them (n x L for the envelope, t x L2 for the centred average): what the fast kernel must agree
// with.
std::optional<float> referenceDetect(const std::vector<float>& a, float fs, float c, float m) {
    const size_t n = a.size();
    const float d = (c * 0.5f) / fs;
    auto oddAbove = [](double x) {
        const auto v = static_cast<size_t>(x);
        return v % 2 == 0 ? v + 1 : v + 2;
    };
    const size_t L = oddAbove(std::ceil(static_cast<double>(1.0f / d)));
    if (n <= L) return std::nullopt;
    std::vector<float> W = a;
    const double blank = m > 0 ? std::ceil(static_cast<double>(m / d)) : 0.0;
    for (size_t i = 0; i < n && static_cast<double>(i) <= blank; ++i) W[i] = 0.0f;
    std::vector<double> K(L);
    double sum = 0;
    for (size_t j = 0; j < L; ++j) sum += std::exp(-static_cast<double>(j) / 20.0);
    for (size_t j = 0; j < L; ++j) K[j] = std::exp(-static_cast<double>(j) / 20.0) / sum;
    std::vector<double> E(n, 0.0);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < L && i + j < n; ++j) E[i] += W[i + j] * K[j];
        total += E[i] * E[i];
    }
    if (total == 0) return std::nullopt;
    size_t k = 0;
    double running = 0;
    for (size_t i = 0; i < n; ++i) {
        running += E[i] * E[i];
        if (running / total > 0.9) {
            k = i;
            break;
        }
    }
    double head = 0;
    for (size_t i = 0; i <= k; ++i) head += a[i];
    const double T = 0.33 * head / static_cast<double>(k + 1);
    size_t i0 = m > 0 ? static_cast<size_t>(m / d) : 0;
    while (i0 < n && E[i0] < T) ++i0;
    if (i0 == n) return std::nullopt;
    size_t t = n;
    for (size_t i = i0; i < n && t == n; ++i) {
        size_t above = 0;
        for (size_t j = i; j < std::min(i + L, n); ++j) above += W[j] > T ? 1 : 0;
        if (W[i] >= T && static_cast<double>(above) / static_cast<double>(L) > 0.6666667) t = i;
    }
    if (t == n || t == 0) return std::nullopt;
    const size_t L2 = oddAbove(std::ceil(static_cast<double>(0.25f / d)));
    const size_t h = (L2 - 1) / 2;
    if (t + h + 1 > n) return std::nullopt;
    std::vector<double> e(t + 1);
    double S2 = 0;
    for (size_t i = 0; i <= t; ++i) {
        double avg = 0;
        for (size_t j = i >= h ? i - h : 0; j <= i + h; ++j) avg += a[j];
        avg /= static_cast<double>(L2);
        e[i] = avg * avg;
        S2 += e[i];
    }
    for (size_t u = t + 1; u-- > 0;) {
        if (e[u] * static_cast<double>(t + 1) / S2 <= 1.0) {
            if (u == 0) return std::nullopt;
            t = u;
            break;
        }
    }
    return std::max(static_cast<float>(t) / fs * c * 0.5f, m);
}

// The envelope and the centred average are running sums, not the definition's n x L and t x L2
// sums: both must land on the very sample the definition gives, for short and long kernels (the
// samples per metre), with a hold-off, and on a bottom that rises over a metre.
TEST(BottomTracker, DetectAgreesWithItsDefinition) {
    struct Case {
        float altitude;
        float rate;
        float holdoff;
    };
    BottomTracker tracker;
    for (const Case& c : {Case{12.0f, kRate, 0.0f}, Case{4.0f, 10000.0f, 0.0f}, Case{30.0f, 50000.0f, 0.0f},
                          Case{12.0f, kRate, 5.0f}, Case{20.0f, 200000.0f, 2.0f}}) {
        for (uint32_t seed = 0; seed < 4; ++seed) {
            const size_t count = c.rate > 100000.0f ? 16384 : kSamples;
            std::vector<float> trace = weighted(sideTrace(c.altitude, seed, c.rate, count), c.rate);
            if (seed == 3) {
                // A soft bottom: the return grows over the metre after the onset.
                const float d = kSoundSpeed * 0.5f / c.rate;
                const auto onset = static_cast<size_t>(c.altitude / d);
                for (size_t i = onset; i < trace.size() && i < onset + static_cast<size_t>(1.0f / d); ++i)
                    trace[i] *= static_cast<float>(i - onset) * d;
            }
            const auto fast = tracker.detect(trace, c.rate, kSoundSpeed, c.holdoff);
            const auto slow = referenceDetect(trace, c.rate, kSoundSpeed, c.holdoff);
            ASSERT_EQ(fast.has_value(), slow.has_value()) << c.altitude << " m at " << c.rate << " Hz";
            if (!fast) continue;
            EXPECT_EQ(*fast, *slow) << c.altitude << " m at " << c.rate << " Hz, seed " << seed;
        }
    }
}

// A clean range-weighted trace: silence, then a bottom of constant weighted amplitude.
std::vector<float> cleanStep(size_t onset, size_t count = kSamples) {
    std::vector<float> v(count, 0.0f);
    for (size_t i = onset; i < count; ++i) {
        v[i] = 1.0f;
    }
    return v;
}

TEST(BottomTracker, DetectStepsBackToTheFootOfTheRise) {
    // The onset is moved back to where the quarter-metre centred average has risen no higher
    // than its mean energy since the first sample: for a clean step, half the average's width
    // (plus at most one sample) before the first strong sample.
    struct Case {
        float rate;
        size_t halfWidth;  // of the centred average: ceil(0.25 m / d) rounded up to odd, halved
    };
    BottomTracker tracker;
    for (const Case& c : {Case{20000.0f, 4}, Case{50000.0f, 9}, Case{10000.0f, 2}}) {
        const float d = kSoundSpeed * 0.5f / c.rate;
        for (size_t onset : {size_t{300}, size_t{1000}}) {
            const auto z = tracker.detect(cleanStep(onset), c.rate, kSoundSpeed, 0.0f);
            ASSERT_TRUE(z);
            EXPECT_GE(*z, static_cast<float>(onset - c.halfWidth - 1) * d * 0.9999f)
                << c.rate << " Hz, onset " << onset;
            EXPECT_LE(*z, static_cast<float>(onset - c.halfWidth) * d * 1.0001f)
                << c.rate << " Hz, onset " << onset;
        }
    }
}

TEST(BottomTracker, ALoneEchoInTheWaterColumnIsNotTheBottom) {
    std::vector<float> v = cleanStep(1000);
    v[900] = 50.0f;  // a fish: strong, but far shorter than a metre
    BottomTracker tracker;
    const auto z = tracker.detect(v, kRate, kSoundSpeed, 0.0f);
    ASSERT_TRUE(z);
    const float d = kSoundSpeed * 0.5f / kRate;
    EXPECT_GE(*z, 990.0f * d);
    EXPECT_LE(*z, 1000.0f * d);
}

TEST(BottomTracker, DetectGivesNothingForUnusableTraces) {
    BottomTracker tracker;
    // Shorter than one metre: 26 samples of 0.0375 m.
    EXPECT_FALSE(tracker.detect(weighted(sideTrace(0.5f, 1, kRate, 26)), kRate, kSoundSpeed, 0.0f));
    EXPECT_FALSE(tracker.detect(std::vector<float>(kSamples, 0.0f), kRate, kSoundSpeed, 0.0f));
    EXPECT_FALSE(tracker.detect({}, kRate, kSoundSpeed, 0.0f));
    // A hold-off beyond the trace blanks all of it.
    EXPECT_FALSE(tracker.detect(weighted(sideTrace(12.0f, 1)), kRate, kSoundSpeed,
                                std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(tracker.detect(weighted(sideTrace(12.0f, 1)), std::numeric_limits<float>::quiet_NaN(),
                                kSoundSpeed, 0.0f));
}

TEST(BottomTracker, HoldoffBeyondTheOnsetIsTheDetection) {
    BottomTracker tracker;
    const auto z = tracker.detect(weighted(sideTrace(12.0f, 3)), kRate, kSoundSpeed, 20.0f);
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, 20.0f);
    // A hold-off short of the bottom changes nothing.
    const auto near = tracker.detect(weighted(sideTrace(12.0f, 3)), kRate, kSoundSpeed, 5.0f);
    ASSERT_TRUE(near);
    EXPECT_NEAR(*near, 12.0f, kTolerance);
}

TEST(BottomTracker, FusedAltitudeSettlesFromTheThirdPingPair) {
    BottomTracker tracker;
    constexpr float altitude = 15.0f;
    for (int ping = 0; ping < 30; ++ping) {
        const BottomTrackPing p = pingAt(ping * 100);
        std::vector<float> port = sideTrace(altitude, static_cast<uint32_t>(ping));
        std::vector<float> starboard = sideTrace(altitude, static_cast<uint32_t>(ping + 500));
        // The port call never fuses: the starboard track last detected a ping earlier.
        EXPECT_FALSE(tracker.track(p, 0, port)) << "ping " << ping;
        const auto fused = tracker.track(p, 1, starboard);
        if (ping < 2) {
            EXPECT_FALSE(fused) << "ping " << ping;
        } else {
            ASSERT_TRUE(fused) << "ping " << ping;
            EXPECT_NEAR(*fused, altitude, kTolerance) << "ping " << ping;
        }
    }
    EXPECT_EQ(tracker.trackState(0).state, 3);
    EXPECT_EQ(tracker.trackState(1).state, 3);
    EXPECT_EQ(tracker.trackState(2).state, 0);
}

TEST(BottomTracker, FollowsAChangingAltitude) {
    BottomTracker tracker;
    std::optional<float> fused;
    for (int ping = 0; ping < 60; ++ping) {
        const float altitude = 10.0f + 0.05f * static_cast<float>(ping);  // rising over a slope
        fused = trackPair(tracker, pingAt(ping * 100), altitude, static_cast<uint32_t>(ping));
        if (ping >= 2) {
            ASSERT_TRUE(fused) << "ping " << ping;
            EXPECT_NEAR(*fused, altitude, 2 * kTolerance) << "ping " << ping;
        }
    }
}

TEST(BottomTracker, AGapOfMoreThanFiveSecondsStartsAfresh) {
    BottomTracker tracker;
    for (int ping = 0; ping < 5; ++ping) {
        trackPair(tracker, pingAt(ping * 100), 15.0f, static_cast<uint32_t>(ping));
    }
    // Five seconds on: still the same survey line, the filtered tracks go on.
    const int64_t resumed = 400 + 5000;
    EXPECT_TRUE(trackPair(tracker, pingAt(resumed), 15.0f, 10));
    // Six seconds on: the tracker starts afresh and needs three pairs again.
    const int64_t restarted = resumed + 6000;
    EXPECT_FALSE(trackPair(tracker, pingAt(restarted), 15.0f, 11));
    EXPECT_EQ(tracker.trackState(0).state, 1);
    EXPECT_FALSE(trackPair(tracker, pingAt(restarted + 100), 15.0f, 12));
    const auto fused = trackPair(tracker, pingAt(restarted + 200), 15.0f, 13);
    ASSERT_TRUE(fused);
    EXPECT_NEAR(*fused, 15.0f, kTolerance);
}

TEST(BottomTracker, OtherSubsystemsAreIgnored) {
    BottomTracker tracker;
    for (int ping = 0; ping < 4; ++ping) {
        trackPair(tracker, pingAt(ping * 100), 15.0f, static_cast<uint32_t>(ping));
    }
    const BottomTracker before = tracker;
    for (uint8_t subsystem : {uint8_t{0}, uint8_t{19}, uint8_t{23}, uint8_t{255}}) {
        std::vector<float> port = sideTrace(15.0f, 40);
        const std::vector<float> original = port;
        EXPECT_FALSE(tracker.track(pingAt(400, subsystem), 0, port));
        EXPECT_TRUE(tracker.lastError().empty());
        EXPECT_EQ(port, original) << "an ignored trace is left as it was";
    }
    expectTracksEqual(tracker, before);
}

TEST(BottomTracker, TwoSubsystemsAreFused) {
    BottomTracker tracker;
    for (int ping = 0; ping < 6; ++ping) {
        trackPair(tracker, pingAt(ping * 100, 20), 15.0f, static_cast<uint32_t>(ping));
        trackPair(tracker, pingAt(ping * 100 + 30, 21), 15.0f, static_cast<uint32_t>(ping + 50));
    }
    // Subsystem 20's fusion moved the weights of subsystem 21's tracks too.
    const float weight21 = tracker.trackState(2).weight;
    ASSERT_TRUE(trackPair(tracker, pingAt(600, 20), 15.0f, 90));
    EXPECT_NE(tracker.trackState(2).weight, weight21);
    float total = 0.0f;
    for (int k = 0; k < 4; ++k) {
        total += tracker.trackState(k).weight;
        EXPECT_GE(tracker.trackState(k).weight, 0.01f);
    }
    EXPECT_NEAR(total, 4.0f / BottomTracker::kTracks, 1e-5f);

    // Once subsystem 21 has been silent for half a second it drops out of the fusion.
    const float silent = tracker.trackState(2).weight;
    ASSERT_TRUE(trackPair(tracker, pingAt(1100, 20), 15.0f, 91));
    EXPECT_EQ(tracker.trackState(2).weight, silent);
}

TEST(BottomTracker, AnUnlikelyJumpResetsAllTracks) {
    BottomTracker tracker;
    for (int ping = 0; ping < 10; ++ping) {
        trackPair(tracker, pingAt(ping * 100), 15.0f, static_cast<uint32_t>(ping));
    }
    // No filtered track finds a 45 m jump at all likely: the fused altitude is undefined.
    EXPECT_FALSE(trackPair(tracker, pingAt(1000), 60.0f, 20));
    for (int k = 0; k < BottomTracker::kTracks; ++k) {
        EXPECT_EQ(tracker.trackState(k).state, 0) << "track " << k;
        EXPECT_EQ(tracker.trackState(k).weight, 1.0f / BottomTracker::kTracks);
    }
}

TEST(BottomTracker, InvalidInputIsNoAltitudeAndChangesNothing) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    BottomTracker tracker;
    for (int ping = 0; ping < 3; ++ping) {
        trackPair(tracker, pingAt(ping * 100), 15.0f, static_cast<uint32_t>(ping));
    }
    const BottomTracker before = tracker;
    auto bad = [](auto change) {
        BottomTrackPing p = pingAt(300);
        change(p);
        return p;
    };
    const BottomTrackPing cases[] = {
        bad([](BottomTrackPing& p) { p.soundSpeed = 0.0f; }),
        bad([](BottomTrackPing& p) { p.soundSpeed = -1500.0f; }),
        bad([](BottomTrackPing& p) { p.seconds = 0; }),
        bad([](BottomTrackPing& p) { p.sampleRate = 0.0f; }),
        bad([](BottomTrackPing& p) { p.speed = 0.0f; }),
        bad([](BottomTrackPing& p) { p.speed = nan; }),
        bad([](BottomTrackPing& p) { p.sampleRate = nan; }),
        bad([](BottomTrackPing& p) { p.soundSpeed = std::numeric_limits<float>::infinity(); }),
    };
    for (const BottomTrackPing& p : cases) {
        std::vector<float> samples = sideTrace(15.0f, 7);
        const std::vector<float> original = samples;
        EXPECT_FALSE(tracker.track(p, 1, samples));
        EXPECT_EQ(tracker.lastError(), BottomTracker::kInvalidInput);
        EXPECT_EQ(samples, original);
    }
    std::vector<float> empty;
    EXPECT_FALSE(tracker.track(pingAt(300), 0, empty));
    EXPECT_EQ(tracker.lastError(), BottomTracker::kInvalidInput);
    expectTracksEqual(tracker, before);
}

TEST(BottomTracker, KalmanStepMatchesTheClosedForm) {
    // Constant-slope model over dx = 2 m from a settled state.
    BottomTracker::Vec2 x{10.0f, 0.1f};
    BottomTracker::Mat2 P{0.09f, 0.0f, 0.0f, 0.09f};
    float likelihood = 0.0f;
    const double dx = 2.0, q = 2.25, r = 0.09, z = 10.5;
    BottomTracker::kalmanStep(x, P, likelihood, static_cast<float>(z), static_cast<float>(dx),
                              static_cast<float>(q), static_cast<float>(r));

    // Prediction, written out element by element.
    const double h = 10.0 + dx * 0.1;
    const double p00 = 0.09 + dx * dx * 0.09 + q * dx * dx * dx * dx / 4;
    const double p01 = dx * 0.09 + q * dx * dx * dx / 2;
    const double p11 = 0.09 + q * dx * dx;
    const double s = p00 + r;
    const double y = z - h;
    EXPECT_NEAR(x[0], h + p00 / s * y, 1e-5);
    EXPECT_NEAR(x[1], 0.1 + p01 / s * y, 1e-5);
    EXPECT_NEAR(P[0], p00 * r / s, 1e-5);
    EXPECT_NEAR(P[1], p01 * r / s, 1e-5);
    EXPECT_NEAR(P[2], P[1], 1e-7);
    EXPECT_NEAR(P[3], p11 - p01 * p01 / s, 1e-4);
    EXPECT_NEAR(likelihood, std::exp(-y * y / (2 * s)) / std::sqrt(2 * M_PI * s), 1e-6);
}

}  // namespace
}  // namespace qv::display
