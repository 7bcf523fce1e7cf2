#include "display/processing/TraceSteps.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <limits>

#include "common/messages/KernelPaths.h"
#include "common/numeric/SaturatingInt.h"
#include "display/kernels/VideoCompression.h"
#include "display/processing/TraceVectors.h"

namespace qv {

namespace {

int16_t readInt16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A float sample as it arrived; one that is no finite number counts as zero.
float readFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
}

// A value of the processing that overflowed (or was made of one that did) counts as zero.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// An amplitude for a level in dB: not positive counts as 1, beyond the double range as the
// largest double, so that the level is always a finite number.
double levelAmplitude(double amplitude) {
    if (!(amplitude > 0)) return 1.0;
    return std::isfinite(amplitude) ? amplitude : std::numeric_limits<double>::max();
}

// A level in dB held to what the 32-bit float settings it feeds can hold (an absurd sound
// speed or rate from a header can push the range correction far beyond).
double floatLevel(double level) {
    constexpr double top = std::numeric_limits<float>::max();
    return std::clamp(level, -top, top);
}

// An estimate in dB per 100 m as a whole number, held to the int32 range.
int32_t wholeTvg(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (!(v == v)) return kNoTvgEstimate;
    return static_cast<int32_t>(std::trunc(std::clamp(v, lo, hi)));
}

}  // namespace

SampleLayout sampleLayout(const SonarDataHeader& header) {
    switch (header.dataFormat) {
        case 1:
        case 9:
            return SampleLayout::Complex16;
        case 8:
            return SampleLayout::Float32;
        default:
            return SampleLayout::Int16;
    }
}

uint32_t bytesPerSample(SampleLayout layout) {
    return layout == SampleLayout::Int16 ? 2u : 4u;
}

uint32_t samplesPresent(const SonarDataHeader& header, size_t sampleBytes) {
    const size_t inBytes = sampleBytes / bytesPerSample(sampleLayout(header));
    return static_cast<uint32_t>(std::min<size_t>(header.fullSampleCount(), inBytes));
}

float rawMagnitude(SampleLayout layout, std::span<const uint8_t> samples, uint32_t i) {
    const uint8_t* p = samples.data() + size_t{i} * bytesPerSample(layout);
    switch (layout) {
        case SampleLayout::Complex16: {
            const float re = readInt16(p), im = readInt16(p + 2);
            return std::sqrt(re * re + im * im);
        }
        case SampleLayout::Float32:
            return std::fabs(readFloat(p));  // a non-finite sample reads as 0
        case SampleLayout::Int16:
            break;
    }
    return std::fabs(static_cast<float>(readInt16(p)));
}

double headerSampleRate(const SonarDataHeader& header) {
    const double interval = header.sampleInterval == 0 ? 1000.0 : header.sampleIntervalNs();
    return 1e9 / interval;
}

