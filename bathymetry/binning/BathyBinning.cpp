/*
 * Sorts the soundings of both sides into bins, reduces each bin to one result and writes the
 * smoothed results as two new bodies. Both ways of binning take the same path: check the inputs,
 * clear the bins, collect both sides, compute both sides' results, then fill both outputs.
 * Collecting has to finish for both sides before the results, because a sounding past nadir lands
 * in the other side's table, and the results before fill, which reads the other side's bin 0. The
 * stages pass their data through bins_, times_ and results_, so a call overwrites what the
 * previous one left.
 */
#include "bathymetry/binning/BathyBinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "core/settings/BathyBinningSettings.h"

namespace qv {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kHalfDegree = 0.5 * kRadiansPerDegree;

// The integer part of a value, when it is a number that fits [lo, hi].
std::optional<int64_t> truncated(double v, double lo, double hi) {
    // NaN would pass both range comparisons below, and converting it to an integer is undefined.
    // Truncation comes before the range check, so -0.9 still counts as 0 where lo is 0.
    if (!std::isfinite(v)) return std::nullopt;
    const double t = std::trunc(v);
    if (t < lo || t > hi) return std::nullopt;
    return static_cast<int64_t>(t);
}

int16_t toAngleWord(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

void put16(std::span<uint8_t> out, size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, sizeof v); }
void putFloat(std::span<uint8_t> out, size_t at, float v) { std::memcpy(out.data() + at, &v, sizeof v); }

}  // namespace

// The times are left uninitialised: a bin's count says how many of its slots hold values, and
// zeroing the count in clear is enough to drop old times.
BathyBinning::BathyBinning(const BathyBinningSettings& settings)
    : settings_(settings), times_(new double[2 * static_cast<size_t>(kBins) * kMaxPerBin]) {}

BathyBinning::~BathyBinning() = default;

void BathyBinning::clear() {
    for (auto& side : bins_) std::fill(side.begin(), side.end(), Bin{});
}

bool BathyBinning::addBytes(Bin& bin, const BathymetrySounding& s) {
    if (bin.count >= kMaxPerBin) return false;
    ++bin.count;
    bin.sumAmplitude += s.amplitude;
    bin.sumByte5 += s.uncertainty;
    // The low five and the high three bits are averaged as separate numbers: 0xA3 adds 3 and 5.
    bin.sumQualityLow += s.quality & 0x1f;
    bin.sumQualityHigh += s.quality >> 5;
    return true;
}

// --- By angle ---

int BathyBinning::binByAngle(std::span<const uint8_t> port, std::span<const uint8_t> starboard,
                             std::span<uint8_t> outPort, std::span<uint8_t> outStarboard) {
    const auto p = BathymetryBody::parse(port);
    const auto s = BathymetryBody::parse(starboard);
    if (!p || !s || outPort.size() < kBinnedBodySize || outStarboard.size() < kBinnedBodySize) return -1;
    // Read once, so that both sides and the output heads agree even if the setting changes during
    // the call.
    const float binSize = settings_.angleBinSize.load();
    if (!(binSize > 0.0f)) return -1;
    clear();
    angleSide(*p, 0, binSize);
    angleSide(*s, 1, binSize);
    angleResults(*p, 0, binSize);
    angleResults(*s, 1, binSize);
    fill(*p, 0, Method::Angle, binSize, outPort);
    fill(*s, 1, Method::Angle, binSize, outStarboard);
    return 0;
}

void BathyBinning::angleSide(const BathymetryBody& body, int side, float binSize) {
    const BathymetryHead& h = body.head();
    const float perCount = h.degreesPerAngleUnit / binSize;  // single precision, as the bins are cut
    for (uint32_t i = 0; i < body.count(); ++i) {
        const BathymetrySounding s = body.sounding(i);
        // This mask leaves out bit 0, so a sounding with just that flag counts here, while
        // distanceSide skips it.
        if (s.flags & kAngleSkipMask) continue;
        // With 0.01 degrees per count and bins of 0.5 degrees, angle 1234 gives 24.68 and so bin
        // 24. Truncation goes towards zero: -0.7 stays in bin 0 of this side, -3.2 goes to bin 3
        // of the other.
        const std::optional<int64_t> index = truncated(static_cast<float>(s.angle) * perCount, -kBins, kBins);
        if (!index) continue;
        // A negative index belongs to the other side's table, mirrored.
        const int table = *index < 0 ? 1 - side : side;
        const int k = static_cast<int>(*index < 0 ? -*index : *index);
        if (k >= kBins) continue;
        Bin& bin = bins_[static_cast<size_t>(table)][static_cast<size_t>(k)];
        double* t = times(table, k);
        const int before = bin.count;
        if (!addBytes(bin, s)) continue;
        // Ascending, a new time after the equal ones.
        const double time = body.twoWayTimeNs(s.sampleIndex);
        // addBytes let the sounding in, so before is at most kMaxPerBin - 1 and moving the tail up
        // one slot stays within the bin's own times.
        double* at = std::upper_bound(t, t + before, time);
        std::memmove(at + 1, at, static_cast<size_t>(t + before - at) * sizeof(double));
        *at = time;
    }
}

