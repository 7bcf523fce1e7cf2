// The shared rules of the pages without a window: the range limits per model and per survey
// unit, the ladders and steps of the spin buttons, the tool-tip tables and the meter formats.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "pages/Ladder.h"
#include "pages/PageFormat.h"
#include "core/app/RangeLimits.h"
#include "ui/ToolTips.h"
#include "tests/pages/PageFakes.h"

namespace qv {
namespace {

// Each case runs on an app of its own, so no type carries over. The type 1 cases land on rungs:
// 120 drops to 100 and 49.9 to 25, while 20, below the lowest rung, rises to 25. Other types clamp
// between a low and a high limit, and 0, 5, 29, 48 and 62 let both 1 and 9000 through unchanged.
TEST(RangeLimits, PerSystemType) {
    struct Case {
        int type;
        float range;
        // Picks the lower of two upper limits where a type has them: type 4 cuts 1600 to 1500 with
        // 0 and to 250 with 1, while type 18 still allows 1500 with 1.
        int tightHigh;
        float limited;
    };
    const Case cases[] = {
        {1, 120, 0, 100},  {1, 20, 0, 25},     {1, 400, 0, 350},   {1, 350, 0, 350},  {1, 49.9f, 0, 25},
        {27, 400, 0, 250}, {27, 3, 0, 5},      {33, 400, 1, 250},  {4, 1600, 0, 1500}, {4, 1600, 1, 250},
        {4, 3, 1, 5},      {67, 700, 0, 700},  {12, 400, 1, 400},  {18, 2000, 1, 1500}, {30, 2, 0, 5},
        {0, 9000, 0, 9000}, {0, 1, 0, 1},      {5, 9000, 1, 9000}, {5, 1, 0, 1},       {29, 9000, 0, 9000},
        {29, 1, 1, 1},     {48, 9000, 0, 9000}, {48, 1, 0, 1},     {62, 9000, 0, 9000}, {62, 1, 1, 1},
    };
    for (const Case& c : cases) {
        COkarn2App app;
        app.systemType = SystemType{c.type};
        EXPECT_FLOAT_EQ(limitRangeForSystemType(app, c.range, c.tightHigh), c.limited)
            << "type " << c.type << " range " << c.range << " tightHigh " << c.tightHigh;
    }
}

TEST(RangeLimits, InTheActiveSurveysUnits) {
    struct Case {
        int32_t units;
        float value;
        float metres;
        int32_t shown;
    };
    // Limiting happens in metres, 5 to 300, and the result is turned back into whole survey units:
    // 1000 ft is 304.8 m, cut to 300 m and shown as 984 ft, while 400 ft is 121.92 m and passes.
    const Case cases[] = {
        {SurveyUnitsFeet, 1000, 300, 984},
        {SurveyUnitsYards, 400, 300, 328},
        {SurveyUnitsMetres, 2, 5, 5},
        {SurveyUnitsFeet, 400, 121.92f, 400},
    };
    for (const Case& c : cases) {
        test::FakeSurveys surveys;
        surveys.active = SurveyRecord{.rangeUnits = c.units};
        // Matches no expected value, so the check below fails if nothing is written.
        int32_t shown = -1;
        EXPECT_NEAR(clampRangeInUnits(&surveys, c.value, &shown), c.metres, 1e-3) << c.value;
        EXPECT_EQ(shown, c.shown) << c.value;
        EXPECT_NEAR(clampRangeInUnits(&surveys, c.value, nullptr), c.metres, 1e-3);
    }
    // No active survey, or no store: 0 m, and the units are left as they were.
    test::FakeSurveys none;
    int32_t untouched = 77;
    EXPECT_EQ(clampRangeInUnits(&none, 1000, &untouched), 0.0f);
    EXPECT_EQ(clampRangeInUnits(nullptr, 1000, &untouched), 0.0f);
    EXPECT_EQ(untouched, 77);
}

TEST(Ladder, StepsToTheNeighbouringRungInTheDirectionPressed) {
    constexpr std::array<float, 3> kRungs{25, 50, 75};
    struct Case {
        float value;
        int delta;
        std::optional<float> stepped;
    };
    // A negative delta climbs and a positive one descends: from 30, -1 gives 50 and 1 gives 25. At
    // either end the end rung comes back as a step, whereas a delta of 0 gives none.
    const Case cases[] = {
        {24.95f, -1, 50},  // within 0.1 of a rung counts as that rung
        {24.0f, -1, 25},   // cut to whole metres first, as proppageTransmit does
        {30, -1, 50},  {30, 1, 25},  {25, 1, 25},  // the bottom rung stays
        {80, -1, 75},  // above the top: the top
        {75, -1, 75},  {50.05f, 1, 25}, {60, 1, 50}, {60, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ladderStep(kRungs, c.value, c.delta), c.stepped) << c.value << " " << c.delta;
    EXPECT_EQ(ladderStep({}, 10, -1), std::nullopt);
}

TEST(Ladder, SignOnlyStepsCountAtTheLimitsButNotWithoutAChange) {
    EXPECT_EQ(spinStep(25, -3, 5, 0, 30), 30);
    EXPECT_EQ(spinStep(30, -1, 5, 0, 30), 30);  // at the limit: still a step
    EXPECT_EQ(spinStep(5, 7, 5, 0, 30), 0);
    EXPECT_EQ(spinStep(5, 0, 5, 0, 30), std::nullopt);
    // INT32_MAX plus 5 does not fit 32 bits, and signed overflow is undefined, so the limit has to
    // hold without forming that sum in an int32.
    EXPECT_EQ(spinStep(INT32_MAX, -1, 5, INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(ToolTips, TextOfTheIdMissingForOthersNoneForZero) {
    const std::string longText(100, 'x');
    const ui::ToolTipText table[] = {{255, "Low Frequency Transmit Enable"}, {300, longText}};
    EXPECT_EQ(ui::toolTipFor(table, 255), "Low Frequency Transmit Enable");
    EXPECT_EQ(ui::toolTipFor(table, 9999), "missing toolTip: 9999");
    EXPECT_EQ(ui::toolTipFor(table, 0), std::nullopt);
    EXPECT_EQ(ui::toolTipFor(table, 300)->size(), ui::kToolTipMaxChars);
}

TEST(PageFormat, MeterAndRangeTexts) {
    // A level takes five places, right-aligned, then three blanks; a frequency takes five with one
    // decimal, then one blank.
    EXPECT_EQ(formatLevel(42), "   42   ");
    EXPECT_EQ(formatLevel(32767), "32767   ");
    EXPECT_EQ(formatFrequency(100), "100.0 ");
    EXPECT_EQ(formatFrequency(4.5f), "  4.5 ");
    EXPECT_EQ(formatPulseCount(3), "3");
    EXPECT_EQ(formatPulses(3), "3 Pulses");
    EXPECT_EQ(formatPulses(0), "");
    EXPECT_EQ(formatRange(249.6f), "250");
    EXPECT_EQ(formatWhole(327.5f), "328");
    // Beyond the int32 range the text stops at the largest value; a bare conversion of 1e12 to
    // int32 would be undefined.
    EXPECT_EQ(formatWhole(1e12f), "2147483647");
}

}  // namespace
}  // namespace qv
