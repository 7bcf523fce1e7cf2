/*
 * Turns a fixed table row into the configuration of one companion link. The row supplies texts,
 * launch pause and flags, which are copied; the enable setting and the connection are wrapped in
 * functions that read the live objects when the link calls them.
 */
#include "core/links/CompanionProfiles.h"

#include <atomic>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"

namespace qv::links {

namespace {

// Values are matched to the struct's fields by position, so a field added or moved there must be
// changed in both rows.
constexpr CompanionProfile kProfiles[] = {
    {CompanionConnection::CoverageMap, "Coverage", "coverage mapper link", "QuorvaneCoverageMapper",
     "coverage-standin", 1000,
     /*keepAliveReplyMarksConnected*/ true, /*queueOnlyWhileConnected*/ true, /*passPortAndTitle*/ true},
    {CompanionConnection::TargetData, "Target", "Glimmark link", "Quorvane Glimmark", "glimmark", 600,
     /*keepAliveReplyMarksConnected*/ false, /*queueOnlyWhileConnected*/ false, /*passPortAndTitle*/ false},
};

// Yields a pointer to member, so the caller can read the current value later. Whatever is not
// CoverageMap gets TargetLogging; a further connection needs its own case here and its own row
// above.
std::atomic<int32_t> GeneralSettings::*enableSetting(CompanionConnection which) {
    return which == CompanionConnection::CoverageMap ? &GeneralSettings::CoverageMapping
                                                     : &GeneralSettings::TargetLogging;
}

}  // namespace

// A connection without a row gets the first one, the coverage mapper's.
const CompanionProfile& companionProfile(CompanionConnection which) {
    for (const auto& p : kProfiles) {
        if (p.connection == which) return p;
    }
    return kProfiles[0];
}

CompanionLinkConfig companionLinkConfig(CompanionConnection which, const COkarn2App& app,
                                        const GeneralSettings& general, SurveyFolderSource survey) {
    const CompanionProfile& p = companionProfile(which);
    CompanionLinkConfig c;
    c.logWord = p.logWord;
    c.operatorName = p.operatorName;
    c.windowTitle = p.windowTitle;
    c.programFile = p.programFile;
    c.launchPauseMs = p.launchPauseMs;
    c.keepAliveReplyMarksConnected = p.keepAliveReplyMarksConnected;
    c.queueOnlyWhileConnected = p.queueOnlyWhileConnected;
    c.passPortAndTitle = p.passPortAndTitle;
    c.companionWanted = [&general, setting = enableSetting(which)] { return (general.*setting).load() != 0; };
    c.connection = [&app, which] { return defaultConnection(which, app.systemType.load()); };
    c.surveyFolder = std::move(survey);
    return c;
}

}  // namespace qv::links
