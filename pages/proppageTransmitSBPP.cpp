/*
 * Runs the sub-bottom page with a primary and a secondary pulse on one slot. Both lists are built
 * from the same sonar list, the secondary one leaving out the primary pulse, so a change of either
 * name means refilling both. A choice writes the slot and clears listFilled_;
 * followConfiguredPulses, called by refresh, then rebuilds the lists, and it applies the layout
 * when a name has changed. The permission is followed after the lists, because filling them sets
 * whether the selection is valid.
 */
#include "pages/proppageTransmitSBPP.h"

#include <cstring>

#include "core/app/COkarn2App.h"
#include "pages/PulseLists.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

proppageTransmitSBPP::proppageTransmitSBPP(const ControlPageArgs& args, const ControlPageContext& context,
                                           const PageServices& services)
    : SubBottomTransmitPage(args, context, services, MeterRules{.levels = 2}) {
    addTimingControls();
    addControl(PulseGroup, ui::ControlKind::Group, "Pulse Selection");
    addList(SecondaryPulse, [this](int index) { chooseSecondary(index); });
    addList(PrimaryPulse, [this](int index) { choosePrimary(index); });
    addControl(SecondaryPicture, ui::ControlKind::Label, "1");
    addControl(PrimaryPicture, ui::ControlKind::Label, "0");
    addControl(MeterGroup, ui::ControlKind::Group, "Signal Meter");
    addControl(SecondaryMeterPicture, ui::ControlKind::Label, "1");
    addControl(PrimaryMeterPicture, ui::ControlKind::Label, "0");
    // The last number is the channel: 0 for the primary pulse and 1 for the secondary.
    setMeterTexts({{PrimaryMeter, MeterValue::Level, 0}, {SecondaryMeter, MeterValue::Level, 1}});
    // Beside the vehicle's three-frequency page the sub-bottom page shows no signal meter.
    if (app().traits().pageFamily == PageFamily::Wendrik3Vehicle) {
        show({MeterGroup, SecondaryMeterPicture, PrimaryMeterPicture, PrimaryMeter, SecondaryMeter, SecondaryPicture,
              PrimaryPicture},
             false);
    }
    static const std::vector<ui::ToolTipText> kToolTips = toolTipsWith({{PrimaryPulse, "Select Primary Transmit Pulse"}, {SecondaryPulse, "Select Secondary Transmit Pulse"}});
    setToolTips(kToolTips);
    loadSettings();
}

void proppageTransmitSBPP::refresh() {
    updateData(true);
    followConfiguredPulses();
    bool reload = followTransmitPermission();
    // The call stands before the || so that it runs even when a reload is already due.
    reload = followMultipingMode({PrimaryPulse, SecondaryPulse}) || reload;
    if (reload || shownValuesDiffer(slot(kSlot))) loadSettings();
    const SubsystemConfig now = slot(kSlot);
    const float secondPeriod = pingPeriod(1);
    // The second channel's rate is shown only with a secondary pulse configured and a positive
    // period, which also avoids dividing by zero. A period of 250 gives 1000 / 250 = 4.
    if (secondPeriod > 0 && !fixedText(now.AlternatePulse).empty()) showActualRate(1000.0f / secondPeriod);
    else showActualRate(std::nullopt);
    redraw();
    showSignalMeters();
}

void proppageTransmitSBPP::refreshWhileHidden() {
    // Without a list nothing can be filled; the shown page's refresh keeps trying, a hidden
    // one waits for the list rather than re-laying out the displays at every tick.
    if (services().sonar->getPulseList(kSlot)) followConfiguredPulses();
    // The permission is followed shown or not: a pulse the sonar no longer offers switches the
    // sub-bottom off at once.
    followTransmitPermission();
}

void proppageTransmitSBPP::followConfiguredPulses() {
    const SubsystemConfig c = slot(kSlot);
    const bool namesMoved = fixedText(c.Pulse) != seenPulse_ || fixedText(c.AlternatePulse) != seenAlternate_;
    // A cleared listFilled_ refills the lists, but the displays are laid out again only if a name
    // differs from the one last filled for.
    if (namesMoved || !listFilled_) {
        fillPulseList();
        if (namesMoved) applySubBottomLayout();
    }
}