namespace {

// The amplitudes of the samples as display processing takes them: the modulus of a complex
// sample, a float sample as it is (16-bit samples go through gainInt16, which reads them itself).
QV_PATH_BODY void readAmplitudes(SampleLayout layout, const uint8_t* p, size_t n, float* a) {
    if (n == 0) return;  // an empty trace may come with no buffers at all
    switch (layout) {
        case SampleLayout::Complex16:
            for (size_t i = 0; i < n; ++i) {
                int16_t iq[2];
                std::memcpy(iq, p + 4 * i, sizeof iq);
                const float re = iq[0], im = iq[1];
                a[i] = std::sqrt(re * re + im * im);
            }
            break;
        case SampleLayout::Float32:
            // A non-finite sample counts as zero.
            std::memcpy(a, p, n * sizeof(float));
            for (size_t i = 0; i < n; ++i) a[i] = finiteOrZero(a[i]);
            break;
        case SampleLayout::Int16:
            break;
    }
}

// The gain pass step by step, for the layouts gainInt16 does not take. A product that
// overflows counts as zero, as a non-finite sample does. The byte trace without gain needs
// the trace before its gain: in one pass otherwise.
QV_PATH_BODY FirstMaximum gainStepsLoop(SampleLayout layout, const uint8_t* samples, size_t n, float k, float gf, float wf,
                                       int32_t mode, float* a, float* trace, uint8_t* bytes) {
    readAmplitudes(layout, samples, n, a);
    const FirstMaximum peak = firstMaximum(a, n);
    if (mode == 1) {
        for (size_t i = 0; i < n; ++i) trace[i] = finiteOrZero(a[i] * k);
        clampToBytes(trace, n, bytes);
        for (size_t i = 0; i < n; ++i) trace[i] = finiteOrZero(trace[i] * gf);
    } else {
        for (size_t i = 0; i < n; ++i) trace[i] = finiteOrZero(finiteOrZero(a[i] * k) * gf);
        if (mode == 2) clampToBytes(trace, n, bytes);
        else std::fill_n(bytes, n, uint8_t{0});
    }
    if (wf != 1.0f) {
        for (size_t i = 0; i < n; ++i) a[i] = finiteOrZero(a[i] * wf);
    }
    return peak;
}

FirstMaximum gainStepsPortable(SampleLayout layout, const uint8_t* samples, size_t n, float k, float gf, float wf,
                               int32_t mode, float* a, float* trace, uint8_t* bytes) {
    return gainStepsLoop(layout, samples, n, k, gf, wf, mode, a, trace, bytes);
}

#if defined(QV_KERNEL_PATHS)
QV_AVX2_PATH FirstMaximum gainStepsAvx2(SampleLayout layout, const uint8_t* samples, size_t n, float k, float gf,
                                        float wf, int32_t mode, float* a, float* trace, uint8_t* bytes) {
    return gainStepsLoop(layout, samples, n, k, gf, wf, mode, a, trace, bytes);
}
#endif

FirstMaximum gainSteps(SampleLayout layout, const uint8_t* samples, size_t n, float k, float gf, float wf, int32_t mode,
                       float* a, float* trace, uint8_t* bytes) {
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) return gainStepsAvx2(layout, samples, n, k, gf, wf, mode, a, trace, bytes);
#endif
    return gainStepsPortable(layout, samples, n, k, gf, wf, mode, a, trace, bytes);
}

}  // namespace

GainResult applyGain(const GainParams& params, const SonarDataHeader& header,
                     std::span<const uint8_t> samples, SideArrays& side) {
    const SampleLayout layout = sampleLayout(header);
    const size_t n = std::min<size_t>(samples.size() / bytesPerSample(layout), kMaxTraceSamples);
    side.trace.resize(n);
    side.scaled.resize(n);
    side.bytes.resize(n);

    const double w = std::ldexp(1.0, -header.weightingFactor);
    const double r = std::pow(10.0, -params.refGainDb / 20.0);
    const double g = std::pow(10.0, params.gainDb / 20.0);
    const float k = static_cast<float>(w / (r * 32767.0) * 255.0);
    const float gf = static_cast<float>(g);
    const float wf = static_cast<float>(w);
    const int32_t mode = params.byteTraceMode;

    // The amplitudes (in the scaled array, weighted), their peak, the trace with gain and the
    // byte trace.
    float* a = side.scaled.data();
    float* trace = side.trace.data();
    uint8_t* bytes = side.bytes.data();
    FirstMaximum peak;
    if (layout == SampleLayout::Int16) {
        // The sonars' usual samples: every step below in one pass over them.
        peak = gainInt16(samples.data(), n, SampleGain{.k = k, .gain = gf, .weight = wf, .mode = mode}, a, trace, bytes);
    } else {
        peak = gainSteps(layout, samples.data(), n, k, gf, wf, mode, a, trace, bytes);
    }

    GainResult result;
    result.traceScale = g * 255.0 / (r * 32767.0);
    // Float data carry no level: their scale is not that of the 16-bit converters.
    if (layout != SampleLayout::Float32) {
        const double amplitude = levelAmplitude(w * peak.value);
        result.levelDb = -20.0 * std::log10(amplitude / 32767.0) -
                         peak.index * params.tvgDbPer100m * params.soundSpeed /
                             (params.sampleRate * 400.0);
        result.hasLevel = std::isfinite(result.levelDb);
        result.levelDb = floatLevel(result.levelDb);
    }
    return result;
}

