/*
 * Maps each dialog kind to one fixed row with its id, caption, class name, layout function and
 * factory. The row is found by position, so the table must keep the order of the enumerators. A
 * caller reads the layout through one function pointer and builds the model through the other. The
 * rows are constant and last as long as the program, so references to them stay valid.
 */
#include "survey/dialogs/NerrinDialogTable.h"

#include <array>

#include "survey/dialogs/NerrinListDialogs.h"
#include "survey/dialogs/NerrinNewSurvey.h"
#include "survey/dialogs/NerrinStartDialog.h"
#include "survey/dialogs/NerrinTeamForm.h"
#include "survey/dialogs/NerrinTeamManagement.h"

namespace qv {

namespace {

// Gives every dialog class a factory of one signature, whose address fits the row's plain function
// pointer. The dialog keeps a reference to the services, which must outlive it.
template <typename Dialog>
std::unique_ptr<NerrinDialog> make(NerrinServices& services) {
    return std::make_unique<Dialog>(services);
}

using K = NerrinDialogKind;

// In the order of NerrinDialogKind.
const std::array<NerrinDialogRow, 10> kRows{{
    {K::Start, 451, "Quorvane Nerrin", "NerrinStartDialog", &NerrinStartDialog::layout, &make<NerrinStartDialog>},
    {K::NewSurvey, 452, "Quorvane Nerrin - Start a New Survey", "NerrinNewSurvey", &NerrinNewSurvey::layout,
     &make<NerrinNewSurvey>},
    {K::NewTeam, 453, "Quorvane Nerrin - Create a New Team", "NerrinNewTeam", &NerrinNewTeam::layout,
     &make<NerrinNewTeam>},
    {K::ChooseSurvey, 454, "Quorvane Nerrin - Continue an Past Survey", "NerrinChooseSurvey",
     &NerrinChooseSurvey::layout, &make<NerrinChooseSurvey>},
    {K::ChooseTeam, 455, "Quorvane Nerrin - Choose an Existing Team", "NerrinChooseTeam", &NerrinChooseTeam::layout,
     &make<NerrinChooseTeam>},
    {K::ReviewSurvey, 465, "Quorvane Nerrin - Review a Past Survey", "NerrinReviewSurvey",
     &NerrinReviewSurvey::layout, &make<NerrinReviewSurvey>},
    {K::TeamManagement, 466, "Quorvane Nerrin - Manage Your Teams", "NerrinTeamManagement",
     &NerrinTeamManagement::layout, &make<NerrinTeamManagement>},
    {K::DeleteTeam, 467, "Quorvane Nerrin - Delete a Team", "NerrinDeleteTeam", &NerrinDeleteTeam::layout,
     &make<NerrinDeleteTeam>},
    {K::EditTeam, 468, "Quorvane Nerrin - Edit Team", "NerrinEditTeam", &NerrinEditTeam::layout,
     &make<NerrinEditTeam>},
    {K::ChooseEditTeam, 469, "Quorvane Nerrin - Choose a Team to Edit", "NerrinChooseEditTeam",
     &NerrinChooseEditTeam::layout, &make<NerrinChooseEditTeam>},
}};

}  // namespace

const NerrinDialogRow& nerrinDialogRow(NerrinDialogKind kind) {
    // The kind's value is the index, unchecked: EditTeam has the value 8, and row 8 is dialog 468.
    return kRows[static_cast<size_t>(kind)];
}

}  // namespace qv
