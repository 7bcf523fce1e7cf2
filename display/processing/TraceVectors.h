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

}  // namespace qv
