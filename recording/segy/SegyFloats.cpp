#include "recording/segy/SegyFloats.h"

#include <bit>
#include <cstring>

namespace qv {

namespace {

uint32_t reversed(uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

uint32_t loadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

}  // namespace

uint32_t ieeeToIbm(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = bits & 0x80000000u;
    if ((bits & 0x7FFFFFFFu) == 0) return sign;  // plus and minus zero
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFF) - 126;
    const uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    // The fraction moves right until the exponent is a multiple of four; the remainder must be
    // the floored one, as negative exponents are common (1e-30): -e & 3 is that shift, and
    // e + t divides by four exactly. Bit operations, not divisions: this runs for every sample.
    const int32_t t = -e & 3;
    const uint32_t exponent = static_cast<uint32_t>(((e + t) >> 2) + 64) & 0x7Fu;
    return sign | (exponent << 24) | (m >> t);
}

float ibmToIeee(uint32_t word) {
    const uint32_t m = word & 0xFFFFFFu;
    if ((m & 0xF00000u) == 0) return 0.0f;
    int s = 0;
    while ((m << s & 0x800000u) == 0) ++s;
    const int exponent = static_cast<int>((word >> 24) & 0x7F);
    const uint32_t ieeeExponent = static_cast<uint32_t>((4 * exponent - 130 - s) & 0xFF);
    const uint32_t fraction = (m << s) & 0x7FFFFFu;
    return std::bit_cast<float>((word & 0x80000000u) | (ieeeExponent << 23) | fraction);
}

void ieeeToIbmFloats(const float* source, void* destination, size_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(source) + 4 * i, 4);
        uint32_t w = ieeeToIbm(v);
        if constexpr (std::endian::native == std::endian::little) w = reversed(w);
        std::memcpy(out + 4 * i, &w, 4);
    }
}

void ibmToIeeeFloats(const void* source, float* destination, size_t count) {
    const auto* in = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = loadWord(in + 4 * i);
        if constexpr (std::endian::native == std::endian::little) w = reversed(w);
        const float v = ibmToIeee(w);
        std::memcpy(reinterpret_cast<uint8_t*>(destination) + 4 * i, &v, 4);
    }
}

void swapWords32(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = reversed(loadWord(p + 4 * i));
        std::memcpy(p + 4 * i, &w, 4);
    }
}

}  // namespace qv