Peak rawPeak(const SonarDataHeader& header, std::span<const uint8_t> samples) {
    const SampleLayout layout = sampleLayout(header);
    const size_t n = samples.size() / bytesPerSample(layout);
    Peak peak;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        double v = rawMagnitude(layout, samples, static_cast<uint32_t>(i));
        if (layout == SampleLayout::Complex16) v = std::trunc(v);
        if (!any || v > peak.value) {
            peak.value = v;
            peak.index = static_cast<uint32_t>(i);
            any = true;
        }
    }
    return peak;
}

double normalizedRefGain(const Peak& peak, int16_t weightingFactor, double tvgDbPer100m,
                         double sampleRate, double soundSpeed) {
    const double amplitude = levelAmplitude(std::ldexp(1.0, -weightingFactor) * peak.value);
    double level = -20.0 * std::log10(amplitude / 32767.0);
    if (tvgDbPer100m != 0) level -= tvgDbPer100m * peak.index * soundSpeed / (sampleRate * 400.0);
    return floatLevel(std::floor(level));
}

void applyTvg(const TvgParams& params, std::span<const float> trace, std::span<uint8_t> out) {
    const size_t n = std::min(trace.size(), out.size());
    if (n == 0) return;
    const double b = params.sedimentSoundSpeed / (params.sampleRate * 20.0 * 100.0 * 2.0);
    const double f = std::pow(10.0, params.tvgDbPer100m * b);
    const double e = std::fabs(20.0 * std::log10(f));
    // The gain is 1 up to the sample after the start index; from there it grows by f a sample
    // while the limit lasts (limit / e steps), then holds.
    const int64_t first = std::max<int64_t>(params.startIndex, -1) + 2;  // the first sample with the ramp's gain
    const auto rampFrom = static_cast<size_t>(std::min<int64_t>(first, static_cast<int64_t>(n)));
    size_t steps = 0;
    if (params.limitDb >= 0) {
        const double possible = e > 0 ? std::floor(params.limitDb / e) + 1.0 : static_cast<double>(n);
        steps = static_cast<size_t>(std::min(possible, static_cast<double>(n)));
    }
    const size_t rampTo = std::min(n, rampFrom + steps);  // past the last sample that still grows
    const float* t = trace.data();
    uint8_t* o = out.data();
    clampToBytes(t, rampFrom, o);
    // The ramp's gains in chunks of 32 groups of 8, kept in double: the first group of the ramp
    // the powers f to f^8, every group after it those times a power of f^8, so no gain waits on
    // another. The products are taken in single precision: a display byte needs eight bits of
    // the twenty-four.
    constexpr size_t kLanes = 8;
    constexpr size_t kGroups = 32;
    constexpr size_t kChunk = kLanes * kGroups;
    double head[kLanes];
    double power = f;
    for (size_t l = 0; l < kLanes; ++l, power *= f) head[l] = power;
    double groupGain[kGroups];  // (f^8)^q
    groupGain[0] = 1.0;
    for (size_t q = 1; q < kGroups; ++q) groupGain[q] = groupGain[q - 1] * head[kLanes - 1];
    const double chunkStep = groupGain[kGroups - 1] * head[kLanes - 1];
    float groupGainF[kGroups];
    for (size_t q = 0; q < kGroups; ++q) groupGainF[q] = static_cast<float>(groupGain[q]);
    double last = 1.0;
    for (size_t c = rampFrom; c < rampTo;) {
        const size_t len = std::min(kChunk, rampTo - c);
        float headF[kLanes];
        for (size_t l = 0; l < kLanes; ++l) headF[l] = static_cast<float>(head[l]);
        rampToBytes(t + c, len, headF, groupGainF, o + c);
        last = head[(len - 1) % kLanes] * groupGain[(len - 1) / kLanes];
        for (size_t l = 0; l < kLanes; ++l) head[l] *= chunkStep;
        c += len;
    }
    scaleToBytes(t + rampTo, static_cast<float>(last), n - rampTo, o + rampTo);
}

