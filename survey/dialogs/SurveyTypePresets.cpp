/*
 * Suggests sonar ranges and a top speed for a survey type and supplies display names for unit
 * codes. applySurveyTypePresets() finds the preset by type, uses the record's unit codes to choose
 * the numbers, and writes both the record and the texts. The name lookups also act as range checks
 * on those codes.
 */
#include "survey/dialogs/SurveyTypePresets.h"

#include <cstdio>

#include "common/survey/SurveyRecord.h"
#include "common/survey/SurveyUnits.h"

namespace qv {

namespace {

// Rows must stay in type order without gaps, because lookup is by position: type 3, "Car Search",
// is at index 2. The four numbers are high and low in metres, then high and low in feet.
constexpr std::array<SurveyTypePreset, 7> kPresets{{
    {1, "Small Object", 15, 15, 50, 50, {2, 2.5f, 1, 3.5f}},
    {2, "Victim Recovery", 25, 50, 70, 100, {4, 5, 2, 7}},
    {3, "Car Search", 30, 60, 100, 200, {6, 7, 3, 10}},
    {4, "Aircraft Search", 30, 60, 100, 200, {6, 7, 3, 10}},
    {5, "Vessel Search", 30, 60, 100, 200, {6, 7, 3, 10}},
    {6, "Survey", 40, 80, 100, 200, {6, 7, 3, 10}},
    {7, "Training", 25, 50, 80, 160, {6, 7, 3, 10}},
}};

// In this table and the two below, the position is the unit code, so reordering names changes what
// stored codes mean.
constexpr std::array<std::string_view, 3> kDistanceNames{"Meters", "Feet", "Yards"};
constexpr std::array<std::string_view, 4> kSpeedNames{"Knots", "Miles Per Hour", "Meters Per Second",
                                                       "Kilometers Per Hour"};
constexpr std::array<std::string_view, 4> kSpeedShortNames{"Knots", "MPH", "MPS", "KPH"};

template <size_t N>
std::optional<std::string_view> nameOf(const std::array<std::string_view, N>& names, int32_t code) {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (code < 0 || static_cast<size_t>(code) >= N) return std::nullopt;
    return names[static_cast<size_t>(code)];
}

// Rounds to a whole number, padded to three places: 3.5 with "KPH" gives "  4 KPH", while the
// record keeps 3.5. The unit's length is passed because a string_view need not end in a null.
std::string valueText(float value, std::string_view unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%3.0f %.*s", static_cast<double>(value), static_cast<int>(unit.size()),
                  unit.data());
    return text;
}

}  // namespace

const std::array<SurveyTypePreset, 7>& surveyTypePresets() {
    return kPresets;
}

// Types 0 and 8 give null; the pointer refers to the static table and stays valid.
const SurveyTypePreset* surveyTypePreset(int32_t type) {
    if (type < kFirstSurveyType || type >= kFirstSurveyType + static_cast<int32_t>(kPresets.size())) return nullptr;
    return &kPresets[static_cast<size_t>(type - kFirstSurveyType)];
}

void applySurveyTypePresets(SurveyRecord& record, SurveyPresetTexts& texts) {
    const SurveyTypePreset* preset = surveyTypePreset(record.surveyType);
    if (!preset) return;
    if (const std::optional<std::string_view> unit = distanceUnitName(record.rangeUnits)) {
        // Yards share the metre numbers: "Victim Recovery" gives 25 and 50 in yards, but 70 and
        // 100 in feet.
        const bool feet = record.rangeUnits == SurveyUnitsFeet;
        record.highFrequencyRange = feet ? preset->highFeet : preset->highMetres;
        record.lowFrequencyRange = feet ? preset->lowFeet : preset->lowMetres;
        texts.highRange = valueText(record.highFrequencyRange, *unit);
        // For small objects only the text says "Off"; the record still receives the low range.
        texts.lowRange = preset->type == kSmallObjectType ? "Off" : valueText(record.lowFrequencyRange, *unit);
    }
    if (const std::optional<std::string_view> unit = speedUnitShortName(record.speedUnits)) {
        // A name was found, so the code is 0 to 3 and fits the four speeds.
        record.maximumSpeed = preset->speed[static_cast<size_t>(record.speedUnits)];
        texts.maximumSpeed = valueText(record.maximumSpeed, *unit);
    }
}

std::optional<std::string_view> distanceUnitName(int32_t code) {
    return nameOf(kDistanceNames, code);
}

std::optional<std::string_view> speedUnitName(int32_t code) {
    return nameOf(kSpeedNames, code);
}

std::optional<std::string_view> speedUnitShortName(int32_t code) {
    return nameOf(kSpeedShortNames, code);
}

}  // namespace qv
