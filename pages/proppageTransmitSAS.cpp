/*
 * Offers transmit, range and a pulse from the sonar's list for one slot. Filling the list keeps a
 * table of the entries behind it, and a choice is looked up in that table by its position and
 * copied into the slot. Both steps report to the main frame whether the configured pulse is valid,
 * while refresh greys the transmit box by the frame's permission.
 */
#include "pages/proppageTransmitSAS.h"

#include <array>
#include <cstring>

#include "pages/PageFormat.h"
#include "pages/PulseLists.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {
namespace {

using S = proppageTransmitSAS;

constexpr std::array<float, 15> kLadder{25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500};

constexpr ui::ToolTipText kToolTips[] = {
    {S::SonarOn, "Transmit Enable. Must select pulse first."},
    {S::Range, "Range Setting"},
    {S::RangeSpin, "Range Setting"},
    {S::Pulse, "Select Transmit Pulse"},
};

}  // namespace

proppageTransmitSAS::proppageTransmitSAS(const ControlPageArgs& args, const ControlPageContext& context,
                                         const PageServices& services)
    : SonarPage(args, context, services, MeterRules{.levels = 2}), context_(context) {
    addTransmitRow(SonarOn, "Sonar On", Range, RangeSpin);
    addList(Pulse, [this](int index) { choosePulse(index); });
    addControl(MeterGroup, ui::ControlKind::Group, "Signal Meter");
    setMeterTexts(sideLevels(PortLevel, StarboardLevel));
    setToolTips(kToolTips);
    loadSettings();
}

void proppageTransmitSAS::loadSettings() {
    const SubsystemConfig c = slot(kSlot);
    showSlot(SonarOn, Range, c);
    shown_.take(c);
    pushPending_ = true;
}

void proppageTransmitSAS::refresh() {
    if (shown_.differs(slot(kSlot))) loadSettings();
    // This page greys its box by the main frame's permission but never switches off itself.
    const bool allowed = context_.transmitAllowed ? context_.transmitAllowed() : true;
    // The box is touched on a change alone; transmitAllowed_ starts true, matching a page without
    // a permission callback.
    if (allowed != transmitAllowed_) {
        transmitAllowed_ = allowed;
        member(SonarOn).enabled = allowed;
    }
    pushIfPending();
    showSignalMeters();
}

void proppageTransmitSAS::fillPulseList() {
    const PulseListSnapshot list = services().sonar->getPulseList(kSlot);
    // Until the sonar has sent a list, the shown items and the reported validity stay as they are.
    if (!list) return;
    const bool found = fillPulseChoice(*list, slot(kSlot).Pulse, table_, member(Pulse));
    if (context_.setPulseSelectionValid) context_.setPulseSelectionValid(found);
}

void proppageTransmitSAS::choosePulse(int index) {
    const PulseEntry* entry = index < kMaxListedPulses ? chosenPulse(table_, index) : nullptr;
    if (!entry) return;
    const bool stored = change(kSlot, [entry](SubsystemConfig& c) {
        // Returning false leaves the slot unwritten, so picking the pulse already in force does
        // not query the calibration again.
        if (isPulse(*entry, c.Pulse)) return false;
        // Copies the full size of the slot's field, so the entry's name must be at least that
        // long.
        std::memcpy(c.Pulse, entry->name, sizeof c.Pulse);
        return true;
    });
    if (!stored) return;
    if (services().requeryPulseCalibration) services().requeryPulseCalibration();
    // The pulse came from the listed table, so it is reported valid without waiting for the next
    // fill.
    if (context_.setPulseSelectionValid) context_.setPulseSelectionValid(true);
}

void proppageTransmitSAS::onCommitBox(int id, std::optional<double> value) {
    if (id != Range) return;
    member(Range).text = formatRange(commitRange(kSlot, value, [this](float v) { return limitRange(v, 0); }));
}

void proppageTransmitSAS::onSpin(int id, int delta) {
    if (id != RangeSpin) return;
    member(Range).text = formatRange(stepRange(kSlot, delta, kLadder));
}

void proppageTransmitSAS::onClick(int id) {
    if (id == SonarOn) switchTransmit(SonarOn, kSlot, -1);
}

}  // namespace qv
