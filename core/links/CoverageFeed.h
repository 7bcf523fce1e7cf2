#pragma once
// The coverage mapper link: serves the CoverageMap connection, starts the mapper when
// coverage mapping is on and no mapper runs, and feeds it what the display processing
// hands over. Messages are taken only while a mapper is connected, so nothing piles up
// while there is none.

#include "core/links/CompanionLink.h"
#include "core/links/CompanionProfiles.h"

namespace qv::links {

class CoverageFeed final : public CompanionLink {
public:
    CoverageFeed(const COkarn2App& app, const GeneralSettings& general)
        : CompanionLink(companionLinkConfig(CompanionConnection::CoverageMap, app, general)) {}
    explicit CoverageFeed(CompanionLinkConfig config) : CompanionLink(std::move(config)) {}
};

}  // namespace qv::links
