#pragma once
// Unit rules shared by the display processing: the yard conversions of the models whose
// settings count ranges and TVG in yards, and safe conversions of ranges to whole samples and
// millimetres.

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/messages/SonarDataHeader.h"

namespace qv {

inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kYardsPerMetre = 1.09361;

// Truncation toward zero, held to the int32 range (NaN: 0), so that ranges from settings or
// the sonar can never make a conversion undefined.
inline int64_t clampedTruncation(double v) {
    if (!(v == v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(std::trunc(v < lo ? lo : v > hi ? hi : v));
}

// An altitude in metres as the header's millimetres, truncated.
inline int32_t altitudeMillimetres(double metres) {
    return static_cast<int32_t>(clampedTruncation(metres * 1000.0));
}

// The altitude written into a ping header, marked valid.
inline void setHeaderAltitude(SonarDataHeader& header, int32_t millimetres) {
    header.altitude = millimetres;
    header.validityFlags |= ValidAltitude;
}

}  // namespace qv
