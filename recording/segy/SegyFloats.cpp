#include "recording/segy/SegyFloats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "common/messages/KernelPaths.h"

#if defined(QV_KERNEL_PATHS)
#include <immintrin.h>
#endif

namespace qv {

namespace {

uint32_t reversed(uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// GCC does not vectorise std::bit_cast from an integer to a float; a copy it does.
float floatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t bitsOfFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

uint32_t loadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The IBM word of IEEE bits. The fraction moves right until the exponent is a multiple of four;
// the remainder must be the floored one, as negative exponents are common (1e-30): t = -e & 3 is
// that shift (taken as two shifts by constants), and e + t divides by four exactly. A denormal
// float is an IBM number like any other (IBM exponents reach far below it): its fraction, made a
// float exactly, gives the hidden bit and the exponent, which is then 149 less.
inline uint32_t ieeeBitsToIbmBits(uint32_t bits) {
    const uint32_t sign = bits & 0x80000000u;
    uint32_t normal = bits & 0x7FFFFFFFu;
    int32_t below = 0;
    if (normal != 0 && normal < 0x800000u) {
        normal = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(normal)));
        below = 149;
    }
    const int32_t e = static_cast<int32_t>(normal >> 23) - 126 - below;
    const uint32_t m = (normal & 0x7FFFFFu) | 0x800000u;
    const int32_t t = -e & 3;
    const uint32_t m1 = (t & 1) != 0 ? m >> 1 : m;
    const uint32_t m2 = (t & 2) != 0 ? m1 >> 2 : m1;
    const uint32_t exponent = static_cast<uint32_t>(((e + t) >> 2) + 64) & 0x7Fu;
    // Plus and minus zero keep their sign.
    return (bits & 0x7FFFFFFFu) == 0 ? sign : sign | (exponent << 24) | m2;
}

// The IEEE bits of an IBM word: m x 16^(e - 64) x 2^-24, exact in a double (m has 24 bits, the
// exponent lies within -280 and 228), then rounded once to a float. A number beyond the largest
// float is infinite (a 24-bit fraction beyond it is 2^128 or more), one below the normal floats
// the nearest denormal or zero, each with the word's sign. Unnormalised (the top four fraction
// bits 0): +0.
inline uint32_t ibmBitsToIeeeBits(uint32_t word) {
    const uint32_t m = word & 0xFFFFFFu;
    if ((m & 0xF00000u) == 0) return 0u;
    const auto exponent = static_cast<int32_t>((word >> 24) & 0x7Fu);
    const double scale = std::bit_cast<double>(static_cast<uint64_t>(4 * exponent - 280 + 1023) << 52);
    const auto magnitude = static_cast<float>(static_cast<double>(m) * scale);
    return (word & 0x80000000u) | std::bit_cast<uint32_t>(magnitude);
}

}  // namespace

uint32_t ieeeToIbm(float value) { return ieeeBitsToIbmBits(std::bit_cast<uint32_t>(value)); }

float ibmToIeee(uint32_t word) { return std::bit_cast<float>(ibmBitsToIeeeBits(word)); }

// The loops below are written so the compiler turns them into vector code: every sample goes
// the same way (selects, no branches, shifts by constants), so a trace of tens of thousands of
// samples is converted in one pass. They take other steps than the words above, chosen for
// being few (a trace's conversion is as much work as the kernel's copy of its bytes): the
// float unit does the shifting. The results are the same, word for word, as the tests hold.

