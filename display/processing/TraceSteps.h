#pragma once
// The per-trace steps of the display processing, as functions over plain inputs: reading the
// raw samples of one side, the gain step with reference gain, normalisation, the TVG ramp,
// compression, direct-path removal, the automatic TVG estimates, the heave shift and the
// bottom reflection level. The display channel processor strings them together with the
// channel's settings; tests and benchmarks call them directly.
//
// Raw samples are untrusted bytes: every count is taken from the bytes actually present, so
// no step reads past a side's samples whatever its header claims. A float sample that is no
// finite number counts as zero in every step, and so does a value of the steps that
// overflows: nothing that is not a number reaches the display, the estimates or the settings.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/messages/SonarDataHeader.h"

namespace qv {

// How the samples of a side are laid out, by the header's data format.
enum class SampleLayout {
    Int16,      // one signed 16-bit value per sample
    Complex16,  // formats 1 and 9: real and imaginary signed 16-bit values
    Float32,    // format 8: one 32-bit float per sample
};

inline constexpr uint32_t kMaxTraceSamples = 500000;

SampleLayout sampleLayout(const SonarDataHeader& header);
uint32_t bytesPerSample(SampleLayout layout);
// Samples the header announces (the 20-bit count), but never more than the bytes hold.
uint32_t samplesPresent(const SonarDataHeader& header, size_t sampleBytes);
// Magnitude of raw sample i: |value| for one-value layouts, sqrt(re^2 + im^2) for complex.
// The caller keeps i below the samples present.
float rawMagnitude(SampleLayout layout, std::span<const uint8_t> samples, uint32_t i);
// Sample rate in Hz from the header's interval and its 1/256 ns fraction; a zero interval
// counts as 1000 ns.
double headerSampleRate(const SonarDataHeader& header);

// One side's working arrays; they keep their capacity between pings.
struct SideArrays {
    std::vector<float> trace;   // linear trace after gain
    std::vector<float> scaled;  // magnitudes x 2^-N, the bottom tracker's input
    std::vector<uint8_t> bytes; // the byte trace (magnitude without or with gain)
    std::vector<float> direct;  // running direct-path average
};

struct GainParams {
    double gainDb = 0;       // gain with its offset
    double refGainDb = 0;    // reference gain: 32767 x 10^(-ref/20) maps to 255 before gain
    int32_t byteTraceMode = 2;  // 1 magnitude without gain, 2 with gain, other: zeros
    // For the peak level: the port side's TVG (dB per 100 m) and the ranges.
    double tvgDbPer100m = 0;
    double sampleRate = 25000;
    double soundSpeed = 1500;
};

struct GainResult {
    double traceScale = 0;  // display value per unit of 16-bit sample after gain
    bool hasLevel = false;
    double levelDb = 0;     // peak level of the side, range-corrected by the TVG
};

// The gain step: fills the side's trace, scaled and byte arrays (sized to the samples
// present, at most kMaxTraceSamples) from the raw samples.
GainResult applyGain(const GainParams& params, const SonarDataHeader& header,
                     std::span<const uint8_t> samples, SideArrays& side);

// Peak of the raw samples (first occurrence of the largest magnitude) and its index.
struct Peak {
    double value = 0;
    uint32_t index = 0;
};
Peak rawPeak(const SonarDataHeader& header, std::span<const uint8_t> samples);
// The reference gain that maps a side's peak (from rawPeak) to full scale, in whole dB: the
// peak amplitude x 2^-N as dB below 32767, less the TVG the peak's range gets when
// tvgDbPer100m is not 0.
double normalizedRefGain(const Peak& peak, int16_t weightingFactor, double tvgDbPer100m,
                         double sampleRate, double soundSpeed);

struct TvgParams {
    double sedimentSoundSpeed = 1500;  // m/s
    double sampleRate = 25000;
    double tvgDbPer100m = 0;           // already in yards for the type that counts so
    double limitDb = 60;
    int64_t startIndex = 0;            // the ramp starts after this sample
};
// Display values from the linear trace: out[i] = gain x trace[i] clamped to 0..255; the gain
// grows by one step per sample after the start index until the accumulated TVG passes the
// limit. Writes min(out.size(), trace.size()) values.
void applyTvg(const TvgParams& params, std::span<const float> trace, std::span<uint8_t> out);

// Amplitude compression of 8-bit display values with the curve compression / 5.
void compressTrace(int32_t compression, std::span<uint8_t> values);

struct DirectPathParams {
    bool enable = false;
    bool freeze = false;
    int64_t traces = 0;    // N of the running average
    int64_t startSample = 0;
    int64_t endSample = 0;
};
// Subtracts the running average of the direct-path window from the trace; the average is
// resized (and zeroed) when the window length changes.
void removeDirectPath(const DirectPathParams& params, std::vector<float>& trace,
                      std::vector<float>& average);

inline constexpr int32_t kNoTvgEstimate = -100000;

struct RangeScale {
    double sampleRate = 25000;
    double soundSpeed = 1500;
    double metresPerSample() const { return soundSpeed / (sampleRate * 2.0); }
};
// Automatic TVG of a pair from the last quarter of both traces, dB per 100 m, or
// kNoTvgEstimate. yardFactor multiplies the result (1.09361 where ranges count in yards).
int32_t estimatePairTvg(std::span<const float> port, std::span<const float> starboard,
                        const RangeScale& scale, double limitDb, double yardFactor);
// Automatic TVG of a single trace from the samples past the bottom, or kNoTvgEstimate.
int32_t estimateSingleTvg(std::span<const float> trace, int64_t bottomIndex,
                          const RangeScale& scale, double limitDb);

// Moves the values p places towards the start (p > 0) or -p places towards the end (p < 0),
// filling the freed places with 0; nothing when |p| >= size.
void shiftTrace(std::span<uint8_t> values, int64_t p);

// x rounded half away from zero.
int64_t roundHalfAway(double x);

// Heave in samples: D / 750 x fs for a heave of D metres.
double heaveSamples(double heaveMetres, double sampleRate);

// The mean of the last L bottom positions (in samples) for the heave smoothing of a
// sub-bottom channel; the mean stays at the current position until L positions were seen.
class HeaveRing {
public:
    static constexpr int32_t kMaxLength = 499;

    // Adds the current bottom position with ring length L; a length outside 1..kMaxLength
    // leaves the ring untouched.
    void add(int32_t position, int32_t length);
    bool inUse() const { return length_ >= 1 && length_ <= kMaxLength; }
    int32_t mean() const { return mean_; }
    int32_t count() const { return count_; }

private:
    int32_t ring_[kMaxLength]{};
    int64_t sum_ = 0;
    int32_t count_ = -1;
    int32_t length_ = 0;
    int32_t mean_ = 0;
};

struct ReflectionResult {
    bool valid = false;
    double levelDb = 0;       // unsmoothed, after calibration
    uint32_t sampleIndex = 0; // of the median magnitude, from the trace start
};
// Bottom reflection level: the median raw magnitude in the window from 0.1 m before to 0.5 m
// after bottom sample g (from the trace start), as dB below full scale less the calibration.
// Nothing valid when g lies outside the samples.
ReflectionResult reflectionLevel(const SonarDataHeader& header, std::span<const uint8_t> samples,
                                 int64_t g, int64_t before, int64_t after, double calibrationDb,
                                 std::vector<std::pair<float, uint32_t>>& work);

}  // namespace qv
