/*
 * Takes start-up through load, dialogs and the check for an active survey, returning at the first
 * step that fails; the folder and names are filled in only for Ready.
 */
#include "survey/SurveyStart.h"

#include "survey/SurveyTeamStore.h"

namespace qv {

startup::NerrinStart runSurveyStart(SurveyTeamStore& store, SurveyStartDialogs& dialogs,
                                    startup::NerrinSurvey& survey) {
    using startup::NerrinStart;
    if (!store.load()) {
        survey.exitCode = store.exitCode();
        return NerrinStart::Ended;
    }
    // The && opens the new-team dialog only when load() found no team.
    if (store.getTeamCount() == 0 && !dialogs.runNewTeam(store)) {
        store.saveAndClear();
        return NerrinStart::Cancelled;
    }
    if (!dialogs.runStart(store)) {
        store.saveAndClear();
        return NerrinStart::Cancelled;
    }
    const std::optional<SurveyRecord> active = store.getActiveSurvey();
    if (!active) return NerrinStart::NoSurvey;
    survey.folder = store.getSurveyFolder();
    survey.teamName = store.currentTeamName();
    survey.surveyName = active->name;
    return NerrinStart::Ready;
}

}  // namespace qv
