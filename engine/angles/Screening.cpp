// The sounding screening of the angle processor: the amplitude threshold, the shadow filter,
// the per-sounding tests, the spike filter and each side's output list.

#include <algorithm>
#include <cmath>

#include "engine/angles/AngleProcessor.h"
#include "engine/angles/Numeric.h"

namespace qv::engine {

namespace {

constexpr double kBottomAngleLimit = 0.5759586531581288;  // 33 degrees
constexpr double kNearNadirAngle = 0.1745329;             // 10 degrees
constexpr double kRatioLimitAngle = 0.523599;             // 30 degrees
constexpr int kMinBottomValues = 11;
constexpr int kMinSpikeWindow = 4;

// A roll beyond ±179 degrees is taken as no roll: 179.5 gives 0, while 10 gives about 0.175 rad.
double rollRadians(const AngleSide& side) {
    return side.roll < -179.0f || side.roll > 179.0f ? 0.0 : side.roll * kRadiansPerDegree;
}

}  // namespace

// Derives the amplitude threshold from two levels that persist from ping to ping: the mean echo
// beyond the altitude and the mean echo in the water. The weaker the contrast between them, the
// higher the threshold. With sensitivity 1.5 and a bottom level of 2000, a water level of 150
// gives 300, 300 gives 600 and 500 gives 1000. Only that last case, a ratio of 5 or less, returns
// 1.
int AngleProcessor::automaticThreshold() {
    double bottomSum = 0.0;
    double waterSum = 0.0;
    int bottomCount = 0;
    int waterCount = 0;
    // A side that failed validation in this ping still holds the soundings of its last
    // estimated ping, and they count.
    for (const AngleSide& side : sides_) {
        for (int32_t i = 0; i < side.soundingCount; ++i) {
            const Sounding& sounding = side.soundings[static_cast<size_t>(i)];
            const double r = sounding.range / side.samplesPerMetre;
            if (r > side.altitude && std::fabs(sounding.angle) < kBottomAngleLimit) {
                bottomSum += sounding.amplitude;
                ++bottomCount;
            }
            // The 2 m margin keeps the first bottom echoes out of the water-column mean; soundings
            // between the two ranges count for neither.
            if (r < side.altitude - 2.0) {
                waterSum += sounding.amplitude;
                ++waterCount;
            }
        }
    }
    // With fewer than 11 values the level of earlier pings stands. The first mean is taken whole
    // and later ones move the level by a tenth: 1000 followed by a mean of 2000 gives 1100.
    if (bottomCount >= kMinBottomValues) {
        const double mean = bottomSum / bottomCount;
        bottomLevel_ = bottomLevel_ <= 0.0 ? mean : 0.9 * bottomLevel_ + 0.1 * mean;
    }
    if (waterCount >= kMinBottomValues) {
        const double mean = waterSum / waterCount;
        // Only a negative level means "not measured yet" here, since silent water can have a true
        // mean of 0.
        waterColumnLevel_ = waterColumnLevel_ < 0.0 ? mean : 0.9 * waterColumnLevel_ + 0.1 * mean;
    }
    const double sensitivity = params_.AutoAmplitudeSensitivity;
    if (bottomLevel_ >= 0.0 && waterColumnLevel_ >= 0.0) {
        const double base = sensitivity * bottomLevel_;
        if (bottomLevel_ > 10.0 * waterColumnLevel_) {
            amplitudeThreshold_ = truncToInt(base / 10.0);
        } else if (bottomLevel_ > 5.0 * waterColumnLevel_) {
            amplitudeThreshold_ = truncToInt(base / 5.0);
        } else {
            amplitudeThreshold_ = truncToInt(base / 3.0);
            return 1;
        }
    } else {
        // Until both levels are known the threshold rests on sensitivity alone: 1.5 gives 480.
        amplitudeThreshold_ = truncToInt(sensitivity * 320.0);
    }
    return 0;
}

// Flags soundings whose amplitude falls below a fraction of the smoothed level. It has to run
// before screenSide, which keeps only soundings without flags. The port side's altitude and
// sampling set the coefficients for both sides.
void AngleProcessor::shadowFilter() {
    const double sensitivity = params_.ShadowFilterSensitivity;
    const AngleSide& port = sides_[0];
    // The comparisons are negated so that a NaN also ends the filter here, before it can reach the
    // divisions and the recursion.
    if (!(sensitivity > 0.0 && sensitivity <= 1.0) || !(port.altitude > 0.0f) || port.sampleInterval == 0 ||
        !(port.soundSpeed > 0.0f)) {
        return;
    }
    // A second-order Butterworth low-pass over the amplitudes in range order, its cut-off
    // falling with altitude; an echo far below the smoothed level lies in a shadow.
    const double metresPerSample = port.soundSpeed / 2.0 * port.sampleInterval / 1e9;
    // The cut-off is a fraction of half the sample rate. At 1500 m/s and an interval of 20000 ns a
    // sample spans 0.015 m, so an altitude of 10 m gives 0.0075 and 40 m gives 0.003. The tangent
    // below is the usual bilinear-transform warping. The resulting gain for a constant input is 1,
    // so the smoothed level compares directly with amplitudes.
    const double u = metresPerSample / (port.altitude / 10.0 + 1.0);
    const double K = std::tan(u * kPi / 2.0);
    const double norm = 1.0 + std::sqrt(2.0) * K + K * K;
    const double b0 = K * K / norm;
    const double b1 = 2.0 * b0;
    const double b2 = b0;
    const double a1 = 2.0 * (K * K - 1.0) / norm;
    const double a2 = (1.0 - std::sqrt(2.0) * K + K * K) / norm;
    shadowCoefficients_ = {b0, b1, b2, 1.0, a1, a2};
    for (AngleSide& side : sides_) {
        // The filter history restarts at zero for each side, so one side's echoes never leak into
        // the other's level.
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int32_t i = 0; i < side.soundingCount; ++i) {
            Sounding& sounding = side.soundings[static_cast<size_t>(i)];
            const double x = sounding.amplitude;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            // With sensitivity 0.5 and a smoothed level of 1000, an amplitude of 400 is flagged
            // and 600 is not.
            if (sensitivity * y > x) {
                sounding.flags |= FlagShadow;
            }
        }
    }
}

