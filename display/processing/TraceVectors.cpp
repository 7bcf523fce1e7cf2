#include "display/processing/TraceVectors.h"

#include <cmath>
#include <cstring>

#include "common/messages/KernelPaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(QV_KERNEL_PATHS)
#include <immintrin.h>
#endif

namespace qv {

namespace {

inline uint8_t byteOf(float v) {
    const float low = v > 0.0f ? v : 0.0f;
    const float both = low < 255.0f ? low : 255.0f;
    return static_cast<uint8_t>(static_cast<int32_t>(both));
}

#if defined(__SSE2__)
// Sixteen values to sixteen bytes. max(v, 0) gives 0 for NaN (the second operand when either
// is NaN); after the clamp the truncating conversion and the saturating packs are exact.
inline void sixteen(__m128 a, __m128 b, __m128 c, __m128 d, uint8_t* out) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(255.0f);
    auto clamp = [&](__m128 x) { return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(x, zero), top)); };
    const __m128i ab = _mm_packs_epi32(clamp(a), clamp(b));
    const __m128i cd = _mm_packs_epi32(clamp(c), clamp(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(ab, cd));
}
#endif

#if defined(QV_KERNEL_PATHS)
// The same thirty-two at a time, where the processor has AVX2 (the AVX2 path). The packs work
// within each 128-bit half, so the eight groups of four come out as a0 b0 c0 d0 | a1 b1 c1 d1
// and one permutation puts them in order. Each returns how many values it did (a multiple of
// 32); the sixteen-at-a-time loops take the rest.
QV_AVX2_PATH inline __m256i clampToInts(__m256 x) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

QV_AVX2_PATH inline void thirtyTwo(__m256 a, __m256 b, __m256 c, __m256 d, uint8_t* out) {
    const __m256i ab = _mm256_packs_epi32(clampToInts(a), clampToInts(b));
    const __m256i cd = _mm256_packs_epi32(clampToInts(c), clampToInts(d));
    const __m256i mixed = _mm256_packus_epi16(ab, cd);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(mixed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

QV_AVX2_PATH std::size_t clampToBytesAvx2(const float* v, std::size_t n, uint8_t* out) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        thirtyTwo(_mm256_loadu_ps(v + i), _mm256_loadu_ps(v + i + 8), _mm256_loadu_ps(v + i + 16),
                  _mm256_loadu_ps(v + i + 24), out + i);
    }
    return i;
}

QV_AVX2_PATH std::size_t scaleToBytesAvx2(const float* v, float scale, std::size_t n, uint8_t* out) {
    const __m256 s = _mm256_set1_ps(scale);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        thirtyTwo(_mm256_mul_ps(_mm256_loadu_ps(v + i), s), _mm256_mul_ps(_mm256_loadu_ps(v + i + 8), s),
                  _mm256_mul_ps(_mm256_loadu_ps(v + i + 16), s), _mm256_mul_ps(_mm256_loadu_ps(v + i + 24), s), out + i);
    }
    return i;
}

QV_AVX2_PATH std::size_t rampToBytesAvx2(const float* v, std::size_t n, const float (&head)[8],
                                                           const float* group, uint8_t* out) {
    const __m256 h = _mm256_loadu_ps(head);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const std::size_t q = i / 8;
        thirtyTwo(_mm256_mul_ps(_mm256_loadu_ps(v + i), _mm256_mul_ps(h, _mm256_set1_ps(group[q]))),
                  _mm256_mul_ps(_mm256_loadu_ps(v + i + 8), _mm256_mul_ps(h, _mm256_set1_ps(group[q + 1]))),
                  _mm256_mul_ps(_mm256_loadu_ps(v + i + 16), _mm256_mul_ps(h, _mm256_set1_ps(group[q + 2]))),
                  _mm256_mul_ps(_mm256_loadu_ps(v + i + 24), _mm256_mul_ps(h, _mm256_set1_ps(group[q + 3]))), out + i);
    }
    return i;
}

// Whether every product the gain pass forms from a 16-bit sample (at most 32,768 in size) is
// finite: the factors are finite and no product can reach the largest float. Worked out in
// double, with a margin for the rounding of the products in float.
inline bool productsStayFinite(const SampleGain& g) {
    constexpr double kLargestSample = 32768.0;
    constexpr double kBound = 1e37;  // well under the largest float (3.4e38)
    const double k = std::fabs(static_cast<double>(g.k));
    const double gain = std::fabs(static_cast<double>(g.gain));
    const double weight = std::fabs(static_cast<double>(g.weight));
    return std::isfinite(k) && std::isfinite(gain) && std::isfinite(weight) && kLargestSample * k < kBound &&
           kLargestSample * k * gain < kBound && kLargestSample * weight < kBound;
}

