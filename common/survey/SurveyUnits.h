#pragma once
// The unit codes of a survey and the conversions every user of the active survey shares:
// distances (ranges, depths, altitudes) are shown in the survey's unit and stored in metres;
// speeds are shown in the survey's unit and compared in knots.

#include <cstdint>
#include <optional>

namespace qv {

// Distance unit codes (RangeUnits, DepthUnits). Code 3 is accepted when read and has no unit.
enum SurveyRangeUnits : int32_t { SurveyUnitsMetres = 0, SurveyUnitsFeet = 1, SurveyUnitsYards = 2 };

// Speed unit codes (SpeedUnits).
enum SurveySpeedUnits : int32_t {
    SurveySpeedKnots = 0,
    SurveySpeedMilesPerHour = 1,
    SurveySpeedMetresPerSecond = 2,
    SurveySpeedKilometresPerHour = 3,
};

// A distance in a survey's unit as metres; none for a code without a unit.
std::optional<float> distanceInMetres(float value, int32_t units);

// Metres in a survey's distance unit and back; a code without a unit counts as metres.
float metresToRangeUnits(float metres, int32_t units);
float rangeUnitsToMetres(float value, int32_t units);

// The knots one speed unit is worth; none for an unknown code.
std::optional<double> knotsPerSpeedUnit(int32_t units);
// A speed in a survey's unit as knots, and knots in a survey's unit; none for an unknown code.
std::optional<double> speedInKnots(double value, int32_t units);
std::optional<double> knotsToSpeedUnits(double knots, int32_t units);

}  // namespace qv
