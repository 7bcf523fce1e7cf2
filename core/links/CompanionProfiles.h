#pragma once
// The companion programs this program serves, one row each: what tells the coverage
// mapper link from the Glimmark link.

#include <cstdint>

#include "core/links/CompanionLink.h"
#include "core/links/LinkConnection.h"

namespace qv {
class COkarn2App;
class GeneralSettings;
}  // namespace qv

namespace qv::links {

struct CompanionProfile {
    CompanionConnection connection;
    const char* logWord;
    const char* operatorName;  // how the operator's messages name the link
    const char* windowTitle;
    // The coverage mapper is not part of this system: our stand-in takes its place.
    const char* programFile;
    int64_t launchPauseMs;
    bool keepAliveReplyMarksConnected;
    bool queueOnlyWhileConnected;
    bool passPortAndTitle;
};

const CompanionProfile& companionProfile(CompanionConnection which);

// The link of a row: wanted when its "General" setting (CoverageMapping, TargetLogging) is
// on; the connection table's defaults for the system type in force; survey-folder texts
// from `survey` (both empty until the program's wiring supplies the source). The
// application and the settings are read when the link asks and must outlive it.
CompanionLinkConfig companionLinkConfig(CompanionConnection which, const COkarn2App& app,
                                        const GeneralSettings& general, SurveyFolderSource survey = {});

}  // namespace qv::links
