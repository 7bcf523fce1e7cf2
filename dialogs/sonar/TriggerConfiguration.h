#pragma once
// "Configure Triggers": whether the sonar is triggered from outside, and which subsystem is
// the trigger master whose ping rate the others follow. It edits the facade's trigger
// selection; the facade couples the subsystems to the master (while automatic triggering is
// on). Which controls a model shows and which masters it offers are its frame traits.
//
// User-interface thread only.

#include <optional>

#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class couplingConfigurationAuto final : public ui::FormModel {
public:
    static constexpr int kExternal = 1219, kMasterLabel = 1713, kMaster = 1097;

    explicit couplingConfigurationAuto(SonarDialogServices services);

    void loadSettings() override;
    void refresh() override;

protected:
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

private:
    bool externalShown() const;
    void fillControls();
    void printControls();

    SonarDialogServices services_;
    SonarDialogTraits traits_;
    int check_ = 0;
    int masterLoaded_ = -1;
    int externalLoaded_ = -1;
    bool comboFilled_ = false;
    bool externalShownFilled_ = false;
    bool dirty_ = false;
};

ui::FormLayout triggerConfigurationLayout();

}  // namespace qv
