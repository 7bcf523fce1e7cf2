#pragma once
// The Glimmark link: serves the TargetData connection, starts Glimmark when target logging
// is on and no Glimmark runs, and sends it the targets the waterfalls queue. Targets are
// queued whether Glimmark is connected or not and go out after the SurveyFolderMessage of
// its next connection; a full queue refuses until it drains.

#include "core/links/CompanionLink.h"

namespace qv::links {

class TargetLink final : public CompanionLink {
public:
    static constexpr const char* kWindowTitle = "Quorvane Glimmark";
    static constexpr const char* kProgramFile = "glimmark";
    static constexpr int64_t kLaunchPauseMs = 600;

    // Wanted when the "General" setting TargetLogging is on; the connection table's
    // TargetData defaults for the system type in force; survey-folder texts from `survey`.
    static CompanionLinkConfig defaultConfig(SurveyFolderSource survey = {});

    TargetLink() : CompanionLink(defaultConfig()) {}
    explicit TargetLink(CompanionLinkConfig config) : CompanionLink(std::move(config)) {}
};

// The link of the running program.
TargetLink& targetLink();

}  // namespace qv::links