// Tests one side's soundings, passes the ones without flags to spikeFilter, then builds the output
// list. Flags are only added, never cleared, so a mark from shadowFilter still counts and one
// sounding can carry several.
void AngleProcessor::screenSide(int s) {
    AngleSide& side = sides_[static_cast<size_t>(s)];
    const auto count = static_cast<size_t>(side.soundingCount);
    growTo(side.kept, count);
    growTo(side.output, count);
    side.outputCount = 0;
    size_t keptCount = 0;

    const double minQuality =
        params_.MinQualityFactor >= 0.0f && params_.MinQualityFactor <= 1.0f ? params_.MinQualityFactor : 0.75;
    const double ratioLimit = params_.SNRThreshold;
    // The replacement is written to the member, so it also holds for later calls until a new
    // threshold is set.
    if (amplitudeThreshold_ < 0 || amplitudeThreshold_ > 32000) {
        amplitudeThreshold_ = 320;
    }
    const double maxAngle =
        (params_.MaxOutputAngle >= 0.0f && params_.MaxOutputAngle <= 120.0f ? params_.MaxOutputAngle : 100.0) *
        kRadiansPerDegree;
    double minDepth = std::clamp(finiteOr(params_.MinAltitude, -5.0), -10.0, 100.0);
    double maxDepth = std::clamp(finiteOr(params_.MaxAltitude, 50.0), 0.0, 500.0);
    // Limits that cross after clamping are dropped as a pair: a minimum of 60 with a maximum of 50
    // becomes -5 and 50.
    if (minDepth >= maxDepth) {
        minDepth = -5.0;
        maxDepth = 50.0;
    }
    const double altitude = side.altitude;
    // With a valid altitude of 20 m the gate is 5 m and ranges up to 15 m count as water column.
    // Without a valid altitude the gate is at least the altitude itself, so no positive range is
    // flagged.
    const double gate = std::max(2.0, side.altitudeValid == 1 ? altitude * 0.25 : altitude);
    const double roll = rollRadians(side);
    const double sp = side.samplesPerMetre;

    // Mean power near nadir, for the eigenvector method's power test.
    const bool powerTest = params_.Processing != 2;
    double nadirPower = 0.0;
    if (powerTest) {
        int nearNadir = 0;
        for (size_t i = 0; i < count; ++i) {
            // The angle is compared with its sign, so soundings on the inward side of the vertical
            // count as near nadir too, as they do in the power test below.
            if (side.soundings[i].angle < kNearNadirAngle) {
                nadirPower += side.soundings[i].power;
                ++nearNadir;
            }
        }
        // The extra 1 avoids a division by zero when nothing lies near nadir; it also lowers the
        // mean a little, nine powers of 100 giving 90.
        nadirPower /= 1 + nearNadir;
    }
    // The factor enters squared: 0.5 puts the floor at a quarter of the mean power.
    const double powerFloor = static_cast<double>(params_.IntensityFilterFactor) * params_.IntensityFilterFactor * nadirPower;

    for (size_t i = 0; i < count; ++i) {
        Sounding& sounding = side.soundings[i];
        if (minQuality > sounding.quality) {
            sounding.flags |= FlagQuality;
        } else if (powerTest && sounding.angle < kNearNadirAngle && sounding.power < powerFloor) {
            sounding.flags |= FlagQuality;
        }
        const double outward = sounding.angle + roll;
        // Up to 30 degrees outward a ratio of 2 is enough; beyond that the parameter applies. With
        // a parameter of 12, a ratio of 8 passes at 20 degrees and fails at 40.
        const double limit = outward > kRatioLimitAngle ? ratioLimit : 2.0;
        if (limit > sounding.ratio) {
            sounding.flags |= FlagRatio;
        }
        if (!(sounding.flags & FlagShadow) && amplitudeThreshold_ > sounding.amplitude) {
            sounding.flags |= FlagShadow;
        }
        // Negated so that an angle that is NaN is flagged as well.
        if (!(maxAngle > outward)) {
            sounding.flags |= FlagAngle;
        }
        const double r = sounding.range / sp;
        sounding.height = static_cast<float>(-r * std::cos(outward));
        sounding.acrossTrack = static_cast<float>(r * std::sin(outward));
        // Depth limits are positive downward and heights negative, hence the swapped signs: limits
        // of -5 and 50 accept heights strictly between -50 and 5.
        if (!(-maxDepth < sounding.height && sounding.height < -minDepth)) {
            sounding.flags |= FlagDepth;
        }
        if (altitude - gate >= r) {
            sounding.flags |= FlagWaterColumn;
        }
        // The copy is taken after height and acrossTrack are set, because spikeFilter works on
        // them. Spike results land in the copy, not in side.soundings.
        if (sounding.flags == 0) {
            side.kept[keptCount++] = sounding;
        }
    }
    // A side on which every sounding passed gives its last one back: it reaches the output
    // untested by the spike filter.
    if (keptCount == count && count > 0) {
        --keptCount;
    }
    spikeFilter(side, keptCount);

    // Output: every kept sounding with its spike result, and every other sounding that is
    // neither beyond the maximum angle nor outside the depth limits, in index order.
    size_t nextKept = 0;
    // Both lists are in index order, since spikeFilter sorts indices and leaves kept in place, so
    // one forward pass merges them. Soundings that failed the spike test are still output, with
    // their flag.
    for (size_t i = 0; i < count && static_cast<size_t>(side.outputCount) < count; ++i) {
        const Sounding& sounding = side.soundings[i];
        if (nextKept < keptCount && sounding.index == side.kept[nextKept].index) {
            side.output[static_cast<size_t>(side.outputCount++)] = side.kept[nextKept++];
        } else if (!(sounding.flags & (FlagAngle | FlagDepth))) {
            side.output[static_cast<size_t>(side.outputCount++)] = sounding;
        }
    }
}

