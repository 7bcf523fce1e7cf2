/*
 * Connects the controls of two transmit rows with two subsystem slots, 1 for the low frequency and
 * 2 for the high one. User changes go out through the shared helpers of SonarPage, and the
 * returned range is written back into its box. In the other direction refresh compares the slots
 * with the copies taken at the last load and reloads when one differs.
 */
#include "pages/proppageTransmit.h"

#include <array>

#include "pages/PageFormat.h"
#include "core/app/RangeLimits.h"

namespace qv {
namespace {

// Steps for the spins. Each ladder ends at the upper bound its range box is held to, 250 and 1500.
constexpr std::array<float, 8> kHighLadder{25, 50, 75, 100, 125, 150, 200, 250};
constexpr std::array<float, 15> kLowLadder{25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500};

constexpr ui::ToolTipText kToolTips[] = {
    {proppageTransmit::LowOn, "Low Frequency Transmit Enable"},
    {proppageTransmit::LowRange, "Low Frequency Range"},
    {proppageTransmit::LowSpin, "Low Frequency Range"},
    {proppageTransmit::HighOn, "High Frequency Transmit Enable"},
    {proppageTransmit::HighRange, "High Frequency Range"},
    {proppageTransmit::HighSpin, "High Frequency Range"},
};

}  // namespace

proppageTransmit::proppageTransmit(const ControlPageArgs& args, const ControlPageContext& context,
                                   const PageServices& services)
    : SonarPage(args, context, services) {
    addTransmitRow(HighOn, "Sonar On", HighRange, HighSpin);
    addTransmitRow(LowOn, "Sonar On", LowRange, LowSpin);
    setToolTips(kToolTips);
    // Comes last, because it fills the rows added above.
    loadSettings();
}

void proppageTransmit::loadSettings() {
    const SubsystemConfig low = slot(1);
    const SubsystemConfig high = slot(2);
    showSlot(LowOn, LowRange, low);
    showSlot(HighOn, HighRange, high);
    // These copies are what refresh compares against; without them it would reload each time.
    low_.take(low);
    high_.take(high);
    pushPending_ = true;
}

void proppageTransmit::refresh() {
    if (low_.differs(slot(1)) || high_.differs(slot(2))) loadSettings();
    // Follows the reload, so a push that loadSettings has just marked goes out in the same
    // refresh.
    pushIfPending();
}

void proppageTransmit::onCommitBox(int id, std::optional<double> value) {
    // The box shows the range that commitRange returns, not the typed text.
    if (id == HighRange) member(HighRange).text = formatRange(commitRange(2, value, clampRange250));
    else if (id == LowRange) member(LowRange).text = formatRange(commitRange(1, value, clampRange1500));
}

void proppageTransmit::onSpin(int id, int delta) {
    if (id == HighSpin) member(HighRange).text = formatRange(stepRange(2, delta, kHighLadder, true));
    else if (id == LowSpin) member(LowRange).text = formatRange(stepRange(1, delta, kLowLadder, true));
}

void proppageTransmit::onClick(int id) {
    if (id == LowOn) switchTransmit(LowOn, 1, 0);
    else if (id == HighOn) switchTransmit(HighOn, 2, 1);
}

}  // namespace qv
