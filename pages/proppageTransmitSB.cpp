/*
 * Drives the one-pulse sub-bottom page: it keeps the pulse list in step with the configured pulse
 * and reports whether that pulse is among those listed. The base class supplies the timing
 * controls and the permission handling, which refresh runs after the list has been followed. A
 * chosen entry is found by position in the table of the last fill.
 */
#include "pages/proppageTransmitSB.h"

#include <cstring>

#include "pages/PulseLists.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

proppageTransmitSB::proppageTransmitSB(const ControlPageArgs& args, const ControlPageContext& context,
                                       const PageServices& services)
    : SubBottomTransmitPage(args, context, services, MeterRules{.levels = 1}) {
    addTimingControls();
    addList(PrimaryPulse, [this](int index) { choosePulse(index); });
    // The meter and its label stay hidden until the first refresh shows them.
    addControl(MeterLabel, ui::ControlKind::Label, "Signal Meter:").visible = false;
    setMeterTexts({{Meter, MeterValue::Level, 0}});
    member(Meter).visible = false;
    static const std::vector<ui::ToolTipText> kToolTips = toolTipsWith({{PrimaryPulse, "Select Transmit Pulse"}});
    setToolTips(kToolTips);
    loadSettings();
}

void proppageTransmitSB::refresh() {
    updateData(true);
    const bool reload = followMultipingMode({PrimaryPulse});
    const SubsystemConfig c = slot(kSlot);
    if (reload || shownValuesDiffer(c)) loadSettings();
    // Must precede the permission check, since filling the list decides whether the pulse
    // selection is valid.
    followConfiguredPulse();
    followTransmitPermission();
    showActualRate(std::nullopt);
    redraw();
    if (!meterShown_) {
        meterShown_ = true;
        show({MeterLabel, Meter}, true);
    }
    showSignalMeters();
}

void proppageTransmitSB::followConfiguredPulse() {
    const SubsystemConfig c = slot(kSlot);
    const std::string_view pulse = fixedText(c.Pulse);
    if (pulse == seenPulse_) return;
    // Noted before the fill, so one change of name leads to one fill from here.
    seenPulse_ = std::string(pulse);
    fillPulseList();
}

void proppageTransmitSB::fillPulseList() {
    pushPending_ = true;
    const PulseListSnapshot list = services().sonar->getPulseList(kSlot);
    if (!list) return;
    setPulseSelectionValid(fillPulseChoice(*list, slot(kSlot).Pulse, table_, member(PrimaryPulse)));
}

void proppageTransmitSB::choosePulse(int index) {
    const PulseEntry* entry = chosenPulse(table_, index);
    if (!entry) return;
    change(kSlot, [entry](SubsystemConfig& c) {
        // The pulse already in force is not stored again.
        if (isPulse(*entry, c.Pulse)) return false;
        std::memcpy(c.Pulse, entry->name, sizeof c.Pulse);
        return true;
    });
}

}  // namespace qv
