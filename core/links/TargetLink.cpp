#include "core/links/TargetLink.h"

#include "core/app/COkarn2App.h"
#include "display/general/GeneralSettings.h"

namespace qv::links {

CompanionLinkConfig TargetLink::defaultConfig(SurveyFolderSource survey) {
    CompanionLinkConfig c;
    c.logWord = "Target";
    c.windowTitle = kWindowTitle;
    c.programFile = kProgramFile;
    c.launchPauseMs = kLaunchPauseMs;
    c.keepAliveReplyMarksConnected = false;
    c.queueOnlyWhileConnected = false;
    c.companionWanted = [] { return generalSettings().TargetLogging.load() != 0; };
    c.connection = [] { return defaultConnection(CompanionConnection::TargetData, application().systemType.load()); };
    c.surveyFolder = std::move(survey);
    return c;
}

TargetLink& targetLink() {
    static TargetLink link;
    return link;
}

}  // namespace qv::links
