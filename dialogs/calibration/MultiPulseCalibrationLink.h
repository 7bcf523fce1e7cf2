/*
 * Adapts the multi-pulse calibration controller to the interface through which the pulse
 * calibration forms give their commands. Each call goes straight through with its argument
 * unchanged, so distances must already be two-way milliseconds and the convergence tenths of a
 * percent when they arrive here.
 */
#pragma once
// The pulse calibration dialogs' link to the program's multi-pulse calibration controller.

#include "core/sonar/MultiPulseController.h"
#include "dialogs/calibration/PulseCalibration.h"

namespace qv {

class MultiPulseCalibrationLink final : public PulseCalibrationLink {
public:
    explicit MultiPulseCalibrationLink(MultiPulseController& controller) : controller_(controller) {}

    void requery() override { controller_.requery(); }
    void selectSubsystem(int32_t subsystem) override { controller_.selectSubsystem(subsystem); }
    void setSeafloorOffset(float ms) override { controller_.setSeafloorOffset(ms); }
    void setRegionSize(float ms) override { controller_.setRegionSize(ms); }
    void acceptCalibration() override { controller_.acceptCalibration(); }
    void useCalibration(int32_t use) override { controller_.useCalibration(use); }
    void calibratePower(int32_t tenthsPercent) override { controller_.calibratePower(tenthsPercent); }
    void sendPowerReset() override { controller_.sendPowerReset(); }
    void setCalibrationDone(int32_t done) override { controller_.setCalibrationDone(done); }

private:
    // Held by reference and not owned: the controller must outlive this link.
    MultiPulseController& controller_;
};

}  // namespace qv
