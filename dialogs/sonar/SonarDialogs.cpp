#include "dialogs/sonar/SonarDialogs.h"

#include <memory>

#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/ControlDialogs.h"
#include "dialogs/sonar/ExternalDeviceControls.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/WindowCommandTable.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

namespace {

using Services = std::shared_ptr<const SonarDialogServices>;

std::unique_ptr<ui::ChildWindow> frameOf(ChildRow row, std::unique_ptr<ui::FormModel> model,
                                         const ui::FormLayout& layout, QWidget* parent) {
    const ChildRowSpec& spec = childRowSpec(row);
    auto* waiting = dynamic_cast<SendsWaitingValues*>(model.get());
    auto dialog = std::make_unique<ui::ModelessConfigDialog>(
        std::move(model), layout, ui::ModelessConfigDialog::Frame{spec.caption, spec.className}, parent);
    // A hidden dialog is not refreshed: what it still holds for the sonar goes when it is put
    // away (Done or Escape), not at some later refresh or never.
    if (waiting) QObject::connect(dialog.get(), &QDialog::finished, dialog.get(), [waiting] { waiting->sendWaiting(); });
    return dialog;
}

template <class Model>
void plug(CMainFrame& frame, ChildRow row, const Services& services, ui::FormLayout (*layout)()) {
    frame.windowFactory().setMaker(row, [services, row, layout](const ChildWindowRequest& r) {
        return frameOf(row, std::make_unique<Model>(*services), layout(), r.parent);
    });
}

}  // namespace

void installSonarControlDialogs(CMainFrame& frame, SonarDialogServices services) {
    auto shared = std::make_shared<const SonarDialogServices>(std::move(services));
    for (const AdvancedSonarSpec& spec : advancedSonarSpecs()) {
        const ChildRow row = childRowOf(spec.kind);
        frame.windowFactory().setMaker(row, [shared, row, &spec](const ChildWindowRequest& r) {
            return frameOf(row, std::make_unique<AdvancedSonarControls>(spec, *shared), advancedSonarLayout(spec),
                           r.parent);
        });
    }
    plug<controlDialogs>(frame, ChildRow::ControlDialogs, shared, controlDialogsLayout);
    plug<ExternalDeviceControlDialog>(frame, ChildRow::ExternalDeviceControl, shared, externalDeviceLayout);
    plug<ExternalDeviceControl1Dialog>(frame, ChildRow::ExternalDeviceControl1, shared, externalDevice1Layout);
    plug<couplingConfigurationAuto>(frame, ChildRow::CouplingConfigurationAuto, shared, triggerConfigurationLayout);
}

}  // namespace qv