namespace {

// The IBM word of IEEE bits, as ieeeBitsToIbmBits. q = 4 x the IBM exponent field is the float's
// exponent (of 0.1m) rounded up to a multiple of four, plus 256; the float moved to the exponent
// that puts its point 24 bits behind the IBM one's lies between 2^20 and 2^24, and its whole part
// is the fraction m >> t (the conversion to an integer cuts the rest, as the shift does). A
// denormal takes the bits of its fraction made a float, less 149 in the exponent: a negative
// exponent, which the arithmetic shift keeps, and the same steps hold. Only +-0 are apart.
// The choices are masks, not selects: GCC makes a branch around the conversion of two selects on
// tests it can join, and a loop with a branch stays scalar. Unsigned arithmetic, modulo 2^32.
inline uint32_t ieeeBitsToIbmBitsByFloat(uint32_t bits) {
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t denormal = bitsOfFloat(static_cast<float>(static_cast<int32_t>(magnitude))) - (149u << 23);
    const uint32_t isDenormal = 0u - static_cast<uint32_t>(magnitude < 0x800000u);
    const auto normal = static_cast<int32_t>(magnitude ^ ((magnitude ^ denormal) & isDenormal));
    const uint32_t q = static_cast<uint32_t>((normal >> 23) + 133) & ~3u;
    const float moved = floatOfBits(static_cast<uint32_t>(normal) + (2u << 30) + (24u << 23) - (q << 23));
    const auto fraction = static_cast<uint32_t>(static_cast<int32_t>(moved));
    const uint32_t word = (q << 22) + fraction;
    return (bits & 0x80000000u) | (word & (0u - static_cast<uint32_t>(magnitude != 0)));
}

// As ieeeBitsToIbmBitsByFloat for every float but the denormals, in fewer steps: for the
// products of 16-bit samples and a factor that is zero or a normal float, which are never
// denormal (a sample of magnitude one or more keeps the product at least as large as the factor).
inline uint32_t normalIeeeBitsToIbmBitsByFloat(uint32_t bits) {
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t q = ((magnitude >> 23) + 133) & ~3u;
    const float moved = floatOfBits(magnitude + (2u << 30) + (24u << 23) - (q << 23));
    const auto fraction = static_cast<uint32_t>(static_cast<int32_t>(moved));
    const uint32_t word = (q << 22) + fraction;
    return (bits & 0x80000000u) | (word & (0u - static_cast<uint32_t>(magnitude != 0)));
}

// The IEEE bits of an IBM word, as ibmBitsToIeeeBits: the exact fraction times 2^(4e - 280),
// taken as products by 2^-28 and twice by 2^(2e - 126), a float for every e (e = 127 makes it
// infinite, and so the result, as it should be). The first two products are exact wherever the
// result can be more than zero, so the last one rounds once: infinite beyond the largest float,
// the nearest denormal or zero below the normal floats, with the sign. Unnormalised: zero.
inline uint32_t ibmBitsToIeeeBitsByFloat(uint32_t word) {
    const int32_t m = static_cast<int32_t>(word & 0xFFFFFFu);
    const float half = floatOfBits((word & 0x7F000000u) + (1u << 23));  // 2^(2e - 126)
    const float magnitude = static_cast<float>(m) * 0x1p-28f * half * half;
    return m < 0x100000 ? 0u : (word & 0x80000000u) | std::bit_cast<uint32_t>(magnitude);
}

// The portable loop, in vector code of each path's width.
QV_PATH_BODY void ibmToIeeeLoop(const void* source, float* destination, size_t count) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = reinterpret_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = loadWord(in + 4 * i);
        if constexpr (std::endian::native == std::endian::little) w = reversed(w);
        const uint32_t bits = ibmBitsToIeeeBitsByFloat(w);
        std::memcpy(out + 4 * i, &bits, 4);
    }
}

void ibmToIeeePortable(const void* source, float* destination, size_t count) {
    ibmToIeeeLoop(source, destination, count);
}

QV_PATH_BODY void ieeeToIbmLoop(const float* source, void* destination, size_t count) {
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = ieeeBitsToIbmBitsByFloat(loadWord(in + 4 * i));
        const uint32_t stored = std::endian::native == std::endian::little ? reversed(w) : w;
        std::memcpy(out + 4 * i, &stored, 4);
    }
}

void ieeeToIbmPortable(const float* source, void* destination, size_t count) {
    ieeeToIbmLoop(source, destination, count);
}

#if defined(QV_KERNEL_PATHS)
QV_AVX512_PATH void ibmToIeeeLoopAvx512(const void* source, float* destination, size_t count) {
    ibmToIeeeLoop(source, destination, count);
}

QV_AVX2_PATH void ibmToIeeeLoopAvx2(const void* source, float* destination, size_t count) {
    ibmToIeeeLoop(source, destination, count);
}

QV_AVX2_PATH void ieeeToIbmAvx2(const float* source, void* destination, size_t count) {
    ieeeToIbmLoop(source, destination, count);
}

