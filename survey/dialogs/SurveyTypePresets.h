#pragma once
// The survey types of the new-survey dialog and the ranges and speed each suggests, by the
// team's units; the names the dialogs show for the unit codes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct SurveyRecord;

struct SurveyTypePreset {
    int32_t type;             // 1..7
    std::string_view name;    // the radio's caption
    float highMetres, lowMetres;  // metres or yards (the same numbers)
    float highFeet, lowFeet;
    std::array<float, 4> speed;   // by speed unit code: knots, mph, m/s, km/h
};

inline constexpr int32_t kFirstSurveyType = 1;
inline constexpr int32_t kSmallObjectType = 1;
const std::array<SurveyTypePreset, 7>& surveyTypePresets();
// The preset of a type, none outside 1..7.
const SurveyTypePreset* surveyTypePreset(int32_t type);

// The texts the new-survey dialog shows for the ranges and the speed.
struct SurveyPresetTexts {
    std::string highRange;
    std::string lowRange;
    std::string maximumSpeed;
};

// Sets the record's ranges from its range unit code and its maximum speed from its speed unit
// code (a code outside the table leaves those values), and writes the texts of what it set
// (the others stay as they were).
void applySurveyTypePresets(SurveyRecord& record, SurveyPresetTexts& texts);

// "Meters", "Feet", "Yards"; none for another code.
std::optional<std::string_view> distanceUnitName(int32_t code);
// "Knots", "Miles Per Hour", "Meters Per Second", "Kilometers Per Hour"; none for another code.
std::optional<std::string_view> speedUnitName(int32_t code);
// "Knots", "MPH", "MPS", "KPH"; none for another code.
std::optional<std::string_view> speedUnitShortName(int32_t code);

}  // namespace qv
