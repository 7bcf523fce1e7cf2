#include "dialogs/sonar/SonarDialogInstall.h"

#include <QPointer>
#include <memory>

#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarConfigSelection.h"
#include "dialogs/sonar/SonarHeaveInversion.h"
#include "dialogs/sonar/SonarOnePPS.h"
#include "dialogs/sonar/SonarOptionsOfProgram.h"
#include "dialogs/sonar/SonarSerialConfigurationDialog.h"
#include "dialogs/sonar/VerificationConfigSwapDlg.h"
#include "mainframe/CMainFrame.h"
#include "platform/ModalLoops.h"
#include "ui/ModalRunner.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

// The selection's "Done" also confirms the installed array to the frame.
class SelectionWindow final : public ui::ModelessConfigDialog {
public:
    using ModelessConfigDialog::ModelessConfigDialog;
    void accept() override {
        static_cast<SonarConfigSelection&>(model()).done();
        ModelessConfigDialog::accept();
    }
};

struct Shared {
    std::shared_ptr<SonarOptionAccess> sonar;
    std::function<SystemType()> systemType;
    ui::ModalRunner* modalRunner;

    const SonarOptionTraits& traits() const { return frameTraits(systemType ? systemType() : kNoSystemType).sonarOptions; }
};

ui::ModelessConfigDialog::Frame frameOf(ChildRow row, std::string_view caption = {}) {
    const ChildRowSpec& spec = childRowSpec(row);
    return {caption.empty() ? spec.caption : caption, spec.className};
}

void install(CMainFrame& frame, const std::shared_ptr<const Shared>& shared) {
    ChildWindowFactory& factory = frame.windowFactory();
    factory.setMaker(ChildRow::SonarConfigSelection, [&frame, shared](const ChildWindowRequest& r) {
        const SonarOptionTraits traits = shared->traits();
        SonarConfigSelection::Owner owner;
        owner.done = [&frame](bool switchPending) { frame.hydrophoneSelectionDone(switchPending); };
        owner.unsettle = [&frame] { frame.setHydrophoneSelectionSettled(false); };
        auto confirm = [shared, traits, parent = QPointer<QWidget>(r.parent)] {
            VerificationConfigSwapDlg dialog(arraySwitchTexts(traits), parent);
            // An exit asked for while the confirmation is open waits until this handler has
            // returned; what was answered after it asked counts as kept.
            platform::ModalLoops::Scope guard;
            const int result = shared->modalRunner->run(dialog);
            return result == QDialog::Accepted && !guard.ended();
        };
        auto model = std::make_unique<SonarConfigSelection>(*shared->sonar, traits, frame.state().externalKavrin,
                                                            std::move(owner), std::move(confirm));
        return std::make_unique<SelectionWindow>(std::move(model), sonarConfigSelectionLayout(),
                                                 frameOf(r.row, SonarConfigSelection::caption(traits)), r.parent);
    });
    factory.setMaker(ChildRow::SonarHeaveInversion, [shared](const ChildWindowRequest& r) {
        return std::make_unique<ui::ModelessConfigDialog>(std::make_unique<SonarHeaveInversion>(*shared->sonar),
                                                          sonarHeaveInversionLayout(), frameOf(r.row), r.parent);
    });
    factory.setMaker(ChildRow::SonarOnePPS, [&frame, shared](const ChildWindowRequest& r) {
        const bool twoChoices = shared->traits().twoChoiceOnePps || frame.state().onePPSWendrik;
        return std::make_unique<ui::ModelessConfigDialog>(std::make_unique<SonarOnePPS>(*shared->sonar, twoChoices),
                                                          sonarOnePpsLayout(), frameOf(r.row), r.parent);
    });
    factory.setMaker(ChildRow::SonarSerialConfiguration, [shared](const ChildWindowRequest& r) {
        return std::make_unique<ui::ModelessConfigDialog>(
            std::make_unique<SonarSerialConfigurationDialog>(*shared->sonar), sonarSerialConfigurationLayout(),
            frameOf(r.row), r.parent);
    });
}

}  // namespace

void installSonarDialogs(CMainFrame& frame, SonarDialogWiring wiring) {
    // The access is the caller's; the makers only borrow it.
    std::shared_ptr<SonarOptionAccess> sonar(&wiring.sonar, [](SonarOptionAccess*) {});
    install(frame, std::make_shared<const Shared>(Shared{sonar, std::move(wiring.systemType), &wiring.modalRunner}));
}

void installSonarDialogs(CMainFrame& frame, SonarIF& sonar, NetworkManager& network, const SystemInfoStore& systemInfo,
                         std::function<SystemType()> systemType, ui::ModalRunner& modalRunner) {
    auto access = std::make_shared<SonarOptionsOfProgram>(sonar, network, systemInfo);
    install(frame, std::make_shared<const Shared>(Shared{access, std::move(systemType), &modalRunner}));
}

}  // namespace qv
