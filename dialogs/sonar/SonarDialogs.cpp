/*
 * Registers the makers of the sonar control dialogs. The services are copied once into a shared
 * constant struct that the makers hold together, so it lives as long as one of them does, though
 * the objects it refers to must be kept alive elsewhere. On a request a maker builds the model and
 * its layout, and frameOf joins them into a window and arranges for waiting values to be entered
 * when it closes.
 */
#include "dialogs/sonar/SonarDialogs.h"

#include <memory>

#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/ControlDialogs.h"
#include "dialogs/sonar/ExternalDeviceControls.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "mainframe/ChildWindowFactory.h"
#include "mainframe/WindowCommandTable.h"

namespace qv {

namespace {

using Services = std::shared_ptr<const SonarDialogServices>;

std::unique_ptr<ui::ChildWindow> frameOf(const ChildWindowRequest& r, std::unique_ptr<ui::FormModel> model,
                                         const ui::FormLayout& layout) {
    // The pointer must be taken before the model is moved away. It is null for a model without
    // waiting values, and then no connection is made.
    auto* waiting = dynamic_cast<EntersWaitingValues*>(model.get());
    auto dialog = formWindow(r, std::move(model), layout);
    // A hidden dialog is not refreshed: what it still holds for the sonar goes when it is put
    // away (Done or Escape), not at some later refresh or never.
    if (waiting) QObject::connect(dialog.get(), &QDialog::finished, dialog.get(), [waiting] { waiting->enterWaiting(); });
    return dialog;
}

template <class Model>
void plug(ChildWindowFactory& factory, ChildRow row, const Services& services, ui::FormLayout (*layout)()) {
    factory.setMaker(row, [services, layout](const ChildWindowRequest& r) {
        return frameOf(r, std::make_unique<Model>(*services), layout());
    });
}

}  // namespace

void installSonarControlDialogs(ChildWindowFactory& factory, SonarDialogServices services) {
    auto shared = std::make_shared<const SonarDialogServices>(std::move(services));
    for (const AdvancedSonarSpec& spec : advancedSonarSpecs()) {
        // The spec is captured by reference, so the table behind advancedSonarSpecs() has to
        // outlive the makers.
        factory.setMaker(childRowOf(spec.kind), [shared, &spec](const ChildWindowRequest& r) {
            return frameOf(r, std::make_unique<AdvancedSonarControls>(spec, *shared), advancedSonarLayout(spec));
        });
    }
    plug<controlDialogs>(factory, ChildRow::ControlDialogs, shared, controlDialogsLayout);
    plug<ExternalDeviceControlDialog>(factory, ChildRow::ExternalDeviceControl, shared, externalDeviceLayout);
    plug<ExternalDeviceControl1Dialog>(factory, ChildRow::ExternalDeviceControl1, shared, externalDevice1Layout);
    plug<couplingConfigurationAuto>(factory, ChildRow::CouplingConfigurationAuto, shared, triggerConfigurationLayout);
}

}  // namespace qv