void BathyBinning::angleResults(const BathymetryBody& body, int side, float binSize) {
    const BathymetryHead& h = body.head();
    const double interval = h.secondsPerSampleIndex;
    float centre = binSize * 0.5f;
    for (int k = 0; k < kBins; ++k, centre += binSize) {
        const Bin& bin = bins_[static_cast<size_t>(side)][static_cast<size_t>(k)];
        Result& r = results_[static_cast<size_t>(side)][static_cast<size_t>(k)];
        r = Result{};
        r.emptyMark = kEmptyFlag;
        // Set for empty bins too, since fill takes the angle from the bin itself even when its
        // neighbours supply the other values.
        r.angle = toAngleWord(h.degreesPerAngleUnit != 0.0f ? centre / h.degreesPerAngleUnit : centre);
        if (bin.count == 0 || !(interval > 0)) continue;
        // The times are already sorted by angleSide. An even count takes the upper of the two
        // middle ones: of four times, the one at index 2.
        const double median = times(side, k)[bin.count / 2];
        // A sample index the 16-bit field cannot hold leaves the bin empty.
        const std::optional<int64_t> index = truncated((median - h.timeOffsetNs) / (interval * 1e9), 0, 65535);
        if (!index) continue;
        r.sampleIndex = static_cast<int32_t>(*index);
        r.amplitude = static_cast<uint8_t>(bin.sumAmplitude / bin.count);
        r.byte5 = static_cast<uint8_t>(bin.sumByte5 / bin.count);
        r.qualityLow = bin.sumQualityLow / bin.count;
        r.qualityHigh = bin.sumQualityHigh / bin.count;
        r.emptyMark = 0;
    }
}

// --- By distance ---

int BathyBinning::binByDistance(std::span<const uint8_t> port, std::span<const uint8_t> starboard,
                                std::span<uint8_t> outPort, std::span<uint8_t> outStarboard, float soundSpeed,
                                float angleCorrection) {
    const auto p = BathymetryBody::parse(port);
    const auto s = BathymetryBody::parse(starboard);
    if (!p || !s || outPort.size() < kBinnedBodySize || outStarboard.size() < kBinnedBodySize) return -1;
    if (soundSpeed == 0.0f || !std::isfinite(soundSpeed) || !std::isfinite(angleCorrection)) return -1;
    const float binSize = settings_.distanceBinSize.load();
    if (!(binSize > 0.0f)) return -1;
    // Half the speed for the two-way path, per nanosecond: 1500 m/s gives 7.5e-7, so 40 ms is 30
    // m. It and the correction must be set before distanceSide and fill, which read them.
    rangeScale_ = soundSpeed / 2e9;
    angleCorrection_ = angleCorrection;
    clear();
    distanceSide(*p, 0, binSize);
    distanceSide(*s, 1, binSize);
    distanceResults(0);
    distanceResults(1);
    fill(*p, 0, Method::Distance, binSize, outPort);
    fill(*s, 1, Method::Distance, binSize, outStarboard);
    return 0;
}

