/*
 * Registers four calibration dialogs with the child window factory, each as a function that makes
 * its model and one that gives its layout. The makers share one object with the wiring and a
 * single multi-pulse link, and build a new model from it at each call. Nothing is opened here.
 */
#include "dialogs/calibration/CalibrationDialogs.h"

#include <memory>

#include "core/app/FrameTraits.h"
#include "dialogs/calibration/MultiPulseCalibrationLink.h"
#include "dialogs/calibration/PulseCalibration.h"
#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/calibration/SB_RC_Config.h"
#include "mainframe/ChildWindowFactory.h"

namespace qv {

namespace {

struct Shared {
    // link is built from the wiring member, as the parameter has been moved from by then. wiring
    // must therefore stay declared before link.
    explicit Shared(CalibrationDialogWiring w) : wiring(std::move(w)), link(wiring.multiPulse) {}
    const FrameTraits& traits() const { return frameTraits(wiring.systemType); }
    PulseCalibrationServices services() {
        return {wiring.sonar, link, wiring.soundSpeed, wiring.stopPlayback, wiring.setActiveFrequency};
    }

    CalibrationDialogWiring wiring;
    MultiPulseCalibrationLink link;
};

}  // namespace

void installCalibrationDialogs(ChildWindowFactory& factory, CalibrationDialogWiring wiring) {
    // Each maker keeps its own shared pointer, so the wiring and the link outlive this function
    // for as long as one of the makers exists.
    auto shared = std::make_shared<Shared>(std::move(wiring));
    factory.plugForm(
        ChildRow::SBMPConfig,
        [shared](const ChildWindowRequest&) {
            return std::make_unique<SB_MP_Config>(shared->wiring.multiping, shared->wiring.sonar);
        },
        sbMultipingLayout);
    factory.plugForm(
        ChildRow::SBRCConfig,
        [shared](const ChildWindowRequest&) {
            return std::make_unique<SB_RC_Config>(ReflectionDialogServices{shared->wiring.sonar, shared->wiring.displaySettings,
                                                                           shared->wiring.applyPulseCalibration},
                                                  shared->traits().dualPulse);
        },
        reflectionLayout);
    factory.plugForm(
        ChildRow::MultiPulseCalibration,
        [shared](const ChildWindowRequest&) {
            // The model whose opening switches the low frequency off calibrates the high one.
            const int slot = shared->traits().windows.calibrationSlots == CalibrationSlots::LowOffHighOn ? 2 : 1;
            // LowOffHighOn gives slot 2; any other setting gives slot 1.
            auto model = std::make_unique<multiPulseCalibration>(shared->services(), slot);
            // The display state is asked for each time a dialog is made, not at installation.
            // Without a provider the model is given null.
            model->setDisplayState(shared->wiring.displayState ? shared->wiring.displayState() : nullptr);
            return model;
        },
        [] { return pulseCalibrationLayout(false); });
    // Differs from the row above in its model class, which is given no slot, and in the flag
    // passed to the shared layout function.
    factory.plugForm(
        ChildRow::PulseCalibrationMardis,
        [shared](const ChildWindowRequest&) {
            auto model = std::make_unique<PulseCalibrationMardis>(shared->services());
            model->setDisplayState(shared->wiring.displayState ? shared->wiring.displayState() : nullptr);
            return model;
        },
        [] { return pulseCalibrationLayout(true); });
}

}  // namespace qv
