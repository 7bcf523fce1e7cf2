/*
 * Runs the dialog for one fixed sonar slot: pulse count, transmit level, AGC and gain, with a
 * readout of the gain the sonar reports. Controls are loaded from the slot record, and operator
 * input changes that record through SonarAccess. A spun level waits in current_ until refresh or
 * enterWaiting stores it, while the other inputs are stored at once. refresh has to be called
 * repeatedly, since it also polls for the reported gain, reloads when the record differs from the
 * loaded values, and prints when dirty_ is set.
 */
#include "dialogs/sonar/ControlDialogs.h"

#include <algorithm>
#include <cstdio>

#include "common/messages/MessageTypes.h"
#include "common/text/OperatorNumber.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "core/sonarif/SonarAccess.h"
#include "dialogs/sonar/AdvancedSonarControls.h"
#include "platform/Clock.h"

namespace qv {

namespace {
// The index is the stored MultiPulseLimit itself, with 0 for AUTO, so the order must not change.
constexpr const char* kPulseItems[] = {" AUTO", "     1", "     2", "     3", "     4"};
}  // namespace

// Turns thousandths into a number with three decimals, padded to seven characters: 12345 gives "
// 12.345".
std::string printReportedGain(int32_t thousandths) {
    char text[32];
    std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(thousandths) / 1000.0);
    return text;
}

controlDialogs::controlDialogs(SonarDialogServices services)
    : services_(std::move(services)), deferred_(platform::clock()) {
    addList(kMaxPulses).reportOnLeave = true;
    addRealBox(kLevel, kMinLevel, kMaxLevel);
    addSpin(kLevelSpin, kLevel);
    addControl(kAgc, ui::ControlKind::Check, "AGC On");
    addControl(kGainReadout, ui::ControlKind::Text);
    addRealBox(kGain, kMinGain, kMaxGain);
    addSpin(kGainSpin, kGain);
    withoutToolTips();
    current_ = services_.sonar.getSubsystemConfig(kSlot).PulsePower[0];
    loadSettings();
    // refresh rewrites the readout only when the reported gain changes, so the first text has to
    // be set here.
    member(kGainReadout).text = printReportedGain(reportedShown_);
}

controlDialogs::~controlDialogs() { enterWaiting(); }

void controlDialogs::enterWaiting() {
    SubsystemConfig c = services_.sonar.getSubsystemConfig(kSlot);
    deferred_.enterNow(levelWaiting(c), [&] { storeLevel(c); });
}

// Makes loaded_ and current_ equal, so no spun level counts as waiting afterwards.
void controlDialogs::loadSettings() {
    const SubsystemConfig c = services_.sonar.getSubsystemConfig(kSlot);
    gainLoaded_ = gain_ = c.ADCGain[0];
    agc_ = c.AGC[0];
    loaded_ = current_ = c.PulsePower[0];
    dirty_ = true;
}

// The comparison with loaded_ tells a spun level from a record changed elsewhere: with both
// members at 50 and the record at 70, nothing waits and refresh loads the 70.
bool controlDialogs::levelWaiting(const SubsystemConfig& c) const {
    return current_ != c.PulsePower[0] && current_ != loaded_;
}

// Also updates the caller's copy, so refresh finds loaded_ out of date in the same pass and
// reloads. Both elements are written because only element 0 is compared.
void controlDialogs::storeLevel(SubsystemConfig& c) {
    const float level = current_;
    c.PulsePower[0] = c.PulsePower[1] = level;
    services_.sonar.changeSlot(kSlot, [level](SubsystemConfig& r) { r.PulsePower[0] = r.PulsePower[1] = level; });
}

void controlDialogs::refresh() {
    // 1. Ask for the gain the sonar uses, every 2 s while shown.
    const uint32_t now = platform::clock().tickCount32();
    // Unsigned subtraction keeps the interval right when the tick counter wraps: from 0xFFFFFF00
    // to 0x00000800 gives 2304 ms.
    if (static_cast<uint32_t>(now - lastQuery_) > kGainQueryMs) {
        lastQuery_ = now;
        services_.commands.post(AdcGainMessage, CommandGet, kGainSubsystem, 0, {});
    }
    // 2. The pulse count combo, refilled when the stored count moved.
    SubsystemConfig c = services_.sonar.getSubsystemConfig(kSlot);
    if (!comboFilled_ || maxPulsesShown_ != c.MultiPulseLimit) {
        ui::FormControl& combo = member(kMaxPulses);
        combo.items.assign(std::begin(kPulseItems), std::end(kPulseItems));
        if (c.MultiPulseLimit < 0 || c.MultiPulseLimit > 4) {
            // The local copy is corrected too, so a stored 7 selects AUTO and maxPulsesShown_
            // becomes 0, matching the record on the next pass.
            c.MultiPulseLimit = 0;
            services_.sonar.changeSlot(kSlot, [](SubsystemConfig& r) {
                // c is only a copy, so the record itself is tested again before it is changed;
                // false reports that it was left alone.
                if (r.MultiPulseLimit >= 0 && r.MultiPulseLimit <= 4) return false;
                r.MultiPulseLimit = 0;
                return true;
            });
        }
        combo.value = c.MultiPulseLimit;
        maxPulsesShown_ = c.MultiPulseLimit;
        comboFilled_ = true;
        dirty_ = true;
    }
    // 3. A stepped level goes once the operator stopped clicking.
    deferred_.enterIfDue(levelWaiting(c), [&] { storeLevel(c); });
    // 4.-5. A record changed elsewhere: load again.
    const int32_t reported = services_.sonar.getReportedAdcGain(kSlot, 0);
    // Typed and spun values land here as well, because the handlers leave loaded_ and gainLoaded_
    // old.
    if (agc_ != c.AGC[0] || loaded_ != c.PulsePower[0] || gainLoaded_ != c.ADCGain[0]) loadSettings();
    // 6. The sonar's gain.
    if (reported != reportedShown_) {
        reportedShown_ = reported;
        member(kGainReadout).text = printReportedGain(reported);
        dirty_ = true;
    }
    if (dirty_) {
        printControls();
        dirty_ = false;
    }
}