// Compares each kept sounding's height with the median height of its across-track neighbours,
// itself included, and records the result in side.kept.
void AngleProcessor::spikeFilter(AngleSide& side, size_t keptCount) {
    if (keptCount == 0) {
        return;
    }
    // The kept soundings in across-track order: a bottom-up merge sort of their indices.
    growTo(sortIndex_, keptCount);
    growTo(sortScratch_, keptCount);
    for (size_t i = 0; i < keptCount; ++i) {
        sortIndex_[i] = static_cast<int32_t>(i);
    }
    const auto across = [&side](int32_t i) { return side.kept[static_cast<size_t>(i)].acrossTrack; };
    int32_t* from = sortIndex_.data();
    int32_t* to = sortScratch_.data();
    // Each pass doubles the sorted run length and swaps the buffers, so the result may end in
    // either one: five entries take three passes and end in sortScratch_. Ties take the left run
    // first, which keeps index order.
    for (size_t width = 1; width < keptCount; width *= 2) {
        for (size_t lo = 0; lo < keptCount; lo += 2 * width) {
            const size_t mid = std::min(lo + width, keptCount);
            const size_t hi = std::min(lo + 2 * width, keptCount);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                to[out++] = across(from[b]) < across(from[a]) ? from[b++] : from[a++];
            }
            while (a < mid) {
                to[out++] = from[a++];
            }
            while (b < hi) {
                to[out++] = from[b++];
            }
        }
        std::swap(from, to);
    }
    const int32_t* order = from;

    const double altitude = side.altitude;
    const double halfWidth = std::clamp(altitude / 5.0, 4.0, 50.0);
    const double spikeLimit = std::max(static_cast<double>(params_.SpikeFilterZDelta), altitude / 10.0);

    // The heights of the soundings within ±halfWidth across track, kept ascending.
    growTo(medianWindow_, keptCount);
    medianCount_ = 0;
    size_t removed = 0;
    size_t inserted = 0;
    // Positions ascend, so both window edges only move forward and each height enters and leaves
    // at most once.
    for (size_t j = 0; j < keptCount; ++j) {
        Sounding& sounding = side.kept[static_cast<size_t>(order[j])];
        const double a = sounding.acrossTrack;
        while (removed < inserted && across(order[removed]) < a - halfWidth) {
            const float h = side.kept[static_cast<size_t>(order[removed++])].height;
            float* end = medianWindow_.data() + medianCount_;
            float* at = std::lower_bound(medianWindow_.data(), end, h);
            // Equal heights are interchangeable, so removing the first match is enough even when
            // it came from another sounding.
            if (at != end && *at == h) {
                std::copy(at + 1, end, at);
                --medianCount_;
            }
        }
        while (inserted < keptCount && across(order[inserted]) <= a + halfWidth) {
            const float h = side.kept[static_cast<size_t>(order[inserted++])].height;
            float* end = medianWindow_.data() + medianCount_;
            float* at = std::upper_bound(medianWindow_.data(), end, h);
            // Room for the extra element is assured: the window never holds more than keptCount
            // heights.
            std::copy_backward(at, end, end + 1);
            *at = h;
            ++medianCount_;
        }
        // With fewer than four heights the median says little, so the sounding passes. For heights
        // -18, -10.4, -10.2 and -10 the median is -10.3; with a limit of 2 the sounding at -18 is
        // flagged.
        if (medianCount_ >= kMinSpikeWindow) {
            const auto middle = static_cast<size_t>(medianCount_ / 2);
            const double median = medianCount_ % 2 == 1
                                      ? medianWindow_[middle]
                                      : (static_cast<double>(medianWindow_[middle - 1]) + medianWindow_[middle]) / 2.0;
            if (std::fabs(sounding.height - median) < spikeLimit) {
                sounding.spikePassed = 1;
            } else {
                sounding.flags |= FlagSpike;
            }
        } else {
            sounding.spikePassed = 1;
        }
    }
}

}  // namespace qv::engine
