#include "display/kernels/FirstReturnDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::display {

namespace {

// How far the narrowed window reaches above and below the mean of the recent detections.
constexpr float kWindowAbove = 0.15f;  // metres, towards the first sample
constexpr float kWindowBelow = 1.0f;   // metres, towards the last sample

// A return must exceed this share of the mean of the recent return amplitudes.
constexpr float kPeakShare = 0.5f;

// Rounds to the nearest integer, halves away from zero, and clamps to [lo, hi] first so
// that the conversion is defined whatever the operands.
int32_t roundClamped(double v, int32_t lo, int32_t hi) {
    const double r = std::round(v);
    if (!(r >= lo)) {
        return lo;
    }
    if (r > hi) {
        return hi;
    }
    return static_cast<int32_t>(r);
}

void dropOldest(std::vector<float>& values, size_t keep) {
    if (values.size() > keep) {
        values.erase(values.begin(), values.end() - static_cast<std::ptrdiff_t>(keep));
    }
}

}  // namespace

void FirstReturnDetector::reset() {
    detections_.clear();
    peaks_.clear();
    windowStart_ = 0;
    windowEnd_ = 0;
    lastSampleRate_ = 0.0f;
    lastSoundSpeed_ = 0.0f;
    misses_ = 0;
}

std::optional<float> FirstReturnDetector::detect(std::span<const float> samples, float sampleRate,
                                                 float soundSpeed, float holdoff,
                                                 float thresholdDb) {
    // Comparisons are written so that a NaN fails them.
    const bool rateOk = sampleRate > 0.0f && std::isfinite(sampleRate);
    const bool speedOk = soundSpeed > 0.0f && std::isfinite(soundSpeed);
    const float dx = soundSpeed * 0.5f / sampleRate;  // metres per sample
    if (samples.data() == nullptr || samples.size() < 2 ||
        samples.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || !rateOk ||
        !speedOk || !(dx > 0.0f) || !std::isfinite(dx) || !(holdoff >= 0.0f) ||
        !(thresholdDb <= 0.0f)) {
        lastError_ = kInvalidInput;
        return std::nullopt;
    }
    lastError_ = {};
    const auto count = static_cast<int32_t>(samples.size());
    const float divisor = std::pow(10.0f, -thresholdDb / 20.0f);

    int32_t lo = 0;
    int32_t hi = count - 1;
    if (lastSampleRate_ != 0.0f && lastSoundSpeed_ != 0.0f && lastSampleRate_ == sampleRate &&
        lastSoundSpeed_ == soundSpeed) {
        if (windowStart_ < windowEnd_ && windowStart_ >= 0 && windowEnd_ <= count - 1) {
            lo = windowStart_;
            hi = windowEnd_;
        }
    } else {
        // The remembered window was in samples of another rate or speed.
        windowStart_ = 0;
        windowEnd_ = 0;
    }
    lastSampleRate_ = sampleRate;
    lastSoundSpeed_ = soundSpeed;

    const double firstSample = std::round(static_cast<double>(holdoff / dx));
    if (!(firstSample < count)) {
        lastError_ = kHoldoffBeyondTrace;
        return std::nullopt;
    }
    const auto r0 = static_cast<int32_t>(firstSample);

    std::optional<float> found = search(samples, lo, hi, std::max(r0 - lo, 0), divisor, dx);
    if (!found) {
        if (misses_ < kMissesBeforeWidening) {
            ++misses_;
            return std::nullopt;
        }
        // Widen by half the window's length on each side until the whole trace was searched.
        while (!found && !(lo <= 0 && hi >= count - 1)) {
            const int32_t e = (hi - lo + 1) / 2;
            lo = std::max(lo - e, 0);
            hi = std::min(hi + e, count - 1);
            found = search(samples, lo, hi, std::max(r0 - lo, 0), divisor, dx);
        }
        if (!found) {
            // The remembered returns may be what rejects a weaker bottom: forget them.
            peaks_.clear();
            found = search(samples, lo, hi, std::max(r0 - lo, 0), divisor, dx);
            if (!found) {
                return std::nullopt;
            }
        }
    }
    misses_ = 0;

    const float range = static_cast<float>(lo) * dx + *found;
    detections_.push_back(range);
    updateWindow(dx, kWindowAbove, kWindowBelow, count, kKeptDetections);
    return range;
}

std::optional<float> FirstReturnDetector::search(std::span<const float> samples, int32_t lo,
                                                 int32_t hi, int32_t start, float divisor,
                                                 float dx) {
    const int32_t m = hi - lo + 1;
    if (start > m - 1) {
        // The hold-off lies beyond this window: nothing in it may be taken.
        return std::nullopt;
    }
    const std::span<const float> w = samples.subspan(static_cast<size_t>(lo), static_cast<size_t>(m));

    float top = w[static_cast<size_t>(start)];
    for (int32_t i = start + 1; i < m; ++i) {
        if (w[static_cast<size_t>(i)] > top) {
            top = w[static_cast<size_t>(i)];
        }
    }

    dropOldest(peaks_, kKeptPeaks);
    float peakMean = 0.0f;
    if (peaks_.size() == kKeptPeaks) {
        double sum = 0.0;
        for (float p : peaks_) {
            sum += p;
        }
        peakMean = static_cast<float>(sum / static_cast<double>(kKeptPeaks));
    }

    const float relative = top / divisor;
    const float absolute = peakMean * kPeakShare;
    for (int32_t i = start; i < m; ++i) {
        const float v = w[static_cast<size_t>(i)];
        if (v > relative && v > absolute) {
            peaks_.push_back(v);
            return static_cast<float>(i + 1) * dx - dx;
        }
    }
    return std::nullopt;
}

void FirstReturnDetector::updateWindow(float dx, float above, float below, int32_t count,
                                       size_t keep) {
    // Offsets in samples; clamped to the trace, which leaves the results below unchanged.
    const double nb = std::min(std::round(static_cast<double>(above / dx)), count + 1.0);
    const double na = std::min(std::round(static_cast<double>(below / dx)), count + 1.0);

    if (detections_.size() <= keep) {
        windowStart_ = 0;
        windowEnd_ = count - 1;
        return;
    }
    dropOldest(detections_, keep);

    double mean = 0.0;
    for (float v : detections_) {
        mean += v;
    }
    mean /= static_cast<double>(keep);
    double squares = 0.0;
    for (float v : detections_) {
        squares += (v - mean) * (v - mean);
    }
    const double sd = std::sqrt(squares / static_cast<double>(keep - 1));

    // With a wide spread, leave out detections far below the others (a stray deep echo).
    const bool dropOutliers = sd > 3.0 * dx;
    double sum = 0.0;
    int used = 0;
    for (float v : detections_) {
        if (!dropOutliers || v - mean < 3.0 * sd) {
            sum += static_cast<double>(v / dx);
            ++used;
        }
    }
    const double centre = sum / used;

    windowStart_ = std::clamp(roundClamped(centre - nb, -1, count) - 1, 0, count - 2);
    const int32_t end = roundClamped(na + centre, -1, count + 1);
    windowEnd_ = end >= 2 ? std::min(count - 1, end - 1) : 1;
    if (windowStart_ >= windowEnd_) {
        if (windowEnd_ == count - 1) {
            windowStart_ = count - 2;
        } else {
            windowEnd_ = windowStart_ + 1;
        }
    }
}

}  // namespace qv::display