void compressTrace(int32_t compression, std::span<uint8_t> values) {
    // The curve's table for the 256 byte values, made once per curve.
    static const auto tables = [] {
        const auto& vc = display::theVideoCompression();
        std::array<std::array<uint8_t, 256>, display::videoCompression::kCurves + 1> t{};
        for (uint32_t curve = 0; curve < t.size(); ++curve) {
            for (int v = 0; v < 256; ++v) t[curve][static_cast<size_t>(v)] = static_cast<uint8_t>(vc.compress(v, curve, 8));
        }
        return t;
    }();
    // A curve that leaves every value as it is (the linear one, the usual setting) costs nothing.
    static const auto identity = [] {
        std::array<bool, display::videoCompression::kCurves + 1> same{};
        for (size_t curve = 0; curve < same.size(); ++curve) {
            same[curve] = true;
            for (size_t v = 0; v < 256; ++v) same[curve] = same[curve] && tables[curve][v] == v;
        }
        return same;
    }();
    // Curves past the last (a negative setting among them) give zeros, as the last table does.
    const uint32_t curve = std::min<uint32_t>(static_cast<uint32_t>(compression / 5), display::videoCompression::kCurves);
    if (identity[curve]) return;
    const std::array<uint8_t, 256>& table = tables[curve];
    for (uint8_t& v : values) v = table[v];
}

void removeDirectPath(const DirectPathParams& params, std::vector<float>& trace,
                      std::vector<float>& average) {
    if (!params.enable || params.startSample >= params.endSample) return;
    const int64_t s = params.startSample;
    const int64_t count = std::max<int64_t>(params.endSample - s, 0);
    if (static_cast<int64_t>(average.size()) != count) average.assign(static_cast<size_t>(count), 0.0f);
    if (count == 0 || params.traces <= 0 || s < 0) return;
    const float e = static_cast<float>(2.0 / (params.traces + 1.0));
    const int64_t size = static_cast<int64_t>(trace.size());
    for (int64_t i = 0; i < count && s + i < size; ++i) {
        float& avg = average[static_cast<size_t>(i)];
        float& t = trace[static_cast<size_t>(s + i)];
        // A value that is no finite number counts as zero: it must not spoil the average,
        // which lives on from ping to ping.
        t = finiteOrZero(t);
        if (!params.freeze) {
            const float next = (1.0f - e) * avg + e * t;
            if (std::isfinite(next)) avg = next;
        }
        t = finiteOrZero(t - avg);
    }
}

namespace {

// Largest value (first occurrence) from index `from` to the end.
Peak peakFrom(std::span<const float> trace, size_t from) {
    Peak peak;
    bool any = false;
    for (size_t i = from; i < trace.size(); ++i) {
        const double v = finiteOrZero(trace[i]);
        if (!any || v > peak.value) {
            peak.value = v;
            peak.index = static_cast<uint32_t>(i);
            any = true;
        }
    }
    return peak;
}

}  // namespace

int32_t estimatePairTvg(std::span<const float> port, std::span<const float> starboard,
                        const RangeScale& scale, double limitDb, double yardFactor) {
    if (port.empty() || starboard.empty()) return kNoTvgEstimate;
    const Peak a = peakFrom(port, static_cast<size_t>(std::floor(0.75 * port.size())));
    const Peak b = peakFrom(starboard, static_cast<size_t>(std::floor(0.75 * starboard.size())));
    const double h = (a.value + b.value) / 2.0;
    const int64_t j = (int64_t{a.index} + int64_t{b.index}) / 2;
    const double r = j * scale.metresPerSample();
    if (h <= 0.01 || j == 0 || r == 0 || !std::isfinite(r)) return kNoTvgEstimate;
    const double u = std::clamp(20.0 * std::log10(192.0 / h), -limitDb, limitDb);
    return wholeTvg(u / r * 100.0 * yardFactor);
}