void BathyBinning::distanceSide(const BathymetryBody& body, int side, float binSize) {
    const BathymetryHead& h = body.head();
    const float sign = side == 0 ? 1.0f : -1.0f;
    for (uint32_t i = 0; i < body.count(); ++i) {
        const BathymetrySounding s = body.sounding(i);
        if (s.flags & kDistanceSkipMask) continue;
        const float angle = static_cast<float>(s.angle) * h.degreesPerAngleUnit + sign * angleCorrection_;
        const double radians = angle * kRadiansPerDegree;
        const double r = body.twoWayTimeNs(s.sampleIndex) * rangeScale_;
        const double across = r * std::sin(radians);
        const double depth = r * std::cos(radians);
        const double cos2 = std::cos(radians) * std::cos(radians);
        // Half the footprint's width in bins, rounded. A small change of angle moves the
        // across-track point by depth / cos2 times that change: at 100 m depth and 60 degrees,
        // half a degree covers 3.49 m, half of that is 3.49 bins of 0.5 m, and the spread is 3.
        // The 1e-10 keeps the divisor above zero near 90 degrees.
        const double spread = std::floor(depth * kHalfDegree / (cos2 + 1e-10) * 0.5 / binSize + 0.5);
        const double centreBin = across / binSize;
        if (!std::isfinite(across) || !std::isfinite(depth) || !std::isfinite(spread) || !std::isfinite(centreBin))
            continue;
        // Outside depths and angles may ask for any width: no bin lies beyond 399 either way,
        // so the walk is kept to the bins of the two tables.
        int64_t w = static_cast<int64_t>(std::clamp(spread, 0.0, 4.0 * kBins));
        // Near nadir the footprint is narrow, so a minimum applies: at 5 degrees a sounding
        // reaches at least 4 bins to each side of its centre, 9 in all. Above 80 degrees it keeps
        // to its centre bin.
        const float a = std::fabs(angle);
        if (a < 10.0f) w = std::max<int64_t>(w, 4);
        else if (a < 20.0f) w = std::max<int64_t>(w, 2);
        else if (a < 30.0f) w = std::max<int64_t>(w, 1);
        if (a > 80.0f) w = 0;
        const int64_t centre = static_cast<int64_t>(std::clamp(std::trunc(centreBin), -4.0 * kBins, 4.0 * kBins));
        // A sounding wholly outside the tables ends with from above to, so the walk below does
        // nothing: centre 1600 with w 3 gives 1597 to 399.
        const int64_t from = std::max<int64_t>(centre - w, -(kBins - 1));
        const int64_t to = std::min<int64_t>(centre + w, kBins - 1);
        // Grows tenfold for 40 steps of amplitude: 0 weighs 1, 40 weighs 10 and 80 weighs 100.
        const double weight = std::pow(10.0, s.amplitude / 40.0);
        auto add = [&](int table, int64_t k, double x) {
            Bin& bin = bins_[static_cast<size_t>(table)][static_cast<size_t>(k)];
            if (!addBytes(bin, s)) return;
            bin.sumWeightedDepth += weight * depth;
            bin.sumWeightedAcross += weight * x;
            bin.sumWeight += weight;
        };
        // Index 0 goes into both tables, negative ones into the other side's, where the
        // across-track distance changes sign: from -2 to 3 fills bins 0 to 3 here and 0 to 2
        // there.
        for (int64_t j = from; j <= to; ++j) {
            if (j >= 0) add(side, j, across);
            if (j <= 0) add(1 - side, -j, -across);
        }
    }
}

void BathyBinning::distanceResults(int side) {
    for (int k = 0; k < kBins; ++k) {
        const Bin& bin = bins_[static_cast<size_t>(side)][static_cast<size_t>(k)];
        Result& r = results_[static_cast<size_t>(side)][static_cast<size_t>(k)];
        r = Result{};
        r.emptyMark = kEmptyFlag;
        if (bin.count == 0 || !(bin.sumWeight > 0)) continue;
        r.depth = bin.sumWeightedDepth / bin.sumWeight;
        r.across = bin.sumWeightedAcross / bin.sumWeight;
        r.amplitude = static_cast<uint8_t>(bin.sumAmplitude / bin.count);
        r.byte5 = static_cast<uint8_t>(bin.sumByte5 / bin.count);
        r.qualityLow = bin.sumQualityLow / bin.count;
        r.qualityHigh = bin.sumQualityHigh / bin.count;
        r.emptyMark = 0;
    }
}

// --- The output ---

