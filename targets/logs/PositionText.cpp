#include "targets/logs/PositionText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/numeric/SaturatingInt.h"

namespace qv::glimmark {

DegreesMinutes degreesMinutes(double v) {
    const double magnitude = std::fabs(v);
    // Integer division in the minutes x 10000 scale: 600000 per degree. A position of a target
    // file may hold anything: what is beyond the 64-bit range (or no number) converts
    // saturated.
    const auto whole = saturatingInt<int64_t>(magnitude);
    DegreesMinutes dm;
    dm.degrees = static_cast<int>(std::min<int64_t>(whole / 600000, std::numeric_limits<int>::max()));
    dm.minutes = (magnitude - static_cast<double>(dm.degrees) * 600000.0) / 10000.0;
    if (v < 0) dm.minutes = static_cast<double>(whole - static_cast<int64_t>(dm.degrees) * 600000) / 10000.0;
    return dm;
}

double navigationMetres(int32_t field, int units) {
    return units == kUnitsDecimetres ? field / 10.0 : field / 1000.0;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

}  // namespace qv::glimmark
