#pragma once
// The Glimmark link: serves the TargetData connection, starts Glimmark when target logging
// is on and no Glimmark runs, and sends it the targets the waterfalls queue. Targets are
// queued whether Glimmark is connected or not and go out after the SurveyFolderMessage of
// its next connection; a full queue refuses until it drains.

#include "core/links/CompanionLink.h"
#include "core/links/CompanionProfiles.h"

namespace qv::links {

class TargetLink final : public CompanionLink {
public:
    TargetLink(const COkarn2App& app, const GeneralSettings& general)
        : CompanionLink(companionLinkConfig(CompanionConnection::TargetData, app, general)) {}
    explicit TargetLink(CompanionLinkConfig config) : CompanionLink(std::move(config)) {}
};

}  // namespace qv::links