// Overwrites both number boxes, including text being typed, so refresh calls it only when dirty_
// is set.
void controlDialogs::printControls() {
    member(kLevel).text = printLevel(current_);
    member(kGain).text = printLevel(gain_);
    member(kAgc).value = agc_ != 0 ? 1 : 0;
    updateData(false);
}

void controlDialogs::writeGain(float gain) {
    services_.sonar.changeSlot(kSlot, [gain](SubsystemConfig& c) { c.ADCGain[0] = c.ADCGain[1] = gain; });
}

// Typed numbers are clamped as double before narrowing to float, and a value equal to the record
// is not written. Text without a number puts the stored value back in the box.
void controlDialogs::onCommitBox(int id, std::optional<double> value) {
    const SubsystemConfig c = services_.sonar.getSubsystemConfig(kSlot);
    if (id == kLevel) {
        // What the box shows afterwards stands, also over a stepped value still waiting.
        if (!value) {
            current_ = c.PulsePower[0];
            member(id).text = printLevel(c.PulsePower[0]);
            return;
        }
        current_ = static_cast<float>(std::clamp(*value, double{kMinLevel}, double{kMaxLevel}));
        if (current_ != c.PulsePower[0]) {
            // storeLevel changes its argument, and c is const, so it gets a copy.
            SubsystemConfig changed = c;
            storeLevel(changed);
        }
        member(id).text = printLevel(current_);
    } else if (id == kGain) {
        if (!value) {
            member(id).text = printLevel(c.ADCGain[0]);
            return;
        }
        const float gain = static_cast<float>(std::clamp(*value, double{kMinGain}, double{kMaxGain}));
        if (gain != c.ADCGain[0]) writeGain(gain);
        gain_ = gain;
        member(id).text = printLevel(gain);
    }
}

// The level steps from the number in its box and waits for the clicking to stop. The gain ignores
// its box: with 12 stored, an up click (negative delta) writes 13 at once, even if other text was
// typed.
void controlDialogs::onSpin(int id, int delta) {
    if (delta == 0) return;
    if (id == kLevelSpin) {
        if (std::optional<double> typed = readOperatorReal(member(kLevel).text))
            current_ = static_cast<float>(std::clamp(*typed, double{kMinLevel}, double{kMaxLevel}));
        current_ = delta < 0 ? std::min(kMaxLevel, current_ + 1) : std::max(kMinLevel, current_ - 1);
        deferred_.click();
        member(kLevel).text = printLevel(current_);
    } else if (id == kGainSpin) {
        // The gain steps from the stored value and goes at once.
        const float stored = services_.sonar.getSubsystemConfig(kSlot).ADCGain[0];
        gain_ = std::clamp(delta < 0 ? stored + 1 : stored - 1, kMinGain, kMaxGain);
        writeGain(gain_);
        member(kGain).text = printLevel(gain_);
    }
}

void controlDialogs::onSelectItem(int id, int index) {
    if (id != kMaxPulses || index < 0 || index > 4) return;
    services_.sonar.changeSlot(kSlot, [index](SubsystemConfig& c) {
        c.MultiPulseLimit = index;
        // A fixed count also clears AutoPulseLimit; choosing AUTO leaves that field as it was.
        if (index != 0) c.AutoPulseLimit = 0;
    });
}

void controlDialogs::onClick(int id) {
    if (id != kAgc) return;
    agc_ = member(id).value != 0 ? 1 : 0;
    // agc_ already equals the new record value, so this click alone causes no reload.
    services_.sonar.changeSlot(kSlot, [agc = agc_](SubsystemConfig& c) { c.AGC[0] = c.AGC[1] = agc; });
}

// Each non-zero id here must be one the constructor adds; cells with id 0 are plain text.
ui::FormLayout controlDialogsLayout() {
    using D = controlDialogs;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{{0, "Maximum Number of Pulses:"}, {D::kMaxPulses}},
                                      {{0, "Transmit Level (%):"}, {D::kLevel}, {D::kLevelSpin}},
                                      {{D::kAgc}, {D::kGainReadout}},
                                      {{0, "Gain Level:"}, {D::kGain}, {D::kGainSpin}}},
                             .grid = true});
    return layout;
}

}  // namespace qv
