#include "dialogs/calibration/CalibrationDialogs.h"

#include <memory>

#include "core/app/FrameTraits.h"
#include "dialogs/calibration/MultiPulseCalibrationLink.h"
#include "dialogs/calibration/PulseCalibration.h"
#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/calibration/SB_RC_Config.h"
#include "mainframe/CMainFrame.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

namespace {

struct Shared {
    explicit Shared(CalibrationDialogWiring w) : wiring(std::move(w)), link(wiring.multiPulse) {}
    const FrameTraits& traits() const { return frameTraits(wiring.systemType ? wiring.systemType() : kNoSystemType); }
    PulseCalibrationServices services() {
        return {wiring.sonar, link, wiring.soundSpeed, wiring.stopPlayback, wiring.setActiveFrequency};
    }

    CalibrationDialogWiring wiring;
    MultiPulseCalibrationLink link;
};

std::unique_ptr<ui::ChildWindow> framed(std::unique_ptr<ui::FormModel> model, const ui::FormLayout& layout,
                                        ChildRow row, QWidget* parent) {
    const ChildRowSpec& spec = childRowSpec(row);
    return std::make_unique<ui::ModelessConfigDialog>(std::move(model), layout,
                                                      ui::ModelessConfigDialog::Frame{spec.caption, spec.className},
                                                      parent);
}

}  // namespace

void installCalibrationDialogs(CMainFrame& frame, CalibrationDialogWiring wiring) {
    auto shared = std::make_shared<Shared>(std::move(wiring));
    ChildWindowFactory& factory = frame.windowFactory();
    factory.setMaker(ChildRow::SBMPConfig, [shared](const ChildWindowRequest& r) {
        return framed(std::make_unique<SB_MP_Config>(shared->wiring.multiping, shared->wiring.sonar), sbMultipingLayout(),
                      ChildRow::SBMPConfig, r.parent);
    });
    factory.setMaker(ChildRow::SBRCConfig, [shared](const ChildWindowRequest& r) {
        auto model = std::make_unique<SB_RC_Config>(
            ReflectionDialogServices{shared->wiring.sonar, shared->wiring.displaySettings, shared->wiring.applyPulseCalibration},
            shared->traits().dualPulse);
        return framed(std::move(model), reflectionLayout(), ChildRow::SBRCConfig, r.parent);
    });
    factory.setMaker(ChildRow::MultiPulseCalibration, [shared](const ChildWindowRequest& r) {
        // The model whose opening switches the low frequency off calibrates the high one.
        const int slot = shared->traits().windows.calibrationSlots == CalibrationSlots::LowOffHighOn ? 2 : 1;
        auto model = std::make_unique<multiPulseCalibration>(shared->services(), slot);
        model->setDisplayState(shared->wiring.displayState ? shared->wiring.displayState() : nullptr);
        return framed(std::move(model), pulseCalibrationLayout(false), ChildRow::MultiPulseCalibration, r.parent);
    });
    factory.setMaker(ChildRow::PulseCalibrationMardis, [shared](const ChildWindowRequest& r) {
        auto model = std::make_unique<PulseCalibrationMardis>(shared->services());
        model->setDisplayState(shared->wiring.displayState ? shared->wiring.displayState() : nullptr);
        return framed(std::move(model), pulseCalibrationLayout(true), ChildRow::PulseCalibrationMardis, r.parent);
    });

}

}  // namespace qv
