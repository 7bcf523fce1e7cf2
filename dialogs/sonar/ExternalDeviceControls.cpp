/*
 * Edits the responder record held by the sonar facade and counts zeroing requests in a slot's
 * record. Each handler that changes the responder reads the record afresh, alters one field and
 * stores the whole, so a change made elsewhere to another field is not overwritten from an old
 * copy. The "loaded" members are kept for comparison: when the record no longer matches them,
 * refresh reloads the controls. The second dialog has just the zeroing button and takes its slot
 * from the frame's traits.
 */
#include "dialogs/sonar/ExternalDeviceControls.h"

#include <algorithm>
#include <cstdio>

#include "core/app/FrameTraits.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

std::string printRate(const char* format, float rate) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<double>(rate));
    return text;
}

}  // namespace

float responderRateStepUp(float rate) {
    using D = ExternalDeviceControlDialog;
    // Doubles up to 0.5, then goes by whole steps: 0.25 gives 0.5, 0.5 gives 1, 3 gives 4. A typed
    // 0.7 would double past 1, so it is brought to 1 first.
    if (rate <= 0.5f) return std::min(rate * 2, D::kMaxRate);
    if (rate < 1.0f) return 1.0f;
    return std::min(rate + 1, D::kMaxRate);
}

float responderRateStepDown(float rate) {
    using D = ExternalDeviceControlDialog;
    // Halving begins at 2, so 3 gives 2, then 1, then 0.5. A rate between steps stays between
    // them: 2.5 gives 1.5, then 0.75. The subtraction below needs no floor, as its result stays
    // above 1.
    if (rate <= 2.0f) return std::max(rate / 2, D::kMinRate);
    return rate - 1;
}

void zeroPressureSensor(SonarAccess& sonar, int slot) {
    // A count rather than a flag: a second press changes the record again, with nothing to reset
    // in between.
    sonar.changeSlot(slot, [](SubsystemConfig& c) { ++c.AuxChannelCommand; });
}

ExternalDeviceControlDialog::ExternalDeviceControlDialog(SonarDialogServices services)
    : services_(std::move(services)) {
    addControl(kOn, ui::ControlKind::Check, "On");
    addControl(kExternal, ui::ControlKind::Radio, "External Trigger");
    addControl(kInternal, ui::ControlKind::Radio, "Internal Trigger");
    addRealBox(kRate, kMinRate, kMaxRate);
    addSpin(kRateSpin, kRate);
    addControl(kZeroPressure, ui::ControlKind::Button, "Zero Pressure Sensor");
    withoutToolTips();
    // Writes the rate box's text, so it has to come after the controls are added.
    loadSettings();
}

void ExternalDeviceControlDialog::store(const ResponderConfig& r) {
    services_.sonar.setResponderConfig(r);
}

void ExternalDeviceControlDialog::loadSettings() {
    ResponderConfig r = services_.sonar.getResponderConfig();
    on_ = r.Active != 0 ? 1 : 0;
    radio_ = r.TriggerMode == 0 ? kInternalRadio : kExternalRadio;
    if (r.TriggerMode != 0 && r.TriggerMode != 1) {
        // An unknown mode is taken as external, and the sonar is told so.
        r.TriggerMode = 1;
        // Storing the corrected mode also ends the reloading: refresh loads again as long as it
        // reads a mode outside 0 to 1.
        store(r);
    }
    // Kept as read, not reduced to 0 or 1 like on_, because refresh compares it with the raw
    // field. An Active of 2 remembered as 1 would cause a reload on every refresh.
    activeLoaded_ = r.Active;
    radioLoaded_ = radio_;
    rateLoaded_ = r.TriggerRate;
    member(kRate).text = printRate("%.3f", r.TriggerRate);
    dirty_ = true;
}

