#pragma once
// The survey edition's data for a program test: under a drive root in the test's folder, a
// team "Crew" and a survey "Harbour" in feet (ranges 200 and 100, palette "amber.okl"), made as
// the start-up dialogs make them, and the program's settings in the survey's folder: no sonar,
// the coverage mapper on the given port, Glimmark on any free one. Header-only.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/settings/IniStore.h"
#include "core/app/COkarn2App.h"
#include "platform/NativePath.h"
#include "survey/SurveyTeamStore.h"
#include "survey/dialogs/NerrinStartDialog.h"
#include "tests/survey/NerrinScripts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"

namespace qv::test {

// Returns the data root ("C:\Users\Public\Desktop\My Sonar Data" under the drive root); the
// caller clears the drive root when the test ends. The start dialog then offers it as the last
// survey (continueLastSurvey).
inline std::filesystem::path makeHarbourSurvey(TempDir& tmp, uint16_t coveragePort) {
    platform::setDriveRoot(tmp.file("drives"));
    const std::filesystem::path root = tmp.path() / "drives" / "C" / "Users" / "Public" / "Desktop" / "My Sonar Data";
    std::filesystem::create_directories(root / "palettes");
    std::ofstream(root / "palettes" / "amber.okl") << "0 0 0 0\n255 255 191 0\n";
    COkarn2App app;
    app.systemType = SystemType{62};
    SurveyTeamStore store(app);
    EXPECT_TRUE(store.load());
    EXPECT_TRUE(store.createTeam(TeamRecord{.name = "Crew", .paletteFile = "amber.okl", .rangeUnits = 1}, ""));
    EXPECT_TRUE(store.createSurvey(SurveyRecord{.name = "Harbour",
                                                .teamName = "Crew",
                                                .paletteFile = "amber.okl",
                                                .lowFrequencyRange = 200,
                                                .highFrequencyRange = 100,
                                                .rangeUnits = 1},
                                   "Inner harbour"));
    store.saveAndClear();
    std::ofstream(root / "Harbour" / "QuorvaneLastNerrin.Okg", std::ios::app)
        << "[Message]\nEnableNetworkIO=0\n" << topsidePortsAnyFree({.coverageMap = coveragePort});
    settings::IniStore::global().write((root / "Harbour" / "Harbour.survey").string(), "Survey", "DateTime", "1000");
    return root;
}

// The operator's answer to the start dialog that continues the last survey ("Harbour").
inline void continueLastSurvey(ui::ScriptedModalRunner& runner) {
    runner.answer(click(NerrinStartDialog::kContinueLast));
}

}  // namespace qv::test
