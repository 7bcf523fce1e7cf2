#include "display/kernels/BottomTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::display {

namespace {

using Vec2 = BottomTracker::Vec2;
using Mat2 = BottomTracker::Mat2;

// Filter constants: measurement noise (0.3 m standard deviation) and process noise.
constexpr float kInitialVariance = 0.09f;
constexpr float kProcessNoise = 2.25f;
constexpr float kMeasurementNoise = 0.09f;
// A track takes part in the fusion only when it detected within this time of the ping.
constexpr double kRecentSeconds = 0.5;
// Port and starboard detections closer than this belong to one ping.
constexpr float kSamePingSeconds = 0.005f;
constexpr float kMinimumWeight = 0.01f;

// Envelope: exponentially decaying forward average over just over one metre.
constexpr double kKernelDecaySamples = 20.0;
constexpr float kEnergyShare = 0.9f;
constexpr float kThresholdShare = 0.33f;
constexpr float kMaskShare = 0.6666667f;
// Centred average for the onset refinement, over a quarter metre.
constexpr float kOnsetMetres = 0.25f;

Mat2 difference(const Mat2& a, const Mat2& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
}
Mat2 sum(const Mat2& a, const Mat2& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}
Mat2 product(const Mat2& a, const Mat2& b) {
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}
Mat2 scaled(const Mat2& a, float s) { return {a[0] * s, a[1] * s, a[2] * s, a[3] * s}; }
Vec2 times(const Mat2& a, const Vec2& v) {
    return {a[0] * v[0] + a[1] * v[1], a[2] * v[0] + a[3] * v[1]};
}
Mat2 outer(const Vec2& v) { return {v[0] * v[0], v[0] * v[1], v[1] * v[0], v[1] * v[1]}; }
Mat2 transposed(const Mat2& a) { return {a[0], a[2], a[1], a[3]}; }

// Blocks of the running energy.
constexpr size_t kEnergyBlock = 512;

// Sum of squares in double precision, in four independent sums so that it pipelines.
double squareSum(const float* v, size_t n) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (size_t j = 0; j < 4; ++j) s[j] += static_cast<double>(v[i + j]) * v[i + j];
    }
    for (; i < n; ++i) s[0] += static_cast<double>(v[i]) * v[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// P[i] = sum over j >= 0 of W[i + j] r^j for i < n (0 < r < 1), that is P[i] = W[i] + r P[i + 1]
// from the end. The recursion is one long chain of dependent steps; it runs here as four
// chains over four quarters at once, each quarter first as if nothing followed it, then
// corrected by the true tail of the next quarter, r^k times it, over the samples in which that
// still counts (it falls below double precision within a few hundred samples).
void exponentialTails(const float* W, size_t n, double r, double* P) {
    constexpr size_t kChains = 4;
    const size_t part = n / kChains;
    if (part < 64) {
        double tail = 0.0;
        for (size_t i = n; i-- > 0;) P[i] = tail = W[i] + r * tail;
        return;
    }
    // Chain q covers [q part, (q + 1) part), the last one up to n.
    size_t ends[kChains];
    for (size_t q = 0; q < kChains; ++q) ends[q] = q + 1 == kChains ? n : (q + 1) * part;
    double tails[kChains] = {0.0, 0.0, 0.0, 0.0};
    // The last quarter's extra samples first, so the four chains then move in step.
    for (size_t i = n; i-- > kChains * part;) P[i] = tails[kChains - 1] = W[i] + r * tails[kChains - 1];
    for (size_t k = part; k-- > 0;) {
        for (size_t q = 0; q < kChains; ++q) {
            const size_t i = q * part + k;
            P[i] = tails[q] = W[i] + r * tails[q];
        }
    }
    for (size_t q = kChains - 1; q-- > 0;) {
        const double next = P[ends[q]];
        double factor = r * next;
        for (size_t i = ends[q]; i-- > q * part;) {
            if (!(std::fabs(factor) > 0.0) || std::fabs(factor) <= std::fabs(P[i]) * 1e-18) break;
            P[i] += factor;
            factor *= r;
        }
    }
}

// The smallest odd integer greater than `x` (x >= 0, an integer value).
size_t oddAbove(double x) {
    const auto v = static_cast<size_t>(x);
    return v % 2 == 0 ? v + 1 : v + 2;
}

}  // namespace