// The IBM to IEEE conversion of eight words a step in AVX2: the exact fraction is multiplied by
// 2^(2e - 126) with the sign (exact: 2^-106 or more, and infinite for e = 127, as the result must
// be) and by 2^(2e - 154), which the saturating subtraction on the upper 16 bits makes 0 where
// e < 14 (a number far below the least denormal: its signed zero). That last product rounds
// once, to the nearest denormal below the normal floats. Unnormalised: +0.
__attribute__((target("avx2"), always_inline)) inline void ibmToIeeeEightAvx2(const uint8_t* in, uint8_t* out) {
    const __m256i toHost = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                                            4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m256i fractionMask = _mm256_set1_epi32(0xFFFFFF);
    const __m256i signExponentMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i exponentMask = _mm256_set1_epi32(0x7F000000);
    const __m256i firstBias = _mm256_set1_epi32(1 << 23);
    const __m256i secondBias = _mm256_set1_epi32(27 << 23);
    const __m256i leastNormalised = _mm256_set1_epi32(0x100000);
    const __m256i w = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), toHost);
    const __m256i m = _mm256_and_si256(w, fractionMask);
    const __m256 first = _mm256_castsi256_ps(_mm256_add_epi32(_mm256_and_si256(w, signExponentMask), firstBias));
    const __m256 second = _mm256_castsi256_ps(_mm256_subs_epu16(_mm256_and_si256(w, exponentMask), secondBias));
    const __m256 value = _mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(m), first), second);
    const __m256i unnormalised = _mm256_cmpgt_epi32(leastNormalised, m);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(unnormalised, _mm256_castps_si256(value)));
}

// Eight words a step, as many steps as the count holds; returns the words converted.
QV_AVX2_PATH size_t ibmToIeeeAvx2(const uint8_t* in, uint8_t* out, size_t count) {
    // Four steps a turn: in the reader the samples come from a buffer the file's read has just
    // written past the processor's nearest caches, and four independent loads in flight hide
    // more of that wait than one.
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        ibmToIeeeEightAvx2(in + 4 * i, out + 4 * i);
        ibmToIeeeEightAvx2(in + 4 * i + 32, out + 4 * i + 32);
        ibmToIeeeEightAvx2(in + 4 * i + 64, out + 4 * i + 64);
        ibmToIeeeEightAvx2(in + 4 * i + 96, out + 4 * i + 96);
    }
    for (; i + 8 <= count; i += 8) ibmToIeeeEightAvx2(in + 4 * i, out + 4 * i);
    return i;
}

// 16-bit samples times 2^k to big-endian IBM words, eight a step, for -126 <= k <= 111 (every
// product a normal float: the same words as the float path). A sample's magnitude a has b + 1
// bits (b from the exponent of a as a float, e = 127 + b) and the product the binary exponent
// B = b + k; its IBM exponent is 65 + floor(B / 4) and its fraction a shifted left by
// k + 20 - 4 floor(B / 4), which is 5 to 23 places: exact. With m = (e + k + 1) & ~3, that is
// 128 + 4 floor(B / 4): the exponent field is 33 + m / 4 and the shift (k + 148) - m. A zero
// sample gives the word 0 (the sign step), a negative one its magnitude's word with the sign.
__attribute__((target("avx2"), always_inline)) inline void powerOfTwoInt16ToIbmEightAvx2(const uint8_t* in,
                                                                                        uint8_t* out, __m256i kPlusOne,
                                                                                        __m256i shiftBase) {
    const __m256i toBigEndian = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6,
                                                 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    const __m256i a = _mm256_abs_epi32(v);
    const __m256i e = _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(a)), 23);
    const __m256i m = _mm256_and_si256(_mm256_add_epi32(e, kPlusOne), _mm256_set1_epi32(~3));
    const __m256i fraction = _mm256_sllv_epi32(a, _mm256_sub_epi32(shiftBase, m));
    const __m256i word =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(m, 22), _mm256_set1_epi32(33 << 24)), fraction);
    const __m256i signedWord = _mm256_or_si256(_mm256_sign_epi32(word, a),
                                               _mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(0x80000000u))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(signedWord, toBigEndian));
}

// Eight samples a step, as many steps as the count holds; returns the samples converted.
QV_AVX2_PATH size_t powerOfTwoInt16ToIbmAvx2(const uint8_t* in, uint8_t* out, size_t count,
                                                                int k) {
    const __m256i kPlusOne = _mm256_set1_epi32(k + 1);
    const __m256i shiftBase = _mm256_set1_epi32(k + 148);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) powerOfTwoInt16ToIbmEightAvx2(in + 2 * i, out + 4 * i, kPlusOne, shiftBase);
    return i;
}

#endif

}  // namespace

void ieeeToIbmFloats(const float* source, void* destination, size_t count) {
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) return ieeeToIbmAvx2(source, destination, count);
#endif
    ieeeToIbmPortable(source, destination, count);
}

