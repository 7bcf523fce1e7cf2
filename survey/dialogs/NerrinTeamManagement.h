#pragma once
// The team management dialog (466, "Manage Your Teams"): create, edit or delete a team.

#include "survey/dialogs/NerrinDialog.h"
#include "ui/FormLayout.h"

namespace qv {

class NerrinTeamManagement final : public NerrinDialog {
public:
    static constexpr int kCreate = 1736;
    static constexpr int kEdit = 1769;
    static constexpr int kDelete = 1770;

    explicit NerrinTeamManagement(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void command(int id) override;
};

}  // namespace qv
