#pragma once
// "External Device Controls": the responder (on/off, external or internal trigger, its rate)
// with the pressure sensor's zeroing (ExternalDeviceControlDialog), or the zeroing alone
// (ExternalDeviceControl1Dialog), by system type. The responder record and the pressure
// sensor count belong to the sonar facade, which sends each change.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "common/settings/SettingRanges.h"
#include "core/sonar/SubsystemConfig.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

// The responder rate's steps: 0.125, 0.25, 0.5, 1, 2, 3, 4, 5 (Hz).
float responderRateStepUp(float rate);
float responderRateStepDown(float rate);

// Counts one zeroing request of the pressure sensor in a slot's record and sends it.
void zeroPressureSensor(SonarAccess& sonar, int slot);

class ExternalDeviceControlDialog final : public ui::FormModel {
public:
    static constexpr int kOn = 1219, kExternal = 1285, kInternal = 1286, kRate = 258, kRateSpin = 259;
    static constexpr int kZeroPressure = 1033;
    static constexpr float kMinRate = settings::kResponderRate.lo, kMaxRate = settings::kResponderRate.hi;
    // The radio index: 0 "External Trigger", 1 "Internal Trigger".
    static constexpr int kExternalRadio = 0, kInternalRadio = 1;

    explicit ExternalDeviceControlDialog(SonarDialogServices services);

    void loadSettings() override;
    void refresh() override;

protected:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

private:
    void printControls();
    void store(const ResponderConfig& r);

    SonarDialogServices services_;
    int on_ = 0;
    int radio_ = kExternalRadio;
    int activeLoaded_ = 0;
    int radioLoaded_ = kExternalRadio;
    float rateLoaded_ = 0;
    bool dirty_ = false;
};

class ExternalDeviceControl1Dialog final : public ui::FormModel {
public:
    static constexpr int kZeroPressure = ExternalDeviceControlDialog::kZeroPressure;

    explicit ExternalDeviceControl1Dialog(SonarDialogServices services);

    void loadSettings() override { dirty_ = true; }
    void refresh() override;
    int slot() const { return slot_; }

protected:
    void onClick(int id) override;

private:
    SonarDialogServices services_;
    int slot_ = 1;
    bool dirty_ = true;
};

ui::FormLayout externalDeviceLayout();
ui::FormLayout externalDevice1Layout();

}  // namespace qv