void BathyBinning::fill(const BathymetryBody& body, int side, Method method, float binSize, std::span<uint8_t> out) {
    const BathymetryHead& h = body.head();
    std::memcpy(out.data(), &h, kBathymetryHeadSize);
    std::memset(out.data() + kBathymetryHeadSize, 0, kBinnedBodySize - kBathymetryHeadSize);
    // These follow the copy of the input's head because they replace its values; offset 72 takes
    // the width of all bins, 100 for bins of 0.25.
    put16(out, 12, static_cast<uint16_t>(kBins));
    put16(out, 68, method == Method::Angle ? kByAngle : kByDistance);
    putFloat(out, 72, binSize * kBins);
    putFloat(out, 76, binSize);
    const auto& own = results_[static_cast<size_t>(side)];
    const auto& other = results_[static_cast<size_t>(1 - side)];
    const double interval = h.secondsPerSampleIndex;
    for (int k = 0; k < kBins; ++k) {
        uint8_t* at = out.data() + kBathymetryHeadSize + static_cast<size_t>(k) * kBathymetryBytesPerSounding;
        // An empty bin: flags 0x20, all else 0 (unless filled below).
        at[6] = kEmptyFlag;
        const Result& c = own[static_cast<size_t>(k)];
        const Result& p = k == 0 ? other[0] : own[static_cast<size_t>(k - 1)];
        const Result* n = k + 1 < kBins ? &own[static_cast<size_t>(k + 1)] : nullptr;
        const bool hasP = p.emptyMark == 0, hasC = c.emptyMark == 0, hasN = n && n->emptyMark == 0;
        // Weights of previous, current and next, and their divisor, by which of them hold soundings.
        int wp = 0, wc = 0, wn = 0;
        // A filled bin weighs double against its filled neighbours: amplitudes 40, 60 and 90 give
        // 250 / 4 = 62. With one neighbour the divisor is 3; alone, the bin is kept unchanged. An
        // empty bin between two filled ones takes their mean; with one filled neighbour it copies
        // it by angle but stays empty by distance.
        if (hasC) {
            wc = 2;
            wp = hasP ? 1 : 0;
            wn = hasN ? 1 : 0;
            if (!hasP && !hasN) wc = 1;
        } else if (hasP && hasN) {
            wp = wn = 1;
        } else if (method == Method::Angle && (hasP || hasN)) {
            (hasP ? wp : wn) = 1;
        }
        const int divisor = wp + wc + wn;
        if (divisor == 0) continue;
        const Result& x = n ? *n : c;  // weight 0 when there is no next bin
        // Integer fields by integer division.
        auto combine = [&](auto Result::*field) {
            return (wp * int32_t{p.*field} + wc * int32_t{c.*field} + wn * int32_t{x.*field}) / divisor;
        };
        // Its zero flags overwrite the empty mark when the sounding is copied out.
        BathymetrySounding s{};
        const int32_t amplitude = combine(&Result::amplitude);
        const int32_t byte5 = combine(&Result::byte5);
        const int32_t low = combine(&Result::qualityLow);
        const int32_t high = combine(&Result::qualityHigh);
        s.amplitude = static_cast<uint8_t>(amplitude);
        s.uncertainty = static_cast<uint8_t>(byte5);
        s.quality = static_cast<uint8_t>((low & 0x1f) ^ (high << 5));
        if (method == Method::Angle) {
            s.sampleIndex = static_cast<uint16_t>(combine(&Result::sampleIndex));
            s.angle = c.angle;
        } else {
            // Position is averaged in metres and turned back into range and angle: 30 m across and
            // 40 m deep give 50 m and 36.87 degrees.
            const double across = (wp * p.across + wc * c.across + wn * x.across) / divisor;
            const double depth = (wp * p.depth + wc * c.depth + wn * x.depth) / divisor;
            const double range = std::sqrt(across * across + depth * depth);
            double angle = std::atan2(across, depth) / kRadiansPerDegree;
            // Takes out the correction distanceSide put in, so the angle fits the input's own
            // reference again.
            angle += side == 0 ? -angleCorrection_ : angleCorrection_;
            if (!(interval > 0) || !(rangeScale_ > 0)) continue;
            const std::optional<int64_t> index =
                truncated((range / rangeScale_ - h.timeOffsetNs) / (interval * 1e9), 0, 65535);
            if (!index) continue;  // beyond the 16-bit field: the bin stays empty
            s.sampleIndex = static_cast<uint16_t>(*index);
            s.angle = toAngleWord(h.degreesPerAngleUnit != 0.0f ? angle / h.degreesPerAngleUnit : angle);
        }
        std::memcpy(at, &s, sizeof s);
    }
}

}  // namespace qv
