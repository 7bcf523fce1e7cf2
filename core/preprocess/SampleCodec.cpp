#include "core/preprocess/SampleCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/numeric/SaturatingInt.h"

namespace qv {
namespace {

// Field layout of a packing. The shift is the bit length of m >> (width - 1), where m is the
// group's magnitude; with halfShift (16-bit samples, three per word) it is rounded up to an
// even value and the word stores shift / 2 in its top two bits.
struct Layout {
    uint32_t perWord = 0;
    uint32_t width = 0;
    bool halfShift = false;
};

Layout layoutOf(int packing, bool isFloat) {
    switch (packing) {
        case 1: return isFloat ? Layout{3, 9, false} : Layout{3, 10, true};
        case 2: return Layout{4, 7, false};
        case 3: return Layout{7, 4, false};
        default: return Layout{};
    }
}

constexpr uint32_t kShiftBitsLow = 28;   // four-bit shift field
constexpr uint32_t kHalfShiftBitsLow = 30;  // two-bit shift / 2 field
constexpr uint32_t kMaxShift = 15;
constexpr uint32_t kMaxHalfShift = 6;

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the build refuses big-endian targets (SonarMessageHeader.h)
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint64_t wordsFor(uint64_t count, uint32_t perWord) { return (count + perWord - 1) / perWord; }

// Packs one group of PerWord values into a word (a short last group is padded with zeros,
// which changes neither its shift nor its fields). The layout is fixed at compile time and
// the group stays in registers, so that the loops unroll into shifts and masks.
template <uint32_t PerWord, uint32_t Width, bool HalfShift, bool Signed>
[[gnu::always_inline]] inline uint32_t packGroup(const int32_t* values) {
    int64_t m = 0;
    if constexpr (Signed) {
        // Starting both at 0 changes nothing: m = max(maximum, -1 - minimum) is never below
        // what a zero sample gives.
        int32_t mx = 0;
        int32_t mn = 0;
        for (uint32_t i = 0; i < PerWord; ++i) {
            mx = std::max(mx, values[i]);
            mn = std::min(mn, values[i]);
        }
        m = std::max<int64_t>(mx, -1 - int64_t{mn});
    } else {
        int32_t mx = 0;
        for (uint32_t i = 0; i < PerWord; ++i) mx = std::max(mx, values[i]);
        m = mx >> 1;
    }
    const uint32_t t = static_cast<uint32_t>(std::max<int64_t>(m, 0) >> (Width - 1));
    uint32_t shift = static_cast<uint32_t>(std::bit_width(t));
    if constexpr (HalfShift) shift = std::min((shift + 1) / 2 * 2, kMaxHalfShift);
    shift = std::min(shift, kMaxShift);

    constexpr uint32_t kMask = (1u << Width) - 1;
    // Saturate rather than wrap should a value not fit even at the largest shift.
    constexpr int32_t kHi = Signed ? (1 << (Width - 1)) - 1 : static_cast<int32_t>(kMask);
    constexpr int32_t kLo = Signed ? -(1 << (Width - 1)) : 0;
    uint32_t word = 0;
    for (uint32_t i = 0; i < PerWord; ++i) {
        const int32_t field = std::clamp(values[i] >> shift, kLo, kHi);
        word |= (static_cast<uint32_t>(field) & kMask) << (i * Width);
    }
    word |= HalfShift ? (shift / 2) << kHalfShiftBitsLow : shift << kShiftBitsLow;
    return word;
}

template <uint32_t PerWord, uint32_t Width, bool HalfShift, bool Signed, typename GetValue>
void packWords(uint8_t* out, uint64_t count, GetValue value) {
    int32_t group[PerWord];
    for (uint64_t first = 0; first < count; first += PerWord, out += 4) {
        const uint64_t n = std::min<uint64_t>(PerWord, count - first);
        for (uint32_t i = 0; i < PerWord; ++i) group[i] = i < n ? value(first + i) : 0;
        store32(out, packGroup<PerWord, Width, HalfShift, Signed>(group));
    }
}

// Packs values group by group into out (which the caller sized).
template <typename GetValue>
void packBlock(uint8_t* out, uint64_t count, const Layout& layout, bool isSigned, GetValue value) {
    const auto pack = [&]<uint32_t PerWord, uint32_t Width, bool HalfShift>() {
        if (isSigned) {
            packWords<PerWord, Width, HalfShift, true>(out, count, value);
        } else {
            packWords<PerWord, Width, HalfShift, false>(out, count, value);
        }
    };
    if (layout.perWord == 3 && layout.halfShift) {
        pack.template operator()<3, 10, true>();
    } else if (layout.perWord == 3) {
        pack.template operator()<3, 9, false>();
    } else if (layout.perWord == 4) {
        pack.template operator()<4, 7, false>();
    } else if (layout.perWord == 7) {
        pack.template operator()<7, 4, false>();
    }
}

// Unpacks count values; emit(index, integer) receives each value before any scaling. The
// layout is fixed at compile time so that the inner loop unrolls into shifts and masks.
template <uint32_t PerWord, uint32_t Width, bool HalfShift, bool Signed, typename Emit>
void unpackWords(const uint8_t* in, uint64_t count, Emit emit) {
    constexpr uint32_t kMask = (1u << Width) - 1;
    auto field = [](uint32_t word, uint32_t i) -> uint32_t {
        if constexpr (Signed) {
            // Move the field to the top, then shift it back down arithmetically.
            return static_cast<uint32_t>(static_cast<int32_t>(word << (32 - (i + 1) * Width)) >> (32 - Width));
        } else {
            return (word >> (i * Width)) & kMask;
        }
    };
    auto shiftOf = [](uint32_t word) -> uint32_t {
        return HalfShift ? (word >> kHalfShiftBitsLow) * 2 : word >> kShiftBitsLow;
    };
    const uint64_t fullWords = count / PerWord;
    uint64_t index = 0;
    for (uint64_t w = 0; w < fullWords; ++w, in += 4, index += PerWord) {
        const uint32_t word = load32(in);
        const uint32_t shift = shiftOf(word);
        for (uint32_t i = 0; i < PerWord; ++i) emit(index + i, field(word, i) << shift);
    }
    if (index < count) {  // the last word: only its first fields are samples
        const uint32_t word = load32(in);
        const uint32_t shift = shiftOf(word);
        for (uint32_t i = 0; index + i < count; ++i) emit(index + i, field(word, i) << shift);
    }
}

template <bool IsFloat, typename Emit>
void unpackBlock(const uint8_t* in, uint64_t count, int packing, bool isSigned, Emit emit) {
    constexpr uint32_t kThreeWidth = IsFloat ? 9 : 10;
    constexpr bool kHalf = !IsFloat;
    switch (packing * 2 + (isSigned ? 1 : 0)) {
        case 2: unpackWords<3, kThreeWidth, kHalf, false>(in, count, emit); break;
        case 3: unpackWords<3, kThreeWidth, kHalf, true>(in, count, emit); break;
        case 4: unpackWords<4, 7, false, false>(in, count, emit); break;
        case 5: unpackWords<4, 7, false, true>(in, count, emit); break;
        case 6: unpackWords<7, 4, false, false>(in, count, emit); break;
        case 7: unpackWords<7, 4, false, true>(in, count, emit); break;
        default: break;
    }
}

// The scale exponent of a float block; see encodeSamplesFloat.
int32_t floatScaleExponent(float mn, float mx, uint32_t tableOffset) {
    if (mn == 0.0f && mx == 0.0f) return 0;  // nothing to scale: any exponent decodes to zeros
    const bool isSigned = mn < 0.0f;
    const float range = isSigned ? std::max(-mn, mx) : mx;
    const int numeratorBits = static_cast<int>((isSigned ? 15 : 16) + tableOffset);
    const float c = std::ldexp(1.0f, numeratorBits) / range;
    if (std::isfinite(c)) {
        const float log2c = std::log(c) / std::log(2.0f);
        return saturatingInt<int32_t>(std::floor(log2c - 0.01f)) - 1;
    }
    // The range is so small that c exceeds single precision: the same rule in double.
    const double log2c = numeratorBits - std::log2(static_cast<double>(range));
    return saturatingInt<int32_t>(std::floor(log2c - 0.01)) - 1;
}

inline float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

int packingOfCode(uint8_t code) {
    if (code == 0) return 0;
    if (code > kMaxCodecCode) return -1;
    return static_cast<int>(((code - 1) % 6) / 2) + 1;
}

bool isFloatCode(uint8_t code) { return code >= 7 && code <= kMaxCodecCode; }
bool isSignedCode(uint8_t code) { return code >= 1 && code <= kMaxCodecCode && code % 2 == 0; }

uint32_t samplesPerWord(int packing) {
    switch (packing) {
        case 1: return 3;
        case 2: return 4;
        case 3: return 7;
        default: return 1;
    }
}

uint32_t packedSize16(uint32_t count, int packing) {
    uint64_t size = 0;
    if (packing == 0) {
        size = uint64_t{count} * 2;
    } else if (packing >= 1 && packing <= 3) {
        size = wordsFor(count, samplesPerWord(packing)) * 4;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
}

uint32_t packedSizeFloat(uint32_t count, int packing) {
    if (count <= 2) return 0;
    if (packing < 0 || packing > 3) return 0;
    const uint64_t size = packedCodedFloatSize(count, packing);
    return static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
}

uint64_t packedCodedFloatSize(uint64_t count, int packing) {
    if (packing == 0) return count * 4;
    if (packing < 1 || packing > 3) return 0;
    if (count == 0) return 0;
    return 4 + wordsFor(count, samplesPerWord(packing)) * 4;
}

uint64_t codedSize(uint64_t count, uint8_t code) {
    const int packing = packingOfCode(code);
    if (packing < 0) return 0;
    if (packing == 0) return count * 2;
    if (isFloatCode(code)) return packedCodedFloatSize(count, packing);
    return wordsFor(count, samplesPerWord(packing)) * 4;
}

uint64_t decodedSize(uint64_t count, uint8_t code) {
    if (code > kMaxCodecCode) return 0;
    return count * (isFloatCode(code) ? 4 : 2);
}

double compressionRatio(uint8_t code) {
    switch (packingOfCode(code)) {
        case 1: return 1.5;
        case 2: return 2.0;
        case 3: return 3.5;
        default: return 1.0;
    }
}

uint8_t encodeSamples16(std::span<uint8_t> out, std::span<const uint16_t> samples, int packing,
                        bool isSigned) {
    if (packing < 0 || packing > 3) return kCodecUnknown;
    const uint64_t count = samples.size();
    const uint64_t need = packing == 0 ? count * 2 : wordsFor(count, samplesPerWord(packing)) * 4;
    if (out.size() < need) return kCodecShortBuffer;
    if (packing == 0) {
        if (count > 0) std::memcpy(out.data(), samples.data(), count * 2);
        return 0;
    }
    const Layout layout = layoutOf(packing, false);
    if (isSigned) {
        packBlock(out.data(), count, layout, true,
                  [&](uint64_t i) { return int32_t{static_cast<int16_t>(samples[i])}; });
    } else {
        packBlock(out.data(), count, layout, false, [&](uint64_t i) { return int32_t{samples[i]}; });
    }
    return static_cast<uint8_t>(2 * packing - 1 + (isSigned ? 1 : 0));
}

uint8_t encodeSamplesFloat(std::span<uint8_t> out, std::span<const float> samples, int packing) {
    if (packing < 0 || packing > 3) return kCodecUnknown;
    const uint64_t count = samples.size();
    if (out.size() < packedCodedFloatSize(count, packing)) return kCodecShortBuffer;
    if (packing == 0) {
        if (count > 0) std::memcpy(out.data(), samples.data(), count * 4);
        return 0;
    }
    float mn = 0.0f;
    float mx = 0.0f;
    for (float s : samples) {
        const float v = finiteOrZero(s);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    const bool isSigned = mn < 0.0f;
    const uint8_t code = static_cast<uint8_t>(6 + 2 * packing - 1 + (isSigned ? 1 : 0));
    if (count == 0) return code;

    const Layout layout = layoutOf(packing, true);
    const int32_t exponent = floatScaleExponent(mn, mx, layout.width);
    store32(out.data(), static_cast<uint32_t>(exponent));
    packBlock(out.data() + 4, count, layout, isSigned, [&](uint64_t i) {
        // |sample| x 2^E stays below 2^(16 + width) by the choice of E, so this fits.
        return saturatingInt<int32_t>(std::ldexp(static_cast<double>(finiteOrZero(samples[i])), exponent));
    });
    return code;
}

uint8_t decodeSamples(std::span<uint8_t> out, std::span<const uint8_t> in, uint32_t count, uint8_t code) {
    const int packing = packingOfCode(code);
    if (packing < 0) return kCodecUnknown;
    if (in.size() < codedSize(count, code) || out.size() < decodedSize(count, code)) return kCodecShortBuffer;
    if (count == 0) return kCodecOk;
    if (packing == 0) {
        std::memcpy(out.data(), in.data(), uint64_t{count} * 2);
        return kCodecOk;
    }
    const bool isSigned = isSignedCode(code);
    uint8_t* dst = out.data();
    if (!isFloatCode(code)) {
        unpackBlock<false>(in.data(), count, packing, isSigned, [dst](uint64_t i, uint32_t v) {
            const uint16_t sample = static_cast<uint16_t>(v);
            std::memcpy(dst + i * 2, &sample, 2);
        });
        return kCodecOk;
    }
    // A scale word from outside may be anything: keep its negation in range.
    const int32_t exponent = std::clamp(static_cast<int32_t>(load32(in.data())), -4096, 4096);
    const float scale = std::ldexp(1.0f, -exponent);
    unpackBlock<true>(in.data() + 4, count, packing, isSigned, [dst, scale, isSigned](uint64_t i, uint32_t v) {
        const float integer = isSigned ? static_cast<float>(static_cast<int32_t>(v)) : static_cast<float>(v);
        const float sample = integer * scale;
        std::memcpy(dst + i * 4, &sample, 4);
    });
    return kCodecOk;
}

}  // namespace qv