int32_t estimateSingleTvg(std::span<const float> trace, int64_t bottomIndex,
                          const RangeScale& scale, double limitDb) {
    const int64_t n = static_cast<int64_t>(trace.size());
    if (n == 0) return kNoTvgEstimate;
    const int64_t from = static_cast<int64_t>((n - bottomIndex) * 0.8) + bottomIndex;
    if (from < 0 || from >= n) return kNoTvgEstimate;
    const Peak p = peakFrom(trace, static_cast<size_t>(from));
    const double r = p.index * scale.metresPerSample();
    if (p.value <= 0.01 || p.index == 0 || r == 0 || !std::isfinite(r)) return kNoTvgEstimate;
    const double u = std::clamp(20.0 * std::log10(216.0 / p.value), -limitDb, limitDb);
    return wholeTvg(u / r * 100.0);
}

void shiftTrace(std::span<uint8_t> values, int64_t p) {
    const int64_t n = static_cast<int64_t>(values.size());
    if (p == 0 || p >= n || -p >= n) return;
    if (p < 0) {
        const size_t m = static_cast<size_t>(-p);
        std::memmove(values.data() + m, values.data(), values.size() - m);
        std::fill_n(values.data(), m, uint8_t{0});
    } else {
        const size_t m = static_cast<size_t>(p);
        std::memmove(values.data(), values.data() + m, values.size() - m);
        std::fill(values.end() - static_cast<ptrdiff_t>(m), values.end(), uint8_t{0});
    }
}

int64_t roundHalfAway(double x) {
    return saturatingInt<int64_t>(x, Rounding::Nearest);
}

double heaveSamples(double heaveMetres, double sampleRate) {
    return heaveMetres / 750.0 * sampleRate;
}

void HeaveRing::add(int32_t position, int32_t length) {
    mean_ = position;
    if (length < 1 || length > kMaxLength) return;
    if (count_ < 1 || length_ != length) {
        count_ = 0;
        length_ = length;
        sum_ = 0;
    }
    int32_t& slot = ring_[count_ % length_];
    sum_ += position;
    if (count_ >= length_) sum_ -= slot;
    slot = position;
    ++count_;
    if (count_ > length_) mean_ = static_cast<int32_t>(sum_ / length_);
    // The count only matters up to "full"; keep it from overflowing on long runs while
    // keeping the ring position.
    if (count_ >= 2 * length_ && count_ > 1000000) count_ -= length_;
}

ReflectionResult reflectionLevel(const SonarDataHeader& header, std::span<const uint8_t> samples,
                                 int64_t g, int64_t before, int64_t after, double calibrationDb,
                                 std::vector<std::pair<float, uint32_t>>& work) {
    ReflectionResult result;
    const SampleLayout layout = sampleLayout(header);
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(samples.size() / bytesPerSample(layout)),
                                        kMaxTraceSamples);
    if (g < 0 || g >= n) return result;
    const int64_t lo = std::max<int64_t>(g - before, 0);
    const int64_t hi = std::min<int64_t>(n - 1, g + after);
    if (hi < lo) return result;
    work.clear();
    for (int64_t i = lo; i <= hi; ++i) {
        work.emplace_back(rawMagnitude(layout, samples, static_cast<uint32_t>(i)),
                          static_cast<uint32_t>(i));
    }
    auto mid = work.begin() + static_cast<ptrdiff_t>(work.size() / 2);
    std::nth_element(work.begin(), mid, work.end());
    const double v = mid->first;
    result.levelDb = v > 0 ? 20.0 * std::log10(std::ldexp(v, -header.weightingFactor) / 32767.0)
                           : -1000.0;
    result.levelDb -= calibrationDb;
    // A level beyond the double range (an extreme weighting exponent) is no level.
    if (!std::isfinite(result.levelDb)) return ReflectionResult{};
    result.sampleIndex = mid->second;
    result.valid = true;
    return result;
}

}  // namespace qv
