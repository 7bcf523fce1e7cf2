#pragma once
// Numbers stored in and read from byte buffers at given offsets, in little- or big-endian
// order whatever the host's: the fields of file formats that other programs read (XTF,
// SEG-Y). A field that would not fit inside the buffer is neither written nor read (reads
// give 0): callers size their buffers from the format, so that only guards against a slip.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace qv::bytes {

template <class T>
concept Field = std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

namespace detail {

inline void reverse(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n / 2; ++i) {
        const uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

template <Field T>
void put(std::span<uint8_t> to, size_t at, T value, std::endian order) {
    if (at > to.size() || to.size() - at < sizeof(T)) return;
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if (order != std::endian::native) reverse(raw, sizeof(T));
    std::memcpy(to.data() + at, raw, sizeof(T));
}

template <Field T>
T get(std::span<const uint8_t> from, size_t at, std::endian order) {
    if (at > from.size() || from.size() - at < sizeof(T)) return T{};
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, from.data() + at, sizeof(T));
    if (order != std::endian::native) reverse(raw, sizeof(T));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

}  // namespace detail

template <Field T>
void putLe(std::span<uint8_t> to, size_t at, T value) {
    detail::put(to, at, value, std::endian::little);
}
template <Field T>
void putBe(std::span<uint8_t> to, size_t at, T value) {
    detail::put(to, at, value, std::endian::big);
}
template <Field T>
void put(std::span<uint8_t> to, size_t at, T value, std::endian order) {
    detail::put(to, at, value, order);
}

template <Field T>
T getLe(std::span<const uint8_t> from, size_t at) {
    return detail::get<T>(from, at, std::endian::little);
}
template <Field T>
T getBe(std::span<const uint8_t> from, size_t at) {
    return detail::get<T>(from, at, std::endian::big);
}
template <Field T>
T get(std::span<const uint8_t> from, size_t at, std::endian order) {
    return detail::get<T>(from, at, order);
}

// Reverses the bytes of the field of width bytes at `at` in place (a header stored in one
// order turned into the other).
inline void reverseField(std::span<uint8_t> in, size_t at, size_t width) {
    if (at > in.size() || in.size() - at < width) return;
    detail::reverse(in.data() + at, width);
}

}  // namespace qv::bytes
