#pragma once
// The per-sample loops of display processing that the compiler does not vectorise by itself,
// in vector code where the processor has it (AVX2, else SSE2) and plain loops elsewhere; all
// give the same results.
//
// Display values to bytes, the last step of every trace: each value clamped to 0..255 and
// truncated (below 0, and NaN, give 0), sixteen at a time, the clamping done by saturating packs.

#include <cstddef>
#include <cstdint>

namespace qv {

// out[i] = byte of v[i].
void clampToBytes(const float* v, std::size_t n, uint8_t* out);
// out[i] = byte of (v[i] * scale).
void scaleToBytes(const float* v, float scale, std::size_t n, uint8_t* out);
// A ramp of gains in groups of eight: out[8q + l] = byte of (v[8q + l] * (head[l] * group[q]))
// for i = 8q + l < n; `group` holds at least ceil(n / 8) values.
void rampToBytes(const float* v, std::size_t n, const float (&head)[8], const float* group, uint8_t* out);

// The first sample of the largest value: the maximum as `v[i] > m ? v[i] : m` keeps it from
// v[0] on (so a NaN is never the maximum unless it is v[0]), and the first index holding it.
struct FirstMaximum {
    float value = 0.0f;
    std::size_t index = 0;
};
FirstMaximum firstMaximum(const float* v, std::size_t n);

// The gain pass of display processing over 16-bit samples (little-endian, as received) in one
// pass rather than one per step, since it runs over every sample of every ping: with s the
// sample as a float and fz(x) = x when finite, else 0,
//   trace[i] = fz(fz(s * k) * gain)
//   bytes[i] = byte of fz(s * k) (mode 1), byte of trace[i] (mode 2), 0 (any other mode)
//   amplitude[i] = fz(s * weight), s itself when weight is 1
// and returns firstMaximum of the samples (before the weight). The same results as the
// steps one after the other.
struct SampleGain {
    float k = 1.0f;
    float gain = 1.0f;
    float weight = 1.0f;
    int32_t mode = 0;
};
FirstMaximum gainInt16(const uint8_t* samples, std::size_t n, const SampleGain& g, float* amplitude, float* trace,
                       uint8_t* bytes);

}  // namespace qv
