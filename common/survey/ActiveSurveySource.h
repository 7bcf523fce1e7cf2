#pragma once
// The active survey of the survey/team edition, as the subsystems that depend on it read it:
// its folder becomes the record and playback folder, its two ranges the side-scan ranges when
// the sonar settings are loaded, its units those of the pages and readouts, its palette that
// of the waterfalls, and its name and folder what the companion links announce. The survey
// and team store implements it; the program's wiring hands it to its readers.

#include <optional>

#include "common/survey/SurveyRecord.h"

namespace qv {

// The folder every survey (and the teams and palettes folders) lies in (Windows text).
inline constexpr const char* kSurveyDataRoot = "C:\\Users\\Public\\Desktop\\My Sonar Data";

class ActiveSurveySource {
public:
    virtual ~ActiveSurveySource() = default;
    // The active survey, or none when no survey is active (always none outside the
    // survey/team edition).
    virtual std::optional<SurveyRecord> getActiveSurvey() const = 0;
};

}  // namespace qv
