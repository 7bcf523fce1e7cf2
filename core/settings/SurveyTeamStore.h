#pragma once
// What the core needs of the survey/team store of the configuration dialogs: the active
// survey, whose folder becomes the record and playback folder on the survey/team system and
// whose two ranges become the side-scan ranges when the sonar settings are loaded. The
// configuration subsystem implements it; the program wiring plugs it into StorageIF and the
// sonar facade.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Range units of a survey.
enum SurveyRangeUnits : int32_t { SurveyUnitsMetres = 0, SurveyUnitsFeet = 1, SurveyUnitsYards = 2 };

struct SurveyRecord {
    std::string name;
    std::string folder;            // the survey's folder (Windows text)
    float lowFrequencyRange = 0;   // in the survey's units
    float highFrequencyRange = 0;
    int32_t rangeUnits = SurveyUnitsMetres;
    std::string paletteFile;       // empty: none
};

class SurveyTeamStore {
public:
    // The folder every survey's data lie under.
    static constexpr const char* kSurveyDataRoot = "C:\\Users\\Public\\Desktop\\My Sonar Data";

    virtual ~SurveyTeamStore() = default;
    // The active survey, or none when no survey is active.
    virtual std::optional<SurveyRecord> getActiveSurvey() const = 0;
};

}  // namespace qv