// Zero for an infinite or NaN lane, the lane itself otherwise.
QV_AVX2_PATH inline __m256 finiteOrZero8(__m256 x) {
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    return _mm256_and_ps(x, _mm256_cmp_ps(magnitude, _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ));
}

// The bulk of gainInt16, thirty-two samples at a time, one loop per byte mode and weighting
// so that nothing is decided per sample. The largest sample is kept as 16-bit lanes; the first
// index of it is looked for afterwards among the samples just read (still in cache).
//
// Checked: products that could overflow to infinity (or meet a NaN factor) are set to zero
// lane by lane. With finite factors small enough that no 16-bit sample times them can overflow
// (`productsStayFinite`), the loop goes without those steps, a third of its work.
template <int32_t Mode, bool Weighted, bool Checked>
QV_AVX2_PATH std::size_t gainInt16Loop(const uint8_t* samples, std::size_t n, float kValue,
                                                         float gainValue, float weightValue, float* amplitude,
                                                         float* trace, uint8_t* bytes, int16_t& largest) {
    const __m256 k = _mm256_set1_ps(kValue), gain = _mm256_set1_ps(gainValue), weight = _mm256_set1_ps(weightValue);
    __m256i best0 = _mm256_set1_epi16(largest), best1 = best0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i raw0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 2 * i));
        const __m256i raw1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 2 * i + 32));
        best0 = _mm256_max_epi16(best0, raw0);
        best1 = _mm256_max_epi16(best1, raw1);
        const __m128i quarters[4] = {_mm256_castsi256_si128(raw0), _mm256_extracti128_si256(raw0, 1),
                                     _mm256_castsi256_si128(raw1), _mm256_extracti128_si256(raw1, 1)};
        __m256 t[4], u[4];
        for (int j = 0; j < 4; ++j) {
            const __m256 s = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(quarters[j]));
            u[j] = _mm256_mul_ps(s, k);
            if constexpr (Checked) u[j] = finiteOrZero8(u[j]);
            t[j] = _mm256_mul_ps(u[j], gain);
            if constexpr (Checked) t[j] = finiteOrZero8(t[j]);
            _mm256_storeu_ps(trace + i + 8 * j, t[j]);
            __m256 a = s;
            if constexpr (Weighted) a = Checked ? finiteOrZero8(_mm256_mul_ps(s, weight)) : _mm256_mul_ps(s, weight);
            _mm256_storeu_ps(amplitude + i + 8 * j, a);
        }
        if constexpr (Mode == 2) {
            thirtyTwo(t[0], t[1], t[2], t[3], bytes + i);
        } else if constexpr (Mode == 1) {
            thirtyTwo(u[0], u[1], u[2], u[3], bytes + i);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i), _mm256_setzero_si256());
        }
    }
    alignas(32) int16_t lanes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), best0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 16), best1);
    for (int16_t l : lanes) largest = l > largest ? l : largest;
    return i;
}

// Returns how many samples it did (a multiple of 32); `top`/`at` are the first maximum of them.
QV_AVX2_PATH std::size_t gainInt16Avx2(const uint8_t* samples, std::size_t n, const SampleGain& g,
                                                         float* amplitude, float* trace, uint8_t* bytes, float& top,
                                                         std::size_t& at) {
    if (n < 32) return 0;
    int16_t largest;
    std::memcpy(&largest, samples, sizeof largest);
    using Loop = std::size_t (*)(const uint8_t*, std::size_t, float, float, float, float*, float*, uint8_t*, int16_t&);
    // By checking, byte mode (1, 2, any other) and weighting.
    static constexpr Loop kLoops[2][3][2] = {
        {{gainInt16Loop<0, false, true>, gainInt16Loop<0, true, true>},
         {gainInt16Loop<1, false, true>, gainInt16Loop<1, true, true>},
         {gainInt16Loop<2, false, true>, gainInt16Loop<2, true, true>}},
        {{gainInt16Loop<0, false, false>, gainInt16Loop<0, true, false>},
         {gainInt16Loop<1, false, false>, gainInt16Loop<1, true, false>},
         {gainInt16Loop<2, false, false>, gainInt16Loop<2, true, false>}}};
    const int mode = g.mode == 1 || g.mode == 2 ? g.mode : 0;
    const std::size_t done = kLoops[productsStayFinite(g) ? 1 : 0][mode][g.weight != 1.0f ? 1 : 0](
        samples, n, g.k, g.gain, g.weight, amplitude, trace, bytes, largest);
    // The first sample holding the largest value (there is one among those done).
    const __m256i wanted = _mm256_set1_epi16(largest);
    std::size_t first = 0;
    for (; first + 16 <= done; first += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 2 * first));
        const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v, wanted)));
        if (mask != 0) {
            first += static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
            break;
        }
    }
    top = largest;
    at = first;
    return done;
}
#endif

inline float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