void ibmToIeeeFloats(const void* source, float* destination, size_t count) {
#if defined(QV_KERNEL_PATHS)
    switch (kernelPath()) {
        case KernelPath::Avx512:
            // The copy of the portable loop takes sixteen words a step there.
            return ibmToIeeeLoopAvx512(source, destination, count);
        case KernelPath::Avx2: {
            const size_t done =
                ibmToIeeeAvx2(static_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(destination), count);
            return ibmToIeeeLoopAvx2(static_cast<const uint8_t*>(source) + 4 * done, destination + done, count - done);
        }
        case KernelPath::Portable:
            break;
    }
#endif
    ibmToIeeePortable(source, destination, count);
}

namespace {

// k when factor is 2^k with -126 <= k <= 111 (the weighting factors of the pings), else nullopt.
std::optional<int> powerOfTwoExponent(float factor) {
    int exponent = 0;
    if (!(factor > 0.0f) || std::frexp(factor, &exponent) != 0.5f) return std::nullopt;
    const int k = exponent - 1;
    if (k < -126 || k > 111) return std::nullopt;
    return k;
}

QV_PATH_BODY void scaledInt16ToFloatsLoop(const void* source, float factor, void* destination, size_t count, SegySampleForm form) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    const auto sample = [in, factor](size_t i) {
        int16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        return std::bit_cast<uint32_t>(static_cast<float>(v) * factor);
    };
    const auto store = [out](size_t i, uint32_t w) { std::memcpy(out + 4 * i, &w, 4); };
    const bool swap = std::endian::native == std::endian::little;
    switch (form) {
        case SegySampleForm::IbmBigEndian:
            if (factor == 0.0f || std::fabs(factor) >= std::numeric_limits<float>::min()) {
                for (size_t i = 0; i < count; ++i) {
                    const uint32_t w = normalIeeeBitsToIbmBitsByFloat(sample(i));
                    store(i, swap ? reversed(w) : w);
                }
                break;
            }
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = ieeeBitsToIbmBitsByFloat(sample(i));
                store(i, swap ? reversed(w) : w);
            }
            break;
        case SegySampleForm::IeeeBigEndian:
            for (size_t i = 0; i < count; ++i) store(i, swap ? reversed(sample(i)) : sample(i));
            break;
        case SegySampleForm::IeeeHost:
            for (size_t i = 0; i < count; ++i) store(i, sample(i));
            break;
    }
}

void scaledInt16ToFloatsPortable(const void* source, float factor, void* destination, size_t count,
                                 SegySampleForm form) {
    scaledInt16ToFloatsLoop(source, factor, destination, count, form);
}

QV_PATH_BODY void swapWordsLoop(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = reversed(loadWord(p + 4 * i));
        std::memcpy(p + 4 * i, &w, 4);
    }
}

void swapWordsPortable(void* buffer, size_t count) { swapWordsLoop(buffer, count); }

#if defined(QV_KERNEL_PATHS)
QV_AVX2_PATH void scaledInt16ToFloatsLoopAvx2(const void* source, float factor, void* destination, size_t count,
                                              SegySampleForm form) {
    scaledInt16ToFloatsLoop(source, factor, destination, count, form);
}

QV_AVX2_PATH void swapWordsAvx2(void* buffer, size_t count) { swapWordsLoop(buffer, count); }
#endif

}  // namespace

void scaledInt16ToFloats(const void* source, float factor, void* destination, size_t count, SegySampleForm form) {
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) {
        size_t done = 0;
        // The pings' factors are powers of two: their IBM words come from the samples' bits
        // without the float steps.
        if (form == SegySampleForm::IbmBigEndian) {
            if (const std::optional<int> k = powerOfTwoExponent(factor)) {
                done = powerOfTwoInt16ToIbmAvx2(static_cast<const uint8_t*>(source),
                                                static_cast<uint8_t*>(destination), count, *k);
            }
        }
        return scaledInt16ToFloatsLoopAvx2(static_cast<const uint8_t*>(source) + 2 * done, factor,
                                           static_cast<uint8_t*>(destination) + 4 * done, count - done, form);
    }
#endif
    scaledInt16ToFloatsPortable(source, factor, destination, count, form);
}

void swapWords32(void* buffer, size_t count) {
#if defined(QV_KERNEL_PATHS)
    if (kernelPath() >= KernelPath::Avx2) return swapWordsAvx2(buffer, count);
#endif
    swapWordsPortable(buffer, count);
}

}  // namespace qv
