#include "pages/transmitTesmirPropPage.h"

#include "core/app/COkarn2App.h"
#include "pages/SideScanLadders.h"

namespace qv {
namespace {

using M = transmitTesmirPropPage;

constexpr ui::ToolTipText kToolTips[] = {
    {M::SonarOn, "Transmit Enable"},
    {M::Range, "Range Setting"},
    {M::RangeSpin, "Range Setting"},
    {M::Slider, "Slow Transmit Rate"},
};

constexpr MeterRules::Set kOne{1, MeterRules::Select::Single};

}  // namespace

transmitTesmirPropPage::transmitTesmirPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                                               const PageServices& services)
    : SideScanRowsPage(args, context, services,
                       MeterRules{.levels = 2, .frequencies = kOne, .pulseCounts = kOne, .pulseDurations = kOne},
                       {{kSlot, 0, SonarOn, Range, RangeSpin, 0, Slider, Percent}}, kRangeUpFromTen, kRangeLadder) {
    addControl(DurationGroup, ui::ControlKind::Group, "Duration");
    addControl(PulsesGroup, ui::ControlKind::Group, "Number of Pulses").visible = false;
    std::vector<MeterText> meters = {
        {PortLevel, MeterValue::Level, 0},     {StarboardLevel, MeterValue::Level, 1},
        {Start, MeterValue::FrequencyStart, 0}, {End, MeterValue::FrequencyEnd, 0},
        {Duration, MeterValue::Duration, 0},
    };
    // Only the models that report it show the pulses in the water.
    if (app().traits().pulsesInWaterShown) meters.push_back({Pulses, MeterValue::PulseCount, 0});
    else addControl(Pulses, ui::ControlKind::Text);
    setMeterTexts(std::move(meters));
    member(Pulses).visible = false;
    showSlider();
    setToolTips(kToolTips);
    loadSettings();
    // The controls start as the pulse selection in force allows, not only after its first change.
    enable({SonarOn, Range, RangeSpin}, modes_.configState != -1);
}

transmitTesmirPropPage::Modes transmitTesmirPropPage::modesNow() const {
    const SubsystemConfig c = slot(kSlot);
    return Modes{c.AutoPulseLimit, c.PulseMode, c.PulseReselect};
}

void transmitTesmirPropPage::loadSettings() {
    SideScanRowsPage::loadSettings();
    modes_ = modesNow();
}

void transmitTesmirPropPage::refresh() {
    if (!pulsesShown_ && app().traits().pulsesInWaterShown) {
        pulsesShown_ = true;
        show({PulsesGroup, Pulses}, true);
    }
    if (rowsMoved() || modesNow() != modes_) {
        loadSettings();
        // The sonar's automatic pulse selection switched off leaves nothing to transmit with.
        enable({SonarOn, Range, RangeSpin}, modes_.configState != -1);
    }
    pushIfPending();
    showSignalMeters();
}

void transmitTesmirPropPage::rowSwitched(const SideScanRow&, bool) {
    // The count starts again with the next ping.
    clearPulseCount(0);
    showSignalMeters();
}

}  // namespace qv