FirstMaximum gainInt16(const uint8_t* samples, std::size_t n, const SampleGain& g, float* amplitude, float* trace,
                       uint8_t* bytes) {
    if (n == 0) return {};
    float top = 0.0f;
    std::size_t at = 0;
    std::size_t i = 0;
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) i = gainInt16Avx2(samples, n, g, amplitude, trace, bytes, top, at);
#endif
    if (i == 0) {
        int16_t first;
        std::memcpy(&first, samples, sizeof first);
        top = first;
    }
    for (; i < n; ++i) {
        int16_t raw;
        std::memcpy(&raw, samples + 2 * i, sizeof raw);
        const float s = raw;
        if (s > top) {
            top = s;
            at = i;
        }
        const float u = finiteOrZero(s * g.k);
        trace[i] = finiteOrZero(u * g.gain);
        bytes[i] = g.mode == 2 ? byteOf(trace[i]) : g.mode == 1 ? byteOf(u) : uint8_t{0};
        amplitude[i] = g.weight != 1.0f ? finiteOrZero(s * g.weight) : s;
    }
    return FirstMaximum{top, at};
}

void clampToBytes(const float* v, std::size_t n, uint8_t* out) {
    std::size_t i = 0;
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) i = clampToBytesAvx2(v, n, out);
#endif
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        sixteen(_mm_loadu_ps(v + i), _mm_loadu_ps(v + i + 4), _mm_loadu_ps(v + i + 8), _mm_loadu_ps(v + i + 12), out + i);
    }
#endif
    for (; i < n; ++i) out[i] = byteOf(v[i]);
}

void scaleToBytes(const float* v, float scale, std::size_t n, uint8_t* out) {
    std::size_t i = 0;
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) i = scaleToBytesAvx2(v, scale, n, out);
#endif
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scale);
    for (; i + 16 <= n; i += 16) {
        sixteen(_mm_mul_ps(_mm_loadu_ps(v + i), s), _mm_mul_ps(_mm_loadu_ps(v + i + 4), s),
                _mm_mul_ps(_mm_loadu_ps(v + i + 8), s), _mm_mul_ps(_mm_loadu_ps(v + i + 12), s), out + i);
    }
#endif
    for (; i < n; ++i) out[i] = byteOf(v[i] * scale);
}

void rampToBytes(const float* v, std::size_t n, const float (&head)[8], const float* group, uint8_t* out) {
    std::size_t i = 0;
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) i = rampToBytesAvx2(v, n, head, group, out);
#endif
#if defined(__SSE2__)
    const __m128 h0 = _mm_loadu_ps(head), h1 = _mm_loadu_ps(head + 4);
    for (; i + 16 <= n; i += 16) {
        const __m128 a = _mm_set1_ps(group[i / 8]), b = _mm_set1_ps(group[i / 8 + 1]);
        sixteen(_mm_mul_ps(_mm_loadu_ps(v + i), _mm_mul_ps(h0, a)), _mm_mul_ps(_mm_loadu_ps(v + i + 4), _mm_mul_ps(h1, a)),
                _mm_mul_ps(_mm_loadu_ps(v + i + 8), _mm_mul_ps(h0, b)),
                _mm_mul_ps(_mm_loadu_ps(v + i + 12), _mm_mul_ps(h1, b)), out + i);
    }
#endif
    for (; i < n; ++i) out[i] = byteOf(v[i] * (head[i % 8] * group[i / 8]));
}

FirstMaximum firstMaximum(const float* v, std::size_t n) {
    if (n == 0) return {};
    float top = v[0];
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // MAXPS(x, m) is x > m ? x : m, lane by lane: the scalar rule exactly.
        __m128 m0 = _mm_set1_ps(v[0]), m1 = m0, m2 = m0, m3 = m0;
        for (; i + 16 <= n; i += 16) {
            m0 = _mm_max_ps(_mm_loadu_ps(v + i), m0);
            m1 = _mm_max_ps(_mm_loadu_ps(v + i + 4), m1);
            m2 = _mm_max_ps(_mm_loadu_ps(v + i + 8), m2);
            m3 = _mm_max_ps(_mm_loadu_ps(v + i + 12), m3);
        }
        float lanes[16];
        _mm_storeu_ps(lanes, m0);
        _mm_storeu_ps(lanes + 4, m1);
        _mm_storeu_ps(lanes + 8, m2);
        _mm_storeu_ps(lanes + 12, m3);
        for (float l : lanes) top = l > top ? l : top;
    }
#endif
    for (; i < n; ++i) top = v[i] > top ? v[i] : top;
    // The first sample equal to it (v[0] when the maximum is a NaN from there).
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128 t = _mm_set1_ps(top);
    for (; at + 4 <= n; at += 4) {
        if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v + at), t)) != 0) break;
    }
#endif
    while (at < n && !(v[at] == top)) ++at;
    return FirstMaximum{top, at < n ? at : 0};
}

}  // namespace qv
