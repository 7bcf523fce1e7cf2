/*
 * Converts survey distances to and from metres and speeds to and from knots, with one factor
 * lookup for each kind. The lookups give none for an unknown code, and the functions returning an
 * optional pass that on. metresToRangeUnits and rangeUnitsToMetres leave the number unchanged
 * instead.
 */
#include "common/survey/SurveyUnits.h"

namespace qv {

namespace {

// Metres to the unit and the unit to metres, both as the system has always multiplied them.
struct DistanceFactors {
    // The two factors are rounded separately, so a round trip can drift slightly: 100 yards is
    // 91.44 m, which comes back as about 99.9997 yards.
    float toUnits;
    float toMetres;
};

std::optional<DistanceFactors> distanceFactors(int32_t units) {
    switch (units) {
        case SurveyUnitsMetres:
            return DistanceFactors{1.0f, 1.0f};
        case SurveyUnitsFeet:
            return DistanceFactors{3.28084f, 0.3048f};
        case SurveyUnitsYards:
            return DistanceFactors{1.09361f, 0.9144f};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<float> distanceInMetres(float value, int32_t units) {
    const auto f = distanceFactors(units);
    if (!f) return std::nullopt;
    return value * f->toMetres;
}

float metresToRangeUnits(float metres, int32_t units) {
    return metres * distanceFactors(units).value_or(DistanceFactors{1.0f, 1.0f}).toUnits;
}

float rangeUnitsToMetres(float value, int32_t units) {
    return distanceInMetres(value, units).value_or(value);
}

std::optional<double> knotsPerSpeedUnit(int32_t units) {
    switch (units) {
        case SurveySpeedKnots:
            return 1.0;
        case SurveySpeedMilesPerHour:
            return 0.868976;
        case SurveySpeedMetresPerSecond:
            return 1.94384;
        case SurveySpeedKilometresPerHour:
            return 0.539957;
        default:
            return std::nullopt;
    }
}

std::optional<double> speedInKnots(double value, int32_t units) {
    const auto f = knotsPerSpeedUnit(units);
    if (!f) return std::nullopt;
    return value * *f;
}

std::optional<double> knotsToSpeedUnits(double knots, int32_t units) {
    const auto f = knotsPerSpeedUnit(units);
    if (!f) return std::nullopt;
    // Dividing by the same factor that speedInKnots multiplies by keeps the two directions
    // consistent: 10 knots / 0.539957 is about 18.52 km/h.
    return knots / *f;
}

}  // namespace qv
