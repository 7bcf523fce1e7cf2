#include "recording/xtf/XtfSamples.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "common/messages/KernelPaths.h"

#if defined(QV_KERNEL_PATHS)
#include <immintrin.h>
#endif

namespace qv {

static_assert(std::endian::native == std::endian::little, "XTF words are stored as the host holds them");

namespace {

int16_t sampleAt(std::span<const uint8_t> source, size_t index) {
    int16_t v;
    std::memcpy(&v, source.data() + index * 2, sizeof v);
    return v;
}

// Reverses the order of `count` 16-bit words in place, eight at a time from both ends.
void reverseWords(uint8_t* words, size_t count) {
    size_t front = 0;
    size_t back = count;
#if defined(__SSE2__)
    const auto turned = [](__m128i v) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    };
    while (back - front >= 16) {
        auto* a = reinterpret_cast<__m128i*>(words + 2 * front);
        auto* b = reinterpret_cast<__m128i*>(words + 2 * (back - 8));
        const __m128i x = _mm_loadu_si128(a);
        const __m128i y = _mm_loadu_si128(b);
        _mm_storeu_si128(a, turned(y));
        _mm_storeu_si128(b, turned(x));
        front += 8;
        back -= 8;
    }
#endif
    while (back - front >= 2) {
        --back;
        uint8_t* a = words + 2 * front;
        uint8_t* b = words + 2 * back;
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        ++front;
    }
}

uint16_t magnitude(int16_t i, int16_t q) {
    const float m = std::sqrt(static_cast<float>(i) * static_cast<float>(i) + static_cast<float>(q) * static_cast<float>(q));
    return m >= 32767.0f ? uint16_t{32767} : static_cast<uint16_t>(m);
}

#if defined(QV_KERNEL_PATHS)
// Eight I/Q pairs to their moduli as 32-bit lanes: the same float steps as magnitude() (two
// products and a sum, no fused multiply-add, the square root, the clamp and the truncation).
QV_AVX2_PATH inline __m256i eightModuli(const uint8_t* from) {
    // I in the low half of each 32-bit lane, Q in the high half.
    const __m256i iq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256 i = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(iq, 16), 16));
    const __m256 q = _mm256_cvtepi32_ps(_mm256_srai_epi32(iq, 16));
    const __m256 m = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(i, i), _mm256_mul_ps(q, q)));
    // At or above the top: 32767; below it the truncation fits 16 bits.
    return _mm256_cvttps_epi32(_mm256_min_ps(m, _mm256_set1_ps(32767.0f)));
}

// The moduli of complex samples sixteen at a time, where the processor has AVX2, stored in
// order or, for a port side, from the far end, so that no second pass turns them around.
// Returns how many it did (a multiple of 16).
QV_AVX2_PATH size_t magnitudesAvx2(const uint8_t* source, size_t count, bool reversed,
                                                      uint8_t* to) {
    const __m256i turn = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        __m256i a = eightModuli(source + 4 * k);
        __m256i b = eightModuli(source + 4 * k + 32);
        if (reversed) {
            a = _mm256_permutevar8x32_epi32(a, turn);
            b = _mm256_permutevar8x32_epi32(b, turn);
            std::swap(a, b);
        }
        // packus works within each 128-bit half: a0 b0 | a1 b1, put in order by one permutation.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        uint8_t* at = to + 2 * (reversed ? count - k - 16 : k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), packed);
    }
    return k;
}
#endif

// The loops of the conversion, the format and the source's length checked. One loop per rule,
// chosen once: the loop bodies carry no per-sample decision, which keeps a ping of tens of
// thousands of samples cheap (they run as vector code). With `moduli`, the complex samples
// are taken sixteen at a time by the AVX2 loop first.
QV_PATH_BODY void convertSamples(const uint8_t* from, size_t bytes, uint16_t dataFormat, int16_t weightingFactor,
                                 uint32_t count, XtfSampleRule rule, bool reversed, uint8_t* to,
                                 [[maybe_unused]] bool moduli) {
    const std::span<const uint8_t> source(from, bytes);
    const auto put = [to](uint32_t k, uint16_t v) { std::memcpy(to + 2 * size_t{k}, &v, 2); };
    // Converted in order, then turned around: a loop that stores backwards stays scalar.
    const auto each = [&](auto convert) {
        for (uint32_t k = 0; k < count; ++k) put(k, convert(k));
        if (reversed) reverseWords(to, count);
    };
    if (dataFormat == 1) {
        uint32_t done = 0;
#if defined(QV_KERNEL_PATHS)
        if (moduli) done = static_cast<uint32_t>(magnitudesAvx2(from, count, reversed, to));
#endif
        for (uint32_t k = done; k < count; ++k) {
            put(reversed ? count - 1 - k : k, magnitude(sampleAt(source, 2 * size_t{k}), sampleAt(source, 2 * size_t{k} + 1)));
        }
    } else if (dataFormat == 0 && rule != XtfSampleRule::SideScan) {
        each([&](uint32_t at) { return static_cast<uint16_t>(sampleAt(source, at)); });
    } else if (dataFormat == 2 && rule != XtfSampleRule::SubBottom && weightingFactor == 0) {
        each([&](uint32_t at) {
            const int16_t s = sampleAt(source, at);
            return s < 0 ? uint16_t{0} : s >= 32767 / 8 + 1 ? uint16_t{32767} : static_cast<uint16_t>(s * 8);
        });
    } else {
        each([&](uint32_t at) {
            const int16_t s = sampleAt(source, at);
            return s < 0 ? uint16_t{0} : static_cast<uint16_t>(s);
        });
    }
}

void convertSamplesPortable(const uint8_t* from, size_t bytes, uint16_t dataFormat, int16_t weightingFactor,
                            uint32_t count, XtfSampleRule rule, bool reversed, uint8_t* to) {
    convertSamples(from, bytes, dataFormat, weightingFactor, count, rule, reversed, to, false);
}

#if defined(QV_KERNEL_PATHS)
QV_AVX2_PATH void convertSamplesAvx2(const uint8_t* from, size_t bytes, uint16_t dataFormat, int16_t weightingFactor,
                                     uint32_t count, XtfSampleRule rule, bool reversed, uint8_t* to) {
    convertSamples(from, bytes, dataFormat, weightingFactor, count, rule, reversed, to, true);
}
#endif

}  // namespace

bool xtfSampleFormatKnown(uint16_t dataFormat) { return dataFormat <= 2; }

uint64_t xtfSourceBytes(uint16_t dataFormat, uint32_t count) {
    if (!xtfSampleFormatKnown(dataFormat)) return 0;
    return uint64_t{count} * (dataFormat == 1 ? 4 : 2);
}

bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint16_t> out) {
    if (out.size() < count) return false;
    return convertXtfSamples(source, dataFormat, weightingFactor, count, rule, reversed,
                             std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), 2 * size_t{count}));
}

bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint8_t> out) {
    if (!xtfSampleFormatKnown(dataFormat) || source.size() < xtfSourceBytes(dataFormat, count) ||
        out.size() / 2 < count) {
        return false;
    }
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) {
        convertSamplesAvx2(source.data(), source.size(), dataFormat, weightingFactor, count, rule, reversed, out.data());
        return true;
    }
#endif
    convertSamplesPortable(source.data(), source.size(), dataFormat, weightingFactor, count, rule, reversed,
                           out.data());
    return true;
}

}  // namespace qv
