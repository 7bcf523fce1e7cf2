/*
 * Shows the opening choices of the survey program and turns button presses into a child dialog or
 * the end of this one. The constructor adds the controls before fill() reads the store into them.
 * command() sends new and past surveys through openChild() and the last survey through
 * continueLast(), then refills the form unless the dialog is ending.
 */
#include "survey/dialogs/NerrinStartDialog.h"

#include "survey/SurveyTeamStore.h"

namespace qv {

NerrinStartDialog::NerrinStartDialog(NerrinServices& services) : NerrinDialog(services) {
    addControl(kStartNew, ui::ControlKind::Button, "Start a New Survey");
    addControl(kContinueLast, ui::ControlKind::Button, "Continue Last Survey");
    addControl(kReviewLast, ui::ControlKind::Button, "Review Last Survey");
    addControl(kContinuePast, ui::ControlKind::Button, "Continue a Past Survey");
    addControl(kReviewPast, ui::ControlKind::Button, "Review a Past Survey");
    addControl(kCancel, ui::ControlKind::Button, "Exit Quorvane Nerrin");
    addControl(kLastSurvey, ui::ControlKind::Text);
    addControl(kCurrentTeam, ui::ControlKind::Text);
    fill();
}

const ui::FormLayout& NerrinStartDialog::layout() {
    static const ui::FormLayout kLayout{
        .groups = {{.rows = {{{kStartNew}},
                             {{kContinueLast}, {kReviewLast}},
                             {{0, "Last Survey:"}, {kLastSurvey, {}, true}},
                             {{kContinuePast}, {kReviewPast}},
                             {{0, "Current Team:"}, {kCurrentTeam, {}, true}},
                             {{kCancel}}}}},
        .stacked = true};
    return kLayout;
}

// Safe to repeat: both texts and both pairs of buttons are set again from the store on each call,
// so a last survey that has gone leaves an empty text and disabled buttons.
void NerrinStartDialog::fill() {
    const SurveyTeamStore& store = s_.store;
    // The last survey was moved to slot 0 when the store was loaded.
    const SurveyRecord* last = store.lastSurveySlot() == 0 ? store.surveyAt(0) : nullptr;
    enable({kContinueLast, kReviewLast}, last != nullptr);
    member(kLastSurvey).text = last ? last->name : std::string();
    enable({kContinuePast, kReviewPast}, store.getSurveyCount() > 0);
    member(kCurrentTeam).text = store.currentTeamName();
}

// Does nothing unless the last survey sits in slot 0. The survey is selected before review mode is
// turned on, and the dialog ends with Ok in both cases; without a reviewMode callback, a review
// ends just like a continue.
void NerrinStartDialog::continueLast(bool review) {
    if (s_.store.lastSurveySlot() != 0) return;
    s_.store.selectSurvey(0);
    if (review && s_.reviewMode) s_.reviewMode();
    endWith(NerrinResult::Ok);
}

void NerrinStartDialog::command(int id) {
    switch (id) {
        case kStartNew: openChild(NerrinDialogKind::NewSurvey); break;
        case kContinuePast: openChild(NerrinDialogKind::ChooseSurvey); break;
        case kReviewPast: openChild(NerrinDialogKind::ReviewSurvey); break;
        case kContinueLast: continueLast(false); break;
        case kReviewLast: continueLast(true); break;
        default: return;
    }
    // A child may have changed the current team or made a survey.
    if (!ending()) fill();
}

}  // namespace qv
