#pragma once
// The one way a floating-point value becomes an integer. Settings files and peers can hold
// any float (1e30, a value just past 2^31), and converting a value outside an integer's range
// is undefined behaviour in C++: every stored or received float, and every value computed
// from one, is converted here instead of by a cast.
//
// What is no number gives 0; a value beyond the integer's range gives the nearest end of it
// (infinities included).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace qv {

enum class Rounding {
    TowardZero,  // the fraction dropped, as a cast does
    Nearest,     // halves away from zero, as std::lround does
};

template <std::integral Int = int>
Int saturatingInt(double value, Rounding rounding = Rounding::TowardZero) {
    if (std::isnan(value)) return 0;
    const double whole = rounding == Rounding::Nearest ? std::round(value) : std::trunc(value);
    // Both ends are powers of two (or 0), so exact as doubles; the top end is one past the
    // largest value (for 64 bits the largest value itself is not a double).
    constexpr double kLowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kPastHighest = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (whole < kLowest) return std::numeric_limits<Int>::min();
    if (whole >= kPastHighest) return std::numeric_limits<Int>::max();
    return static_cast<Int>(whole);
}

// A float setting as a peer reads it: value x scale as a whole number, rounded to nearest,
// saturated to the 32-bit range (0 for what is no number).
inline int32_t scaledInt(double value, double scale) {
    return saturatingInt<int32_t>(value * scale, Rounding::Nearest);
}

}  // namespace qv
