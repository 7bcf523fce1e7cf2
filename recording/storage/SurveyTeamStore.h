#pragma once
// What storage needs of the survey/team store of the configuration dialogs: the active
// survey, whose folder becomes the record and playback folder on the survey/team system.
// The configuration subsystem implements it; the program wiring plugs it into StorageIF.

#include <optional>
#include <string>

namespace qv {

struct SurveyRecord {
    std::string name;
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
