/*
 * Runs the operator's side of a pulse calibration: keeps offset, region and convergence in metres
 * and percent, sends them to the controller as milliseconds and tenths of a percent, and writes
 * AGC, pulse and transmission settings into the sonar's slot records. The base form holds the
 * shared handlers and the refresh pass; the two concrete forms add their pulse combos, opening
 * sequence and Done steps. Typed distances go out at once, stepped ones wait in deferred_, and
 * sentOffset_ and sentRegion_ record what was sent. Calibration commands apply to the subsystem
 * selected last, so the selection must precede them.
 */
#include "dialogs/calibration/PulseCalibration.h"

#include <algorithm>
#include <cmath>

#include "common/numeric/SaturatingInt.h"
#include "dialogs/calibration/CalibrationFormat.h"
#include "display/views/DisplayState.h"
#include "core/sonarif/SonarAccess.h"
#include "platform/Clock.h"

namespace qv {

namespace {

namespace c = pulsecalctl;

// Only the text is rounded to whole metres: 12.6 shows as 13 but is still converted and sent as
// 12.6. The space flag keeps a column for the sign, so 5 prints as three blanks and the digit.
std::string printedDistance(float metres) { return printedAs("% 4.0f", metres); }
std::string printedConvergence(float percent) { return printedAs("% 5.1f", percent); }

// An empty result means "keep the value in force". NaN has to be caught before the clamp, which
// would let it through because every comparison with it is false. For the convergence box, 150
// gives 100 and 0 gives 0.1.
std::optional<float> clampedValue(std::optional<double> value, float min, float max) {
    if (!value || std::isnan(*value)) return std::nullopt;
    return static_cast<float>(std::clamp(*value, double{min}, double{max}));
}

// The up arrow (a negative change) raises by one, the down arrow lowers by one.
float stepped(float value, int delta, float min, float max) {
    // Only the sign of the change counts, so a larger delta still moves the value by one.
    if (delta < 0) value += 1;
    else if (delta > 0) value -= 1;
    // Clamping after the step makes the arrows stop at the limits: a convergence of 99.5 raised by
    // one gives 100, not 100.5.
    return std::clamp(value, min, max);
}

}  // namespace

// Settings cannot be loaded here, because loadSettings needs calibratedSlot, which is pure virtual
// until a derived constructor runs. Each derived constructor therefore declares the controls and
// loads them itself.
PulseCalibrationForm::PulseCalibrationForm(PulseCalibrationServices services)
    : services_(std::move(services)), deferred_(platform::clock()) {}

// The derived part is already gone at this point, so the send may use only members of this class.
// The controller and the sound speed source must still exist when a form is destroyed.
PulseCalibrationForm::~PulseCalibrationForm() { sendWaitingNow(); }

void PulseCalibrationForm::sendWaitingNow() {
    // The operator saw the stepped value: it reaches the sonar even though the dialog goes
    // before the quiet second ended.
    deferred_.enterNow(distancesWaiting(), [this] { sendWaiting(); });
}

void PulseCalibrationForm::declareControls() {
    addRealBox(c::kOffsetBox, settings::kCalibrationOffset.lo, kMaxOffset);
    addSpin(c::kOffsetSpin, c::kOffsetBox);
    addRealBox(c::kRegionBox, settings::kCalibrationRegion.lo, kMaxRegion);
    addSpin(c::kRegionSpin, c::kRegionBox);
    addRealBox(c::kConvergenceBox, kMinConvergence, kMaxConvergence);
    addSpin(c::kConvergenceSpin, c::kConvergenceBox);
    bindText(c::kOffsetBox, offsetText);
    bindText(c::kRegionBox, regionText);
    bindText(c::kConvergenceBox, convergenceText);
    addControl(c::kAgc, ui::ControlKind::Check, "AGC On");
    bindState(c::kAgc, agc);
    addControl(c::kResetPower, ui::ControlKind::Button, "Reset Power");
    addControl(c::kCalibratePower, ui::ControlKind::Button, "Calibrate Power");
    addControl(c::kAcceptCalibration, ui::ControlKind::Button, "Accept Calibration");
    addControl(c::kUseLastAccepted, ui::ControlKind::Button, "Use Last Accepted  ");
    addControl(c::kUseFactorySettings, ui::ControlKind::Button, "Use Factory Settings");
}

// Ties a list control to the slot whose pulses it offers; fillPulseLists and choosePulse both walk
// these entries. The choice starts empty and is filled by a later refresh, once the sonar has
// supplied the list.
void PulseCalibrationForm::addPulseCombo(int id, int slot) {
    addList(id).reportOnLeave = true;
    combos_.push_back({id, slot, {}});
}

// A null state only clears the pointer, leaving controls and slot settings alone.
void PulseCalibrationForm::setDisplayState(DisplayState* state) {
    display_ = state;
    if (!display_) return;
    loadSettings();
    // The calibration looks at the echo as the sonar records it: slant range, no speed
    // correction, two lines per ping on both sides.
    for (int index : calibratedDisplays()) {
        // A form that calibrates one display gives -1 as its second index, which is skipped here.
        if (index < 0 || index >= DisplayState::kViewChannels) continue;
        WaterfallChannelSettings& channel = display_->channels[static_cast<size_t>(index)];
        channel.slantRange = 0;
        channel.speedCorrect = 0;
        channel.rowsPerLine = {2, 2};
    }
}

// The controls stand for the slot calibrated now, so a derived form must settle its slot or
// frequency before calling this. AGC is read from the first side only; setAgc writes both sides
// alike.
void PulseCalibrationForm::loadSettings() {
    const SubsystemConfig config = services_.sonar.getSubsystemConfig(calibratedSlot());
    agc = config.AGC[0] != 0 ? 1 : 0;
    printControls();
}

void PulseCalibrationForm::printControls() {
    offsetText = printedDistance(offset_);
    regionText = printedDistance(region_);
    convergenceText = printedConvergence(convergence_);
    // The texts changed outside the boxes, so the next pushIfPending has to carry them to the
    // controls.
    pushPending_ = true;
}

// One periodic pass. The push comes last so that texts corrected by the deferred send, freshly
// filled pulse lists and a reloaded AGC state all reach the controls in the same pass.
void PulseCalibrationForm::refresh() {
    updateData(true);
    // Retried on each pass until the lists have arrived, then left alone.
    if (!pulseListsFilled_) pulseListsFilled_ = fillPulseLists();
    deferred_.enterIfDue(distancesWaiting(), [this] { sendWaiting(); });
    const SubsystemConfig config = services_.sonar.getSubsystemConfig(calibratedSlot());
    // Both sides are reduced to 0 or 1 before comparing, so a stored AGC value of 5 matches a
    // checked box and causes no reload. A difference means the slot was changed elsewhere or now
    // belongs to the other frequency.
    if (agc != (config.AGC[0] != 0 ? 1 : 0)) loadSettings();
    refreshControls();
    pushIfPending();
}

bool PulseCalibrationForm::fillPulseLists() {
    for (PulseCombo& combo : combos_) {
        const PulseListSnapshot list = services_.sonar.getPulseList(combo.slot);
        const SubsystemConfig config = services_.sonar.getSubsystemConfig(combo.slot);
        // The first list that cannot be filled ends the attempt; the caller then starts over with
        // the first combo on its next pass.
        if (!combo.choice.fill(list.get(), fixedText(config.Pulse), member(combo.id), isMultiPulseEntry)) return false;
    }
    pushPending_ = true;
    return true;
}

// The echo travels down and back, hence the factor two; the last factor turns seconds into
// milliseconds. At 1500 m/s, 75 m gives 2 * 75 / 1500 * 1000 = 100 ms.
float PulseCalibrationForm::twoWayMs(float metres) const {
    const float soundSpeed = services_.soundSpeed ? services_.soundSpeed() : 0.0f;
    return 2.0f * metres / soundSpeed * 1000.0f;
}

// An empty optional is unequal to any float, so both distances count as waiting until they have
// been sent once.
bool PulseCalibrationForm::distancesWaiting() const { return sentOffset_ != offset_ || sentRegion_ != region_; }

// Sends both distances even if only one changed. The sent values are recorded after the
// corrections, so a corrected distance does not count as waiting again. At 1500 m/s the substitute
// region of 1 m is about 1.33 ms, above the controller's limit.
void PulseCalibrationForm::sendWaiting() {
    // The controller ignores a negative offset and a region under a millisecond: the
    // smallest ones go instead, and the boxes show them.
    if (offset_ < 0) {
        offset_ = 0;
        offsetText = printedDistance(offset_);
        pushPending_ = true;
    }
    services_.calibration.setSeafloorOffset(twoWayMs(offset_));
    sentOffset_ = offset_;
    if (region_ <= 0) {
        region_ = 1;
        regionText = printedDistance(region_);
        pushPending_ = true;
    }
    services_.calibration.setRegionSize(twoWayMs(region_));
    sentRegion_ = region_;
}

// Sends at once, without the quiet second. An empty or unreadable entry resends the offset in
// force and prints it back over what was typed.
void PulseCalibrationForm::commitOffset(std::optional<double> metres) {
    if (std::optional<float> v = clampedValue(metres, settings::kCalibrationOffset.lo, kMaxOffset)) offset_ = *v;
    services_.calibration.setSeafloorOffset(twoWayMs(offset_));
    // Marking the offset as sent also settles an earlier spin step that was still waiting.
    sentOffset_ = offset_;
    offsetText = printedDistance(offset_);
}

void PulseCalibrationForm::commitRegion(std::optional<double> metres) {
    if (std::optional<float> v = clampedValue(metres, settings::kCalibrationRegion.lo, kMaxRegion)) region_ = *v;
    services_.calibration.setRegionSize(twoWayMs(region_));
    sentRegion_ = region_;
    regionText = printedDistance(region_);
}

// Nothing is sent here: the target is only stored and goes out when the operator starts
// calibratePower.
void PulseCalibrationForm::commitConvergence(std::optional<double> percent) {
    if (std::optional<float> v = clampedValue(percent, kMinConvergence, kMaxConvergence)) convergence_ = *v;
    convergenceText = printedConvergence(convergence_);
}

void PulseCalibrationForm::stepOffset(int delta) {
    offset_ = stepped(offset_, delta, 0, kMaxOffset);
    // Each click is reported to the deferred entry, so a run of clicks ends in one send of the
    // final value instead of one per step.
    deferred_.click();
    offsetText = printedDistance(offset_);
}

void PulseCalibrationForm::stepRegion(int delta) {
    region_ = stepped(region_, delta, 1, kMaxRegion);
    deferred_.click();
    regionText = printedDistance(region_);
}

// The arrows keep the target at 1 or above; smaller ones, down to 0.1, can only be typed. Like a
// typed target, a stepped one waits for calibratePower.
void PulseCalibrationForm::stepConvergence(int delta) {
    convergence_ = stepped(convergence_, delta, 1, kMaxConvergence);
    convergenceText = printedConvergence(convergence_);
}

void PulseCalibrationForm::calibratePower() {
    // Tenths of a percent, rounded to the nearest.
    services_.calibration.calibratePower(saturatingInt<int32_t>((convergence_ + 0.05f) * 10));
}

void PulseCalibrationForm::resetPower() {
    services_.calibration.calibratePower(0);
    services_.calibration.sendPowerReset();
}

// The order matters: the result is accepted first, so the accepted calibration then put in use is
// the new one.
void PulseCalibrationForm::acceptCalibration() {
    services_.calibration.acceptCalibration();
    services_.calibration.useCalibration(1);
}

void PulseCalibrationForm::useLastAccepted() { services_.calibration.useCalibration(1); }
void PulseCalibrationForm::useFactorySettings() { services_.calibration.useCalibration(0); }

// Both sides get the same value, which lets loadSettings and refresh look at the first side only.
void PulseCalibrationForm::setAgc(int checked) {
    agc = checked ? 1 : 0;
    writeSlot(calibratedSlot(), [this](SubsystemConfig& config) { config.AGC[0] = config.AGC[1] = agc; });
}

void PulseCalibrationForm::writeSlot(int slot, const std::function<void(SubsystemConfig&)>& change) {
    services_.sonar.changeSlot(slot, change);
}

void PulseCalibrationForm::choosePulse(int listId, int index) {
    for (PulseCombo& combo : combos_) {
        if (combo.id != listId) continue;
        const std::optional<PulseEntry> chosen =
            combo.choice.choose(index, fixedText(services_.sonar.getSubsystemConfig(combo.slot).Pulse));
        // Without a resulting pulse the slot stays untouched, so no change is asked of the sonar.
        if (!chosen) return;
        writeSlot(combo.slot, [&](SubsystemConfig& config) { copyPulseName(config.Pulse, *chosen); });
        return;
    }
}

void PulseCalibrationForm::onCommitBox(int id, std::optional<double> value) {
    if (id == c::kOffsetBox) commitOffset(value);
    else if (id == c::kRegionBox) commitRegion(value);
    else if (id == c::kConvergenceBox) commitConvergence(value);
}

void PulseCalibrationForm::onSpin(int id, int delta) {
    if (id == c::kOffsetSpin) stepOffset(delta);
    else if (id == c::kRegionSpin) stepRegion(delta);
    else if (id == c::kConvergenceSpin) stepConvergence(delta);
}

void PulseCalibrationForm::onClick(int id) {
    switch (id) {
        case c::kCalibratePower: calibratePower(); break;
        case c::kResetPower: resetPower(); break;
        case c::kAcceptCalibration: acceptCalibration(); break;
        case c::kUseLastAccepted: useLastAccepted(); break;
        case c::kUseFactorySettings: useFactorySettings(); break;
        // The check box is bound to agc, so its state is taken from that field and written to the
        // slot.
        case c::kAgc: setAgc(agc); break;
        default: break;
    }
}

void PulseCalibrationForm::onSelectItem(int id, int index) { choosePulse(id, index); }

// ---------------------------------------------------------------------------------------

multiPulseCalibration::multiPulseCalibration(PulseCalibrationServices services, int slot)
    : PulseCalibrationForm(std::move(services)), slot_(slot == 2 ? 2 : 1) {
    declareControls();
    addPulseCombo(c::kPulseList, slot_);
    services_.calibration.requery();
    offset_ = 0;
    region_ = 100;
    convergence_ = 100;
    // The selection must precede setCalibrationDone below, which carries no subsystem of its own.
    if (slot_ == 2) services_.calibration.selectSubsystem(kHighSubsystem);
    // Blocks the calling thread for 50 ms between the opening commands and the reading of the
    // slot.
    platform::clock().sleepMs(kOpeningWaitMs);
    loadSettings();
    services_.calibration.setCalibrationDone(0);
}

// Waiting distances go out before the calibration is declared done. Slot 1 gets its reselect flag
// whichever slot was calibrated; slot 2 only when it was the calibrated one.
void multiPulseCalibration::onDone() {
    sendWaitingNow();
    services_.calibration.setCalibrationDone(1);
    if (slot_ == 2) writeSlot(2, [](SubsystemConfig& config) { config.PulseReselect = 1; });
    writeSlot(1, [](SubsystemConfig& config) { config.PulseReselect = 1; });
}

// ---------------------------------------------------------------------------------------

PulseCalibrationMardis::PulseCalibrationMardis(PulseCalibrationServices services)
    : PulseCalibrationForm(std::move(services)) {
    declareControls();
    addControl(c::kHighRadio, ui::ControlKind::Radio, "High");
    addControl(c::kLowRadio, ui::ControlKind::Radio, "Low");
    addPulseCombo(c::kLowPulseList, 1);
    addPulseCombo(c::kHighPulseList, 2);

    // The frequency that runs multiple pulses is calibrated; without one, the low one.
    if (services_.stopPlayback) services_.stopPlayback();
    bool highCalibrated = false;
    SubsystemConfig low;
    // Both records change in one call, and the returned bits name the two slots concerned. If
    // neither frequency has a pulse mode, low is given mode 1; a low mode that is already set is
    // kept.
    services_.sonar.changeSlots([&](SonarAccess::SlotRecords& r) {
        SubsystemConfig& lowRecord = r[1];
        SubsystemConfig& highRecord = r[2];
        highCalibrated = highRecord.PulseMode == 1;
        if (highCalibrated) {
            lowRecord.SonarOn = 0;
            highRecord.SonarOn = 1;
        } else {
            if (lowRecord.PulseMode == 0 && highRecord.PulseMode == 0) lowRecord.PulseMode = 1;
            lowRecord.SonarOn = 1;
            highRecord.SonarOn = 0;
        }
        // Copied after the changes so that the stored offset and region can be read outside the
        // callback. The low record is enough, since onDone stores the same distances in both
        // slots.
        low = lowRecord;
        return SonarAccess::slotBit(1) | SonarAccess::slotBit(2);
    });
    radio_ = highCalibrated ? kHigh : kLow;
    frequency_ = highCalibrated ? kHighSubsystem : kLowSubsystem;
    // The radio values are 0 for high and 1 for low, not slot numbers, so they are mapped to 2 and
    // 1 here.
    if (services_.setActiveFrequency) services_.setActiveFrequency(radio_ == kHigh ? 2 : 1);
    services_.calibration.selectSubsystem(frequency_);
    offset_ = low.CalibrationOffset;
    region_ = low.CalibrationRegion;
    convergence_ = 100;
    showRadio();
    platform::clock().sleepMs(kOpeningWaitMs);
    loadSettings();

    // A calibration left unfinished on either frequency ends here.
    services_.calibration.selectSubsystem(kLowSubsystem);
    services_.calibration.setCalibrationDone(0);
    services_.calibration.selectSubsystem(kHighSubsystem);
    services_.calibration.setCalibrationDone(0);
    // The loop through both subsystems left the high one selected; without this, commands for a
    // low calibration would go to the wrong frequency.
    services_.calibration.selectSubsystem(frequency_);
}

void PulseCalibrationMardis::showRadio() {
    member(c::kHighRadio).value = radio_ == kHigh ? 1 : 0;
    member(c::kLowRadio).value = radio_ == kLow ? 1 : 0;
}

// Expects 1 or 2. With 2, slot 2 gets SonarOn and PulseMode 1 while slot 1 gets 0 for both; the
// two pulse limits are the same for either choice.
void PulseCalibrationMardis::switchFrequency(int on) {
    // Transmission and playback exclude each other.
    if (services_.stopPlayback) services_.stopPlayback();
    services_.sonar.changeSlots([on](SonarAccess::SlotRecords& r) {
        r[1].SonarOn = r[1].PulseMode = on == 1 ? 1 : 0;
        r[1].MultiPulseLimit = 3;
        r[2].SonarOn = r[2].PulseMode = on == 2 ? 1 : 0;
        r[2].MultiPulseLimit = 1;
        return SonarAccess::slotBit(1) | SonarAccess::slotBit(2);
    });
    if (services_.setActiveFrequency) services_.setActiveFrequency(on);
}

// Choosing the frequency that is already active neither stops playback nor rewrites the slots, but
// still selects its subsystem again. Setting frequency_ moves calibratedSlot, so the next refresh
// compares AGC with the other slot.
void PulseCalibrationMardis::chooseHigh() {
    if (radio_ == kLow) {
        switchFrequency(2);
        radio_ = kHigh;
    }
    showRadio();
    frequency_ = kHighSubsystem;
    services_.calibration.selectSubsystem(kHighSubsystem);
}

void PulseCalibrationMardis::chooseLow() {
    if (radio_ == kHigh) {
        switchFrequency(1);
        radio_ = kLow;
    }
    showRadio();
    frequency_ = kLowSubsystem;
    services_.calibration.selectSubsystem(kLowSubsystem);
}

void PulseCalibrationMardis::onClick(int id) {
    if (id == c::kHighRadio) chooseHigh();
    else if (id == c::kLowRadio) chooseLow();
    else PulseCalibrationForm::onClick(id);
}

// The base version fills combos one by one and would leave the first filled if the second list
// were absent, so both are checked beforehand.
bool PulseCalibrationMardis::fillPulseLists() {
    // Both lists or neither: the combos are filled together.
    for (const PulseCombo& combo : combos_) {
        if (!services_.sonar.getPulseList(combo.slot)) return false;
    }
    return PulseCalibrationForm::fillPulseLists();
}

// Only the pulse of the frequency that pings can be chosen; the other combo stays visible but
// disabled.
void PulseCalibrationMardis::refreshControls() {
    ui::FormControl& high = member(c::kHighPulseList);
    ui::FormControl& low = member(c::kLowPulseList);
    high.enabled = radio_ == kHigh;
    low.enabled = radio_ == kLow;
}

// The send comes first because it may raise a negative offset to 0 or an empty region to 1, and
// the slots should keep the corrected distances. Both frequencies are switched off before either
// is reported done, and each report needs its own selection.
void PulseCalibrationMardis::onDone() {
    sendWaitingNow();
    for (int slot : {1, 2}) {
        writeSlot(slot, [this](SubsystemConfig& config) {
            config.CalibrationOffset = offset_;
            config.CalibrationRegion = region_;
            config.PulseReselect = 1;
            config.SonarOn = 0;
        });
    }
    services_.calibration.selectSubsystem(kLowSubsystem);
    services_.calibration.setCalibrationDone(1);
    services_.calibration.selectSubsystem(kHighSubsystem);
    services_.calibration.setCalibrationDone(1);
}

// The flag must match the form shown: the two forms declare different pulse lists, and only the
// Mardis form has the radios. Cells with id 0 are plain captions.
ui::FormLayout pulseCalibrationLayout(bool mardis) {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    if (mardis)
        layout.groups.push_back({.title = "Frequency", .rows = {{Cell{c::kHighRadio, {}}, Cell{c::kLowRadio, {}}}}});
    layout.groups.push_back({.rows = {{Cell{0, "Seafloor Offset (M):"}, Cell{c::kOffsetBox, {}}, Cell{c::kOffsetSpin, {}}},
                                      {Cell{0, "Region Size (M):"}, Cell{c::kRegionBox, {}}, Cell{c::kRegionSpin, {}}}},
                             .grid = true});
    layout.groups.push_back({.rows = {{Cell{c::kAgc, {}}}, {Cell{c::kResetPower, {}}, Cell{c::kCalibratePower, {}}}}});
    layout.groups.push_back(
        {.rows = {{Cell{0, "Convergence (%):"}, Cell{c::kConvergenceBox, {}}, Cell{c::kConvergenceSpin, {}}}}, .grid = true});
    layout.groups.push_back({.rows = {{Cell{c::kAcceptCalibration, {}}},
                                      {Cell{c::kUseLastAccepted, {}}},
                                      {Cell{c::kUseFactorySettings, {}}}}});
    if (mardis) {
        layout.groups.push_back({.rows = {{Cell{0, "Pulse:"}, Cell{c::kHighPulseList, {}, true}},
                                          {Cell{0, "Pulse:"}, Cell{c::kLowPulseList, {}, true}}},
                                 .grid = true});
    } else {
        layout.groups.push_back({.rows = {{Cell{0, "Pulse:"}, Cell{c::kPulseList, {}, true}}}, .grid = true});
    }
    return layout;
}

}  // namespace qv
