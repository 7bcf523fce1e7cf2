#pragma once
// The coverage mapper link: serves the CoverageMap connection, starts the mapper when
// coverage mapping is on and no mapper runs, and feeds it what the display processing
// hands over. Messages are taken only while a mapper is connected, so nothing piles up
// while there is none.

#include "core/links/CompanionLink.h"

namespace qv::links {

class CoverageFeed final : public CompanionLink {
public:
    static constexpr const char* kWindowTitle = "QuorvaneCoverageMapper";
    // The mapper is not part of this system; our stand-in takes its place.
    static constexpr const char* kProgramFile = "coverage-standin";
    static constexpr int64_t kLaunchPauseMs = 1000;

    // Wanted when the "General" setting CoverageMapping is on; the connection table's
    // CoverageMap defaults for the system type in force; survey-folder texts from `survey`
    // (both texts empty until the program's wiring supplies the source).
    static CompanionLinkConfig defaultConfig(SurveyFolderSource survey = {});

    CoverageFeed() : CompanionLink(defaultConfig()) {}
    explicit CoverageFeed(CompanionLinkConfig config) : CompanionLink(std::move(config)) {}
};

// The link of the running program.
CoverageFeed& coverageFeed();

}  // namespace qv::links
