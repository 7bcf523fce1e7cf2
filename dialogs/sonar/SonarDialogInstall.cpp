/*
 * Registers the makers of four sonar configuration dialogs with the window factory. Nothing is
 * built here: the factory keeps lambdas that create a dialog's model when its window is asked for,
 * so frame flags read inside them have their value at that moment. The lambdas hold references to
 * the objects named in the wiring, not to the wiring struct itself, which may go once the call
 * returns. The array selection alone also gets callbacks: two report to the frame and one asks the
 * operator to confirm.
 */
#include "dialogs/sonar/SonarDialogInstall.h"

#include <QPointer>
#include <memory>

#include "common/settings/IniStore.h"
#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarConfigSelection.h"
#include "dialogs/sonar/SonarHeaveInversion.h"
#include "dialogs/sonar/SonarOnePPS.h"
#include "dialogs/sonar/SonarSerialConfigurationDialog.h"
#include "dialogs/sonar/VerificationConfigSwapDlg.h"
#include "mainframe/ChildWindowFactory.h"
#include "mainframe/HydrophoneSelectionOwner.h"
#include "mainframe/MainFrameState.h"
#include "platform/ModalLoops.h"
#include "ui/ModalRunner.h"

namespace qv {
void installSonarDialogs(ChildWindowFactory& factory, const SonarDialogWiring& wiring) {
    SonarOptionAccess& sonar = wiring.sonar;
    ui::ModalRunner& modalRunner = wiring.modalRunner;
    HydrophoneSelectionOwner& selectionOwner = wiring.selectionOwner;
    const MainFrameState& frameState = wiring.frameState;
    const SonarOptionTraits& traits = frameTraits(wiring.systemType).sonarOptions;
    factory.plugForm(
        ChildRow::SonarConfigSelection,
        [&sonar, &modalRunner, &selectionOwner, &frameState, &traits](const ChildWindowRequest& r) {
            SonarConfigSelection::Owner owner;
            owner.done = [&selectionOwner](bool switchPending) { selectionOwner.hydrophoneSelectionDone(switchPending); };
            owner.unsettle = [&selectionOwner] { selectionOwner.setHydrophoneSelectionSettled(false); };
            // The parent is held as a QPointer because the confirmation runs long after the maker:
            // should that widget be gone by then, the dialog gets a null parent instead of a
            // dangling one.
            auto confirm = [&modalRunner, &traits, parent = QPointer<QWidget>(r.parent)] {
                VerificationConfigSwapDlg dialog(arraySwitchTexts(traits), parent);
                // The handler's settings pass ends while the operator reads: what it wrote is on
                // disk, and no write of any thread waits in memory for the answer.
                settings::IniStore::PassBreak waitingOnTheOperator;
                // An exit asked for while the confirmation is open waits until this handler has
                // returned; what was answered after it asked counts as kept.
                platform::ModalLoops::Scope guard;
                const int result = modalRunner.run(dialog);
                // Accepting is not enough: if the guarded loop was ended meanwhile, an accepted
                // dialog still yields false and the installed array is kept.
                return result == QDialog::Accepted && !guard.ended();
            };
            return std::make_unique<SonarConfigSelection>(sonar, traits, frameState.externalKavrin, std::move(owner),
                                                          std::move(confirm));
        },
        sonarConfigSelectionLayout, {.caption = SonarConfigSelection::caption(traits)});
    factory.plugForm(
        ChildRow::SonarHeaveInversion,
        [&sonar](const ChildWindowRequest&) { return std::make_unique<SonarHeaveInversion>(sonar); },
        sonarHeaveInversionLayout);
    factory.plugForm(
        ChildRow::SonarOnePPS,
        [&sonar, &frameState, &traits](const ChildWindowRequest&) {
            // Either source is enough for two choices: a model without the trait still gets them
            // when the flag is set. The result is fixed for the life of this dialog's model.
            return std::make_unique<SonarOnePPS>(sonar, traits.twoChoiceOnePps || frameState.onePPSWendrik);
        },
        sonarOnePpsLayout);
    factory.plugForm(
        ChildRow::SonarSerialConfiguration,
        [&sonar](const ChildWindowRequest&) { return std::make_unique<SonarSerialConfigurationDialog>(sonar); },
        sonarSerialConfigurationLayout);
}

}  // namespace qv
