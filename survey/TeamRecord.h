#pragma once
// One team of the survey/team edition, as its ".team" file holds it.

#include <cstdint>
#include <string>

namespace qv {

struct TeamRecord {
    std::string name;
    std::string descriptionFile;  // "<name>.txt" in the teams folder, or empty
    std::string letterheadFile;   // file names in the teams folder
    std::string logoFile;
    std::string paletteFile;      // file name in the palettes folder
    int32_t rangeUnits = 1;       // unit codes (common/survey/SurveyUnits.h)
    int32_t depthUnits = 1;
    int32_t speedUnits = 1;
};

}  // namespace qv