BottomTracker::BottomTracker() { reset(); }

void BottomTracker::reset() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (Track& t : tracks_) {
        t = Track{};
        t.P = {inf, inf, inf, inf};
        t.weight = 1.0f / kTracks;
    }
    blanked_ = {};
    tails_ = {};
    blockEnergy_ = {};
    envelope_ = {};
    energy_ = {};
}

std::optional<float> BottomTracker::trackPingPair(const BottomTrackPing& ping,
                                                  std::span<float> port,
                                                  std::span<float> starboard) {
    if (lastPairSeconds_ &&
        std::abs(static_cast<int64_t>(ping.seconds) - *lastPairSeconds_) > kGapSeconds) {
        reset();
    }
    lastPairSeconds_ = ping.seconds;
    const std::optional<float> fromPort = track(ping, 0, port);
    const std::string_view portError = lastError_;
    const std::optional<float> fromStarboard = track(ping, 1, starboard);
    if (lastError_.empty()) {
        lastError_ = portError;
    }
    return fromStarboard ? fromStarboard : fromPort;
}

std::optional<float> BottomTracker::track(const BottomTrackPing& ping, uint8_t side,
                                          std::span<float> samples) {
    // Written so that a NaN fails the checks.
    const bool finite = std::isfinite(ping.sampleRate) && std::isfinite(ping.soundSpeed) &&
                        std::isfinite(ping.speed);
    if (samples.empty() || !(ping.soundSpeed > 0.0f) || ping.seconds < 1 ||
        !(ping.sampleRate > 0.0f) || !(ping.speed > 0.0f) || !finite) {
        lastError_ = kInvalidInput;
        return std::nullopt;
    }
    lastError_ = {};
    if (ping.subsystem < kFirstSubsystem || ping.subsystem > kLastSubsystem) {
        return std::nullopt;
    }
    const int k = trackIndex(ping.subsystem, side);
    const double t = static_cast<double>(ping.seconds) * 1000.0 + ping.milliseconds;

    // Range weighting: compensates the spreading loss so that the bottom stands out.
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = ((static_cast<float>(i) * samples[i]) / ping.sampleRate) * ping.soundSpeed;
    }

    const std::optional<float> detected = detect(samples, ping.sampleRate, ping.soundSpeed,
                                                 ping.holdoff);
    if (!detected) {
        return std::nullopt;
    }
    const float z = *detected;
    Track& tr = tracks_[static_cast<size_t>(k)];
    const float dx = static_cast<float>((t - tr.lastTime) / 1000.0) * ping.speed;

    switch (tr.state) {
        case 0:
            tr.x = {z, 0.0f};
            tr.P = {kInitialVariance, 0.0f, 0.0f, kInitialVariance};
            tr.state = 1;
            break;
        case 1: {
            const float c = kInitialVariance / dx;
            tr.P = {kInitialVariance, c, c,
                    dx * dx * kProcessNoise * 0.25f + 2.0f * kInitialVariance / (dx * dx)};
            tr.x = {z, (z - tr.x[0]) / dx};
            tr.state = 2;
            break;
        }
        default:
            kalmanStep(tr.x, tr.P, tr.likelihood, z, dx, kProcessNoise, kMeasurementNoise);
            tr.state = 3;
            break;
    }
    tr.lastTime = t;

    const Track& portTrack = tracks_[static_cast<size_t>(trackIndex(ping.subsystem, 0))];
    const Track& starboardTrack = tracks_[static_cast<size_t>(trackIndex(ping.subsystem, 1))];
    if (!(std::abs(portTrack.lastTime - starboardTrack.lastTime) / 1000.0 <
          static_cast<double>(kSamePingSeconds))) {
        return std::nullopt;
    }

    std::array<bool, kTracks> selected{};
    bool any = false;
    float totalWeight = 0.0f;
    for (size_t j = 0; j < tracks_.size(); ++j) {
        selected[j] = std::abs(tracks_[j].lastTime - t) / 1000.0 < kRecentSeconds &&
                      tracks_[j].state == 3;
        if (selected[j]) {
            any = true;
            totalWeight += tracks_[j].weight;
        }
    }
    if (!any) {
        return std::nullopt;
    }

    std::array<float, kTracks> share{};
    float totalShare = 0.0f;
    for (size_t j = 0; j < tracks_.size(); ++j) {
        if (selected[j]) {
            share[j] = (tracks_[j].weight / totalWeight) * tracks_[j].likelihood;
            totalShare += share[j];
        }
    }
    float altitude = 0.0f;
    for (size_t j = 0; j < tracks_.size(); ++j) {
        if (selected[j]) {
            const float p = share[j] / totalShare;
            altitude += p * tracks_[j].x[0];
            const float w = p * totalWeight;
            tracks_[j].weight = w < kMinimumWeight ? kMinimumWeight : w;
        }
    }
    if (altitude >= 0.0f) {
        return altitude;
    }
    // Negative, or undefined because no track found the measurement likely: start afresh.
    reset();
    return std::nullopt;
}

