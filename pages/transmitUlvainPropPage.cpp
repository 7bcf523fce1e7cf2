#include "pages/transmitUlvainPropPage.h"

#include <array>

#include "pages/SideScanLadders.h"

namespace qv {
namespace {

using U = transmitUlvainPropPage;

constexpr const char* kUnits[] = {"KHz  -", "KHz", "ms", "-"};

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
    addControl(FrequencyGroup, ui::ControlKind::Group, "Frequencies");
    addControl(DurationGroup, ui::ControlKind::Group, "Duration");
    addControl(MeterGroup, ui::ControlKind::Group, "Signal Meter");
    for (int i = 0; i < kUnitLabels; ++i) addControl(FirstUnitLabel + i, ui::ControlKind::Label, kUnits[i % 4]);
    setMeterTexts({
        {LowPortLevel, MeterValue::Level, 0},      {LowStarboardLevel, MeterValue::Level, 1},
        {HighPortLevel, MeterValue::Level, 2},     {HighStarboardLevel, MeterValue::Level, 3},
        {LowStart, MeterValue::FrequencyStart, 0}, {LowEnd, MeterValue::FrequencyEnd, 0},
        {HighStart, MeterValue::FrequencyStart, 1}, {HighEnd, MeterValue::FrequencyEnd, 1},
        {LowDuration, MeterValue::Duration, 0},    {HighDuration, MeterValue::Duration, 1},
    });
    showSlider();
    setToolTips(kToolTips);
    loadSettings();
}

void transmitUlvainPropPage::refresh() {
    if (rowsMoved()) loadSettings();
    pushIfPending();
    showSignalMeters();
}

}  // namespace qv
