#include "dialogs/sonar/SonarDialogs.h"

#include <memory>

#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/ControlDialogs.h"
#include "dialogs/sonar/ExternalDeviceControls.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

ChildRow advancedSonarRow(AdvancedSonarDialog kind) {
    using A = AdvancedSonarDialog;
    switch (kind) {
        case A::SS: return ChildRow::AdvancedSSControls;
        case A::AUV: return ChildRow::AdvancedAUVControls;
        case A::Ulvain: return ChildRow::AdvancedUlvainControls;
        case A::Lumiro: return ChildRow::AdvancedLumiroControls;
        case A::Nemtor3: return ChildRow::AdvancedNemtor3Controls;
        case A::SLMPDF: return ChildRow::AdvancedSLMPDFControls;
        case A::Tesmir: return ChildRow::AdvancedTesmirControls;
        case A::VKR: return ChildRow::AdvancedVKRControls;
        case A::ZVL: return ChildRow::AdvancedZVLControls;
    }
    return ChildRow::AdvancedSSControls;
}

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

SonarDialogTraits traitsOf(const Services& services) {
    return frameTraits(services->systemType ? services->systemType() : -1).sonarDialogs;
}

}  // namespace

void installSonarDialogs(CMainFrame& frame, SonarDialogServices services) {
    auto shared = std::make_shared<const SonarDialogServices>(std::move(services));
    for (const AdvancedSonarSpec& spec : advancedSonarSpecs()) {
        const ChildRow row = advancedSonarRow(spec.kind);
        frame.windowFactory().setMaker(row, [shared, row, &spec](const ChildWindowRequest& r) {
            return frameOf(row, std::make_unique<AdvancedSonarControls>(spec, *shared), advancedSonarLayout(spec),
                           r.parent);
        });
    }
    plug<controlDialogs>(frame, ChildRow::ControlDialogs, shared, controlDialogsLayout);
    plug<ExternalDeviceControlDialog>(frame, ChildRow::ExternalDeviceControl, shared, externalDeviceLayout);
    plug<ExternalDeviceControl1Dialog>(frame, ChildRow::ExternalDeviceControl1, shared, externalDevice1Layout);
    plug<couplingConfigurationAuto>(frame, ChildRow::CouplingConfigurationAuto, shared, triggerConfigurationLayout);

    frame.commands().setHandler(cmd::kAdvancedControlsA, [&frame, shared] {
        frame.children().toggle(advancedSonarRow(traitsOf(shared).advanced));
    });
    frame.commands().setHandler(cmd::kAdvancedControlsB, [&frame, shared] {
        frame.children().toggle(advancedSonarRow(traitsOf(shared).transmitLevel));
    });
    frame.commands().setHandler(cmd::kControlDialogs, [&frame] { frame.children().toggle(ChildRow::ControlDialogs); });
    frame.commands().setHandler(cmd::kExternalDeviceControls, [&frame, shared] {
        switch (traitsOf(shared).externalDevice) {
            case ExternalDeviceDialog::Responder: frame.children().toggle(ChildRow::ExternalDeviceControl); break;
            case ExternalDeviceDialog::PressureSensor: frame.children().toggle(ChildRow::ExternalDeviceControl1); break;
            case ExternalDeviceDialog::None: break;
        }
    });
    frame.commands().setHandler(cmd::kTrigger,
                                [&frame] { frame.children().toggle(ChildRow::CouplingConfigurationAuto); });
}

}  // namespace qv