void ExternalDeviceControlDialog::refresh() {
    updateData(true);
    const ResponderConfig r = services_.sonar.getResponderConfig();
    const int radioOfMode = r.TriggerMode == 0 ? kInternalRadio : kExternalRadio;
    // The handlers leave the loaded copies alone, so the dialog's own changes are noticed here
    // too. After a click on the internal trigger, this reload is what updates radioLoaded_ and so
    // enables the rate box below.
    if (radioLoaded_ != radioOfMode || r.TriggerMode < 0 || r.TriggerMode > 1 || rateLoaded_ != r.TriggerRate ||
        activeLoaded_ != r.Active)
        loadSettings();
    if (dirty_) {
        // The responder's own rate matters only while it triggers itself.
        enable({kRate, kRateSpin}, radioLoaded_ == kInternalRadio);
        printControls();
        dirty_ = false;
    }
}

void ExternalDeviceControlDialog::printControls() {
    member(kOn).value = on_;
    member(kExternal).value = radio_ == kExternalRadio ? 1 : 0;
    member(kInternal).value = radio_ == kInternalRadio ? 1 : 0;
    updateData(false);
}

void ExternalDeviceControlDialog::onCommitBox(int id, std::optional<double> value) {
    if (id != kRate) return;
    ResponderConfig r = services_.sonar.getResponderConfig();
    if (value) {
        // Clamped as a double before narrowing, so a huge typed number never reaches the
        // conversion to float.
        const float rate = static_cast<float>(std::clamp(*value, double{kMinRate}, double{kMaxRate}));
        if (rate != r.TriggerRate) {
            r.TriggerRate = rate;
            store(r);
        }
    }
    // Runs for a missing or unchanged value too, which puts the stored rate back in the box.
    member(kRate).text = printRate("%.2f", r.TriggerRate);
}

void ExternalDeviceControlDialog::onSpin(int id, int delta) {
    if (id != kRateSpin || delta == 0) return;
    ResponderConfig r = services_.sonar.getResponderConfig();
    // The up arrow reports a negative change.
    r.TriggerRate = delta < 0 ? responderRateStepUp(r.TriggerRate) : responderRateStepDown(r.TriggerRate);
    store(r);
    member(kRate).text = printRate("%.3f", r.TriggerRate);
}

void ExternalDeviceControlDialog::onClick(int id) {
    if (id == kZeroPressure) {
        zeroPressureSensor(services_.sonar, 1);
        // Leaves before the responder record is read, so zeroing does not store it again.
        return;
    }
    ResponderConfig r = services_.sonar.getResponderConfig();
    if (id == kOn) {
        on_ = member(kOn).value != 0 ? 1 : 0;
        r.Active = on_;
    } else if (id == kExternal || id == kInternal) {
        radio_ = id == kExternal ? kExternalRadio : kInternalRadio;
        r.TriggerMode = id == kExternal ? 1 : 0;
    } else {
        return;
    }
    store(r);
}

ExternalDeviceControl1Dialog::ExternalDeviceControl1Dialog(SonarDialogServices services)
    : services_(std::move(services)) {
    addControl(kZeroPressure, ui::ControlKind::Button, "Zero Pressure Sensor");
    withoutToolTips();
    // Fixed for the dialog's life; the slot follows from the system type alone.
    slot_ = frameTraits(services_.systemType).sonarDialogs.pressureSensorSlot;
}

void ExternalDeviceControl1Dialog::refresh() {
    updateData(true);
    if (dirty_) {
        updateData(false);
        dirty_ = false;
    }
}

void ExternalDeviceControl1Dialog::onClick(int id) {
    if (id == kZeroPressure) zeroPressureSensor(services_.sonar, slot_);
}

ui::FormLayout externalDeviceLayout() {
    using D = ExternalDeviceControlDialog;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.title = "Responder",
                             .rows = {{{D::kOn}}, {{D::kExternal}}, {{D::kInternal}},
                                      {{0, "Rate:"}, {D::kRate}, {D::kRateSpin}}}});
    layout.groups.push_back({.title = "Pressure Sensor", .rows = {{{D::kZeroPressure}}}});
    return layout;
}

ui::FormLayout externalDevice1Layout() {
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.title = "Pressure Sensor", .rows = {{{ExternalDeviceControl1Dialog::kZeroPressure}}}});
    return layout;
}

}  // namespace qv