void BottomTracker::kalmanStep(Vec2& x, Mat2& P, float& likelihood, float z, float dx, float q,
                               float r) {
    const Mat2 F{1.0f, dx, 0.0f, 1.0f};
    const Vec2 G{dx * dx * 0.5f, dx};

    const Vec2 xp = times(F, x);
    const Mat2 Pp = sum(product(product(F, P), transposed(F)), scaled(outer(G), q));

    const float S = Pp[0] + r;
    const float y = z - xp[0];
    const Vec2 K{Pp[0] / S, Pp[2] / S};

    x = {xp[0] + K[0] * y, xp[1] + K[1] * y};
    P = difference(Pp, scaled(outer(K), S));
    likelihood = std::exp(-(y / S) * y * 0.5f) / std::sqrt(S * 6.2831855f);
}

std::optional<float> BottomTracker::detect(std::span<const float> a, float sampleRate,
                                           float soundSpeed, float holdoff) {
    const size_t n = a.size();
    const float d = (soundSpeed * 0.5f) / sampleRate;  // one-way metres per sample
    if (n == 0 || !(d > 0.0f) || !std::isfinite(d)) {
        return std::nullopt;
    }
    const double perMetre = std::ceil(static_cast<double>(1.0f / d));
    if (!(perMetre < static_cast<double>(n))) {
        return std::nullopt;
    }
    const size_t L = oddAbove(perMetre);
    if (n <= L || L < 2) {
        return std::nullopt;
    }
    const double holdoffSamples = holdoff > 0.0f ? static_cast<double>(holdoff / d) : 0.0;

    // Blanked copy of the trace (the hold-off cleared).
    blanked_.assign(a.begin(), a.end());
    const double lastBlank = std::ceil(holdoffSamples);
    const size_t blankEnd = lastBlank >= static_cast<double>(n - 1)
                                ? n
                                : static_cast<size_t>(lastBlank) + 1;
    std::fill(blanked_.begin(), blanked_.begin() + static_cast<std::ptrdiff_t>(blankEnd), 0.0f);

    // Envelope E[i] = sum over j < L, i + j < n, of W[i + j] K(j) with K(j) = r^j / sum(r^k),
    // r = exp(-1/20). The kernel is a truncated exponential: with the untruncated tail sums
    // P[i] = W[i] + r P[i + 1] (one pass backwards), E[i] = (P[i] - r^L P[i + L]) / sum(r^k),
    // n steps rather than n L. Kept in double precision, this stays within a unit of the last
    // float place of the direct sum however long the trace.
    const double r = std::exp(-1.0 / kKernelDecaySamples);
    const double rL = std::pow(r, static_cast<double>(L));
    const double c = (1.0 - r) / (1.0 - rL);  // 1 / sum(r^k)
    tails_.resize(n + L);
    double* P = tails_.data();
    std::fill(P + n, P + n + L, 0.0);
    const float* W = blanked_.data();
    exponentialTails(W, n, r, P);
    envelope_.resize(n);
    float* E = envelope_.data();
    for (size_t i = 0; i < n; ++i) {
        E[i] = static_cast<float>(c * (P[i] - rL * P[i + L]));
    }

    // Running energy: the total from block sums, then the first index past 90 % of it, found
    // by walking the blocks and then the samples of the block that crosses.
    const size_t blocks = (n + kEnergyBlock - 1) / kEnergyBlock;
    blockEnergy_.resize(blocks);
    double total = 0.0;
    for (size_t b = 0; b < blocks; ++b) {
        blockEnergy_[b] = squareSum(E + b * kEnergyBlock, std::min(kEnergyBlock, n - b * kEnergyBlock));
        total += blockEnergy_[b];
    }
    if (total == 0.0) {
        return std::nullopt;
    }
    size_t k = 0;
    double running = 0.0;
    for (size_t b = 0; b < blocks; ++b) {
        if ((running + blockEnergy_[b]) / total <= kEnergyShare && b + 1 < blocks) {
            running += blockEnergy_[b];
            continue;
        }
        const size_t end = std::min((b + 1) * kEnergyBlock, n);
        bool found = false;
        for (size_t i = b * kEnergyBlock; i < end; ++i) {
            running += static_cast<double>(E[i]) * E[i];
            if (running / total > kEnergyShare) {
                k = i;
                found = true;
                break;
            }
        }
        if (found) break;
    }

    double head = 0.0;
    for (size_t i = 0; i <= k; ++i) {
        head += a[i];
    }
    const float T = kThresholdShare * static_cast<float>(head / static_cast<double>(k + 1));

    // First envelope sample at the threshold past the hold-off.
    const double startSample = holdoff > 0.0f ? std::trunc(holdoffSamples) : 0.0;
    if (!(startSample < static_cast<double>(n))) {
        return std::nullopt;
    }
    size_t i0 = static_cast<size_t>(startSample);
    while (i0 < n && !(E[i0] >= T)) {
        ++i0;
    }
    if (i0 == n) {
        return std::nullopt;
    }

    // First sample at the threshold followed by a run of mostly strong samples: the share of
    // samples above the threshold among the L from i on must exceed two thirds.
    const float inverseL = 1.0f / static_cast<float>(L);
    size_t above = 0;
    for (size_t i = i0; i < std::min(i0 + L, n); ++i) {
        above += W[i] > T ? 1 : 0;
    }
    size_t t = n;
    for (size_t i = i0; i < n; ++i) {
        if (W[i] >= T && inverseL * static_cast<float>(above) > kMaskShare) {
            t = i;
            break;
        }
        above -= W[i] > T ? 1 : 0;
        if (i + L < n) {
            above += W[i + L] > T ? 1 : 0;
        }
    }
    if (t == n || t == 0) {
        return std::nullopt;
    }

    // Onset refinement: step back from t to where the centred average's energy falls to its
    // mean over 0..t, i.e. to the foot of the rising edge.
    const double perQuarter = std::ceil(static_cast<double>(kOnsetMetres / d));
    const size_t L2 = oddAbove(perQuarter);
    const size_t h = (L2 - 1) / 2;
    if (L2 >= n || L2 < 2 || t + h + 1 > n) {
        return std::nullopt;
    }
    // Centred average A[i] over a[i - h .. i + h] (j >= 0) as a running sum: in t steps
    // rather than t L2.
    energy_.resize(t + 1);
    float* A = energy_.data();
    const float inverseL2 = 1.0f / static_cast<float>(L2);
    double window = 0.0;
    for (size_t j = 0; j < h; ++j) window += a[j];
    double S2 = 0.0;
    for (size_t i = 0; i <= t; ++i) {
        window += a[i + h];
        if (i > h) window -= a[i - h - 1];
        const float avg = inverseL2 * static_cast<float>(window);
        A[i] = avg * avg;
        S2 += A[i];
    }
    if (S2 == 0.0) {
        return std::nullopt;
    }
    for (size_t u = t + 1; u-- > 0;) {
        if (static_cast<double>(A[u]) * static_cast<double>(t + 1) / S2 <= 1.0) {
            if (u == 0) {
                return std::nullopt;
            }
            t = u;
            break;
        }
    }

    const float range = static_cast<float>(t) / sampleRate * soundSpeed * 0.5f;
    return std::max(range, holdoff);
}

}  // namespace qv::display
