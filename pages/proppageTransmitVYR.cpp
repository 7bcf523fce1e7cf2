/*
 * Shows and edits the range in yards while slot 1 holds it in metres. Loading multiplies by the
 * yard factor, a typed value is limited in yards before it is converted back, and a spin steps on
 * a ladder of yards. Refresh compares whole yards, the transmit state and the pulse name with what
 * was last loaded.
 */
#include "pages/proppageTransmitVYR.h"

#include <array>
#include <cstring>

#include "common/numeric/SaturatingInt.h"
#include "core/app/RangeLimits.h"
#include "pages/Ladder.h"
#include "pages/PageFormat.h"

namespace qv {
namespace {

constexpr std::array<float, 15> kYardLadder{25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500};

constexpr ui::ToolTipText kToolTips[] = {
    {proppageTransmitVYR::SonarOn, "Transmit Enable"},
    {proppageTransmitVYR::Range, "Range Setting"},
    {proppageTransmitVYR::RangeSpin, "Range Setting"},
};

std::string pulseName(const SubsystemConfig& c) {
    // The length is bounded by the field, because a name that fills it has no terminating zero.
    return std::string(c.Pulse, strnlen(c.Pulse, sizeof c.Pulse));
}

int wholeYards(float yards) {
    // The added half rounds to the nearest yard: 99.6 becomes 100.
    return saturatingInt(yards + 0.5f);
}

}  // namespace

proppageTransmitVYR::proppageTransmitVYR(const ControlPageArgs& args, const ControlPageContext& context,
                                         const PageServices& services)
    : SonarPage(args, context, services, MeterRules{.levels = 2}) {
    addTransmitRow(SonarOn, "Sonar On", Range, RangeSpin);
    setToolTips(kToolTips);
    setMeterTexts(sideLevels(PortLevel, StarboardLevel));
    loadSettings();
}

float proppageTransmitVYR::yardsInForce() const {
    return slot(1).PingRate * kYardsPerMetre;
}

void proppageTransmitVYR::loadSettings() {
    const SubsystemConfig c = slot(1);
    shownYards_ = c.PingRate * kYardsPerMetre;
    shownWholeYards_ = wholeYards(shownYards_);
    member(Range).text = formatRange(shownYards_);
    member(SonarOn).value = c.SonarOn;
    shownOn_ = c.SonarOn;
    shownPulse_ = pulseName(c);
    pushPending_ = true;
}

void proppageTransmitVYR::refresh() {
    const SubsystemConfig c = slot(1);
    // Comparing whole yards keeps small conversion differences from reloading the page.
    if (c.SonarOn != shownOn_ || wholeYards(c.PingRate * kYardsPerMetre) != shownWholeYards_ ||
        pulseName(c) != shownPulse_)
        loadSettings();
    pushIfPending();
    showSignalMeters();
}

void proppageTransmitVYR::onCommitBox(int id, std::optional<double> value) {
    if (id != Range) return;
    // Without a value the box goes back to the range in force and nothing is stored.
    if (!value) {
        member(Range).text = formatRange(yardsInForce());
        return;
    }
    // The model's limits hold the yards typed; what is stored in metres stays within the range
    // the settings hold (5 yards are less than 5 metres).
    const float metres = storedMetresOfYards(limitRange(static_cast<float>(*value), 0));
    if (metres != slot(1).PingRate) storeRange(1, metres);
    // Read back from the slot, so the box shows what was stored and not what was typed.
    member(Range).text = formatRange(yardsInForce());
}

void proppageTransmitVYR::onSpin(int id, int delta) {
    if (id != RangeSpin) return;
    // Steps from the stored range, not from the text in the box. The rung 100 is stored as 91.44
    // metres, and the box shows the rung itself, free of conversion error.
    if (const std::optional<float> rung = ladderStep(kYardLadder, yardsInForce(), delta)) {
        storeRange(1, *rung * kMetresPerYard);
        member(Range).text = formatRange(*rung);
        return;
    }
    member(Range).text = formatRange(yardsInForce());
}

void proppageTransmitVYR::onClick(int id) {
    if (id == SonarOn) switchTransmit(SonarOn, 1, -1);
}

}  // namespace qv
