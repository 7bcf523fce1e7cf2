/*
 * Offers three team tasks and opens the matching child dialog for each. It holds no state of its
 * own: the constructor adds four buttons, layout() stacks them, and command() maps a press to
 * openChild() or to ending with Back.
 */
#include "survey/dialogs/NerrinTeamManagement.h"

namespace qv {

NerrinTeamManagement::NerrinTeamManagement(NerrinServices& services) : NerrinDialog(services) {
    addControl(kCreate, ui::ControlKind::Button, "Create a New Team");
    addControl(kEdit, ui::ControlKind::Button, "Edit a Team");
    addControl(kDelete, ui::ControlKind::Button, "Delete a Team");
    addControl(kBack, ui::ControlKind::Button, "Back");
}

const ui::FormLayout& NerrinTeamManagement::layout() {
    static const ui::FormLayout kLayout{.groups = {{.rows = {{{kCreate, {}, true}},
                                                             {{kEdit, {}, true}},
                                                             {{kDelete, {}, true}},
                                                             {{kBack}}}}},
                                        .stacked = true};
    return kLayout;
}

// Nothing is refreshed after a child returns, because the form shows only fixed captions. Other
// ids are ignored.
void NerrinTeamManagement::command(int id) {
    switch (id) {
        case kCreate: openChild(NerrinDialogKind::NewTeam); break;
        case kEdit: openChild(NerrinDialogKind::ChooseEditTeam); break;
        case kDelete: openChild(NerrinDialogKind::DeleteTeam); break;
        case kBack: endWith(NerrinResult::Back); break;
        default: break;
    }
}

}  // namespace qv
