#pragma once
// Positions as the logs, the report and the outside-system line print them: geographic
// values (minutes of arc x 10000, units code 2) as degrees and minutes, metric ones (units
// 1, millimetres, and 3, decimetres) as metres.

#include <cstdint>
#include <string>

namespace qv::glimmark {

inline constexpr int32_t kUnitsMillimetres = 1;
inline constexpr int32_t kUnitsGeographic = 2;
inline constexpr int32_t kUnitsDecimetres = 3;

struct DegreesMinutes {
    int degrees = 0;
    double minutes = 0;
};

// |v| (minutes of arc x 10000) split into whole degrees and minutes; a negative value
// counts its integer part only.
DegreesMinutes degreesMinutes(double v);

// Metres of a navigation easting or northing field: / 1000 for units 1, / 10 for units 3.
double navigationMetres(int32_t field, int units);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qv::glimmark
