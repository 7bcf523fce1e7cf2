#pragma once
// One survey of the survey/team edition, as its ".survey" file holds it. Lengths and speeds
// are in the survey's own units (SurveyUnits.h).

#include <cstdint>
#include <string>

namespace qv {

struct SurveyRecord {
    std::string name;
    std::string descriptionFile;      // "<name>.txt" in the survey folder, or empty
    std::string teamName;
    std::string letterheadFile;       // file names in the survey folder
    std::string logoFile;
    std::string paletteFile;          // empty: none
    std::string teamDescriptionFile;
    int32_t surveyType = 3;
    float maximumRange = 0;
    float lowFrequencyRange = 150;    // RangeLF
    float highFrequencyRange = 150;   // RangeHF
    float maximumSpeed = 5;
    float depth = 1;
    int32_t rangeUnits = 1;
    int32_t depthUnits = 1;
    int32_t speedUnits = 1;
    int32_t dateTime = 0;             // seconds since 1970 (UTC) of creation or last use
    // The survey's folder (Windows text), filled in for the active survey; not in the file.
    std::string folder;
};

}  // namespace qv
