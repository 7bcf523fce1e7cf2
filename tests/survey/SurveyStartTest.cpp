// The start of the survey/team edition over the store, with dialogs that create no team and
// continue the last survey when there is one.
#include "survey/SurveyStart.h"

#include <gtest/gtest.h>

#include "survey/SurveyTeamStore.h"
#include "tests/survey/SurveyStoreFixture.h"

namespace qv {
namespace {

using startup::NerrinStart;
using startup::NerrinSurvey;

// The operator's answers: Back in the new-team dialog, "Continue Last Survey" when it is
// offered, else back to start-up without a survey.
class ContinueLastSurvey final : public SurveyStartDialogs {
public:
    bool runNewTeam(SurveyTeamStore&) override { return false; }
    bool runStart(SurveyTeamStore& store) override {
        if (store.lastSurveySlot() == 0) store.selectSurvey(0);
        return true;
    }
};

using SurveyStartTest = test::SurveyStoreFixture;

TEST_F(SurveyStartTest, TheLastSurveyIsContinuedWithItsTeam) {
    putSurvey("Harbour", "DateTime=10\n");
    putSurvey("Wreck", "DateTime=20\n", "Divers");
    putTeam("Crew");
    putTeam("Divers");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Divers\n");
    SurveyTeamStore store(app);
    ContinueLastSurvey dialogs;
    NerrinSurvey survey;
    ASSERT_EQ(runSurveyStart(store, dialogs, survey), NerrinStart::Ready);
    EXPECT_EQ(survey.folder, "C:\\Users\\Public\\Desktop\\My Sonar Data\\Harbour");
    EXPECT_EQ(survey.surveyName, "Harbour");
    EXPECT_EQ(survey.teamName, "Crew");
    EXPECT_TRUE(boxes().records().empty());
}

TEST_F(SurveyStartTest, WithoutATeamOrALastSurveyTheProgramCannotRun) {
    // No team: the new-team dialog's Cancel ends the program, "survey.ini" saved.
    putSurvey("Harbour", "");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Crew\n");
    {
        SurveyTeamStore store(app);
        ContinueLastSurvey dialogs;
        NerrinSurvey survey;
        EXPECT_EQ(runSurveyStart(store, dialogs, survey), NerrinStart::Cancelled);
        EXPECT_EQ(read("survey.ini"), "[Survey]\nName=\n[Team]\nName=\n");
        EXPECT_FALSE(store.loaded());
    }
    // A team, but no last survey: no survey is active after the start.
    putTeam("Crew");
    {
        SurveyTeamStore store(app);
        ContinueLastSurvey dialogs;
        NerrinSurvey survey;
        EXPECT_EQ(runSurveyStart(store, dialogs, survey), NerrinStart::NoSurvey);
        EXPECT_TRUE(survey.folder.empty());
    }
    // No data root: the store ends the program with its code.
    std::filesystem::remove_all(root);
    SurveyTeamStore store(app);
    ContinueLastSurvey dialogs;
    NerrinSurvey survey;
    EXPECT_EQ(runSurveyStart(store, dialogs, survey), NerrinStart::Ended);
    EXPECT_EQ(survey.exitCode, -1400);
}

}  // namespace
}  // namespace qv