// The primary list takes all the pulses read, the secondary those other than the primary, then "No
// Pulse". With A, B, C listed, B primary and C secondary, the first list is A, B, C at position 1
// and the second is A, C, "No Pulse", also at position 1.
void proppageTransmitSBPP::fillPulseList() {
    const PulseListSnapshot list = services().sonar->getPulseList(kSlot);
    if (!list) return;
    const SubsystemConfig c = slot(kSlot);
    ui::FormControl& primaryList = member(PrimaryPulse);
    ui::FormControl& secondaryList = member(SecondaryPulse);
    primary_.clear();
    secondary_.clear();
    primaryList.items.clear();
    secondaryList.items.clear();
    primaryList.value = -1;
    secondaryList.value = -1;
    for (const PulseEntry& entry : *list) {
        // An entry without a name ends the list, as does reaching the limit.
        if (entry.nameText().empty() || static_cast<int>(primary_.size()) == kMaxListedPulses) break;
        if (isPulse(entry, c.Pulse)) {
            // The first match stays selected if the list holds the same pulse twice.
            if (primaryList.value < 0) primaryList.value = static_cast<int>(primary_.size());
        } else {
            if (secondaryList.value < 0 && isPulse(entry, c.AlternatePulse))
                secondaryList.value = static_cast<int>(secondary_.size());
            secondary_.push_back(entry);
            secondaryList.items.push_back(pulseText(entry));
        }
        primary_.push_back(entry);
        primaryList.items.push_back(pulseText(entry));
    }
    // Its name stays zeroed, so choosing it clears AlternatePulse through the same copy as for a
    // real pulse.
    PulseEntry none{};
    setFixedText(none.description, kNoPulse);
    secondary_.push_back(none);
    secondaryList.items.push_back(kNoPulse);
    // Falls back to the last position, "No Pulse", when the configured secondary is not found
    // among the other pulses.
    if (secondaryList.value < 0) secondaryList.value = static_cast<int>(secondary_.size()) - 1;
    setPulseSelectionValid(primaryList.value >= 0);
    // Taken from the same copy the lists were filled from, so a name changed meanwhile is noticed
    // at the next check.
    seenPulse_ = std::string(fixedText(c.Pulse));
    seenAlternate_ = std::string(fixedText(c.AlternatePulse));
    listFilled_ = true;
    pushPending_ = true;
}

void proppageTransmitSBPP::choosePrimary(int index) {
    const PulseEntry* entry = index < kMaxListedPulses ? chosenPulse(primary_, index) : nullptr;
    if (!entry) return;
    const bool stored = change(kSlot, [entry](SubsystemConfig& c) {
        if (isPulse(*entry, c.Pulse)) return false;
        // The secondary pulse chosen as primary leaves the secondary without a pulse.
        if (isPulse(*entry, c.AlternatePulse)) std::memset(c.AlternatePulse, 0, sizeof c.AlternatePulse);
        std::memcpy(c.Pulse, entry->name, sizeof c.Pulse);
        return true;
    });
    if (!stored) return;
    // The secondary list must now drop the new primary and take back the old one; the next
    // followConfiguredPulses rebuilds both.
    listFilled_ = false;
}

void proppageTransmitSBPP::chooseSecondary(int index) {
    // Bounded by the table and not by kMaxListedPulses: if the primary is not in a full list, "No
    // Pulse" stands at exactly that position.
    if (index < 0 || index >= static_cast<int>(secondary_.size())) return;
    const PulseEntry& entry = secondary_[static_cast<size_t>(index)];
    const bool stored = change(kSlot, [&entry](SubsystemConfig& c) {
        // Refusing the primary pulse here keeps the two pulses different.
        if (isPulse(entry, c.AlternatePulse) || isPulse(entry, c.Pulse)) return false;
        std::memcpy(c.AlternatePulse, entry.name, sizeof c.AlternatePulse);
        return true;
    });
    if (!stored) return;
    listFilled_ = false;
    applySubBottomLayout();
}

}  // namespace qv
