/*
 * Runs a single-frequency transmit page on slot 1 with a transmit box, a stepped range and two
 * side meters. Edits go to the slot through the base class helpers, and refresh compares the slot
 * with the copy kept at the last load to pick up changes made elsewhere.
 */
#include "pages/proppageTransmitMardisDF.h"

#include <array>

#include "pages/PageFormat.h"

namespace qv {
namespace {

constexpr std::array<float, 12> kLadder{5, 10, 15, 25, 50, 75, 100, 125, 150, 200, 250, 300};

constexpr ui::ToolTipText kToolTips[] = {
    {proppageTransmitMardisDF::SonarOn, "Transmit Enable"},
    {proppageTransmitMardisDF::Range, "Range Setting"},
    {proppageTransmitMardisDF::RangeSpin, "Range Setting"},
};

}  // namespace

proppageTransmitMardisDF::proppageTransmitMardisDF(const ControlPageArgs& args, const ControlPageContext& context,
                                                   const PageServices& services)
    : SonarPage(args, context, services, MeterRules{.levels = 2}) {
    addTransmitRow(SonarOn, "Sonar On", Range, RangeSpin);
    setToolTips(kToolTips);
    setMeterTexts(sideLevels(PortLevel, StarboardLevel));
    loadSettings();
}

void proppageTransmitMardisDF::loadSettings() {
    const SubsystemConfig c = slot(1);
    showSlot(SonarOn, Range, c);
    // Remembers the same copy of the slot that was just shown, so a later change is found by the
    // next refresh.
    shown_.take(c);
    pushPending_ = true;
}

void proppageTransmitMardisDF::refresh() {
    if (shown_.differs(slot(1))) loadSettings();
    // Comes after the possible reload, so the pending mark set there is handled in the same
    // refresh.
    pushIfPending();
    showSignalMeters();
}

void proppageTransmitMardisDF::onCommitBox(int id, std::optional<double> value) {
    if (id == Range) member(Range).text = formatRange(commitRange(1, value, [this](float r) { return limitRange(r, 0); }));
}

void proppageTransmitMardisDF::onSpin(int id, int delta) {
    if (id == RangeSpin) member(Range).text = formatRange(stepRange(1, delta, kLadder));
}

void proppageTransmitMardisDF::onClick(int id) {
    if (id == SonarOn) switchTransmit(SonarOn, 1, 0);
}

}  // namespace qv
