#pragma once
// The navigation dialogs' neighbours for tests: a navigation input of the test's own (not
// started unless a test starts it), loaded general settings, and an active survey the test
// sets (none at first).

#include <gtest/gtest.h>

#include <optional>

#include "common/survey/ActiveSurveySource.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "dialogs/navigation/NavigationDialogServices.h"
#include "navigation/merge/NavigationInput.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class FakeSurveys final : public ActiveSurveySource {
public:
    std::optional<SurveyRecord> getActiveSurvey() const override { return survey; }
    std::optional<SurveyRecord> survey;
};

class NavigationDialogFixture : public TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        app.setProfileName(tmp.file("general.ini"));
        general.start();
        navigation.loadSettings();
    }

    // The services of a dialog on a model of this system type (1 shows metres).
    NavigationDialogServices services(int type = 1) {
        return {navigation, general, surveys, SystemType{type}};
    }
    NavSettings nav() const { return navigation.getSettings(); }

    FakeNeighbours neighbours;
    settings::Profile profile;
    NavigationInput navigation{neighbours, profile};
    COkarn2App app;
    GeneralSettings general{app};
    FakeSurveys surveys;
};

}  // namespace qv::test
