#pragma once
// Conversions that stay defined for any input: values from outside (parameter blocks,
// element headers) and results of the estimation can be huge or not finite, and a float
// that does not fit an integer must never reach a plain cast.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qv::engine {

// Truncation toward zero, saturated to the int32 range; NaN gives `nanValue`.
inline int32_t truncToInt(double v, int32_t nanValue = 0) {
    if (std::isnan(v)) {
        return nanValue;
    }
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi));
}

// v when finite, else `fallback`.
inline double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// acos of an argument clamped to [-1, 1]: rounding can push a ratio a hair beyond 1.
inline double acosClamped(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
inline double asinClamped(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

// Work buffers only grow, so that pings of one geometry allocate nothing.
template <typename T>
void growTo(std::vector<T>& v, size_t size) {
    if (v.size() < size) {
        v.resize(size);
    }
}

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRadiansPerDegree = kPi / 180.0;

}  // namespace qv::engine
