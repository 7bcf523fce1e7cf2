/*
 * Checks the conversion of distances to metres and speeds to knots, and back again, for the unit
 * codes of a survey. Each table row is converted both ways, so a factor wrong in one direction
 * shows. A code without a unit gives an empty result from the optional conversions, while the
 * range conversions hand the number back unchanged.
 */
#include "common/survey/SurveyUnits.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SurveyUnits, DistancesInMetresAndBack) {
    const struct {
        int32_t units;
        float value;
        std::optional<float> metres;
    } cases[] = {
        {SurveyUnitsMetres, 100.0f, 100.0f},
        {SurveyUnitsFeet, 100.0f, 30.48f},
        {SurveyUnitsYards, 100.0f, 91.44f},
        {3, 100.0f, std::nullopt},  // accepted when read, but no unit: no range is taken from it
        {-1, 100.0f, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<float> metres = distanceInMetres(c.value, c.units);
        // Asserted and not just expected, because the lines below dereference both optionals.
        ASSERT_EQ(metres.has_value(), c.metres.has_value()) << c.units;
        if (!metres) {
            // Shown and typed values of a code without a unit stay in metres.
            EXPECT_EQ(rangeUnitsToMetres(c.value, c.units), c.value);
            EXPECT_EQ(metresToRangeUnits(c.value, c.units), c.value);
            continue;
        }
        EXPECT_FLOAT_EQ(*metres, *c.metres) << c.units;
        EXPECT_FLOAT_EQ(rangeUnitsToMetres(c.value, c.units), *c.metres) << c.units;
        EXPECT_NEAR(metresToRangeUnits(*metres, c.units), c.value, 1e-3) << c.units;
    }
}

TEST(SurveyUnits, SpeedsInKnotsAndBack) {
    const struct {
        int32_t units;
        double knots;  // of 10 in the unit
    } cases[] = {
        {SurveySpeedKnots, 10.0},
        {SurveySpeedMilesPerHour, 8.68976},
        {SurveySpeedMetresPerSecond, 19.4384},
        {SurveySpeedKilometresPerHour, 5.39957},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(speedInKnots(10.0, c.units).has_value()) << c.units;
        // The tolerance pins the factors to the digits in the table: a mile factor of 0.8689762
        // instead of 0.868976 would be off by 2e-6 and fail.
        EXPECT_NEAR(*speedInKnots(10.0, c.units), c.knots, 1e-9) << c.units;
        EXPECT_NEAR(*knotsToSpeedUnits(c.knots, c.units), 10.0, 1e-9) << c.units;
    }
    EXPECT_FALSE(speedInKnots(10.0, 4).has_value());
    EXPECT_FALSE(knotsToSpeedUnits(10.0, -1).has_value());
}

}  // namespace
}  // namespace qv
