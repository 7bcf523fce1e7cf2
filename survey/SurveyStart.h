#pragma once
// The start of the survey/team edition, before its main window: the store is loaded, a first
// team is asked for when none exists, the start dialog chooses the survey, and without an
// active survey the program cannot run.

#include "core/startup/StartupHost.h"

namespace qv {

class SurveyTeamStore;

// The modal start-up dialogs of the edition, as start-up runs them over the store (the
// program's are survey/ui/SurveyStartWindows).
class SurveyStartDialogs {
public:
    virtual ~SurveyStartDialogs() = default;
    // The new-team dialog without a parent, run when no team exists; false when it ended with
    // Cancel.
    virtual bool runNewTeam(SurveyTeamStore& store) = 0;
    // The start dialog; it leaves a survey active or none. False when the operator ended the
    // program from it (or from a dialog it opened).
    virtual bool runStart(SurveyTeamStore& store) = 0;
};

// Load, the new-team dialog when no team exists, the start dialog, then the active survey:
// Ready with the survey's folder, team and name in `survey`; Cancelled after the store saved
// and cleared itself (the program ends with 0); NoSurvey; or Ended when the store ended the
// program (its code in `survey.exitCode`).
startup::NerrinStart runSurveyStart(SurveyTeamStore& store, SurveyStartDialogs& dialogs,
                                    startup::NerrinSurvey& survey);

}  // namespace qv
