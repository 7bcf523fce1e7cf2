/*
 * Sets up two side-scan rows and their status read-outs, and leaves the editing to
 * SideScanRowsPage. Each refresh reloads the rows if they moved, then pushes, then updates the
 * meters.
 */
#include "pages/transmitUlvainPropPage.h"

#include <array>

#include "pages/SideScanLadders.h"

namespace qv {
namespace {

using U = transmitUlvainPropPage;

constexpr ui::ToolTipText kToolTips[] = {
    {U::HighOn, "High Frequency Transmit Enable"}, {U::LowOn, "Low Frequency Transmit Enable"},
    {U::HighRange, "High Frequency Range"},        {U::HighSpin, "High Frequency Range"},
    {U::LowRange, "Low Frequency Range"},          {U::LowSpin, "Low Frequency Range"},
    {U::HighSlider, "Slow High Frequency Transmit Rate"},
    {U::LowSlider, "Slow Low Frequency Transmit Rate"},
};

}  // namespace

transmitUlvainPropPage::transmitUlvainPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                                               const PageServices& services)
    : SideScanRowsPage(args, context, services,
                       MeterRules{.levels = 4,
                                  .frequencies = {2, MeterRules::Select::ByFlag},
                                  .pulseDurations = {2, MeterRules::Select::ByFlag}},
                       {{2, 1, HighOn, HighRange, HighSpin, HighRateLabel, HighSlider, HighPercent},
                        {1, 0, LowOn, LowRange, LowSpin, LowRateLabel, LowSlider, LowPercent}},
                       kRangeUpFromTen, kRangeLadder) {
    // Low frequency comes first here, although the rows above list high first: the position
    // matches the second number in each row, 0 for low and 1 for high.
    addStatusPart(FrequencyGroup, DurationGroup, MeterGroup, FirstUnitLabel,
                  {{LowPortLevel, LowStarboardLevel, LowStart, LowEnd, LowDuration},
                   {HighPortLevel, HighStarboardLevel, HighStart, HighEnd, HighDuration}});
    showSlider();
    setToolTips(kToolTips);
    // Comes last, once the rows and status controls it may fill have been added.
    loadSettings();
}

void transmitUlvainPropPage::refresh() {
    // Reloading before pushIfPending() lets a moved row go out in the same refresh.
    if (rowsMoved()) loadSettings();
    pushIfPending();
    showSignalMeters();
}

}  // namespace qv
