#include "core/links/CoverageFeed.h"

#include "core/app/COkarn2App.h"
#include "display/general/GeneralSettings.h"

namespace qv::links {

CompanionLinkConfig CoverageFeed::defaultConfig(SurveyFolderSource survey) {
    CompanionLinkConfig c;
    c.logWord = "Coverage";
    c.windowTitle = kWindowTitle;
    c.programFile = kProgramFile;
    c.launchPauseMs = kLaunchPauseMs;
    c.keepAliveReplyMarksConnected = true;
    c.queueOnlyWhileConnected = true;
    c.companionWanted = [] { return generalSettings().CoverageMapping.load() != 0; };
    c.connection = [] { return defaultConnection(CompanionConnection::CoverageMap, application().systemType.load()); };
    c.surveyFolder = std::move(survey);
    c.passPortAndTitle = true;
    return c;
}

CoverageFeed& coverageFeed() {
    static CoverageFeed link;
    return link;
}

}  // namespace qv::links
