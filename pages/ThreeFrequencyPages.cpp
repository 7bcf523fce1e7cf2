/*
 * Builds and runs the side-scan transmit page of a three-frequency sonar, with one class serving
 * three variants. The constructor turns the variant into data for SideScanRowsPage (rows, meter
 * rules, up-arrow ladder), then declares the meters and loads the settings. From then on refresh()
 * follows the sonar slots and rowSwitched() reacts to a switched row; both grey the third "Sonar
 * On" box once two frequencies are on. They share one bit numbering: low 0, high 1, very high 2.
 */
#include "pages/ThreeFrequencyPages.h"

#include <array>

#include "core/app/COkarn2App.h"
#include "pages/SideScanLadders.h"

namespace qv {
namespace {

using T = ThreeFrequencyPage;


constexpr ui::ToolTipText kToolTips[] = {
    {T::VeryHighOn, "Very High Frequency Transmit Enable"},
    {T::HighOn, "High Frequency Transmit Enable"},
    {T::LowOn, "Low Frequency Transmit Enable"},
    {T::VeryHighRange, "Very High Frequency Range"},
    {T::VeryHighSpin, "Very High Frequency Range"},
    {T::HighRange, "High Frequency Range"},
    {T::HighSpin, "High Frequency Range"},
    {T::LowRange, "Low Frequency Range"},
    {T::LowSpin, "Low Frequency Range"},
    {T::VeryHighSlider, "Slow Very High Frequency Transmit Rate"},
    {T::HighSlider, "Slow High Frequency Transmit Rate"},
    {T::LowSlider, "Slow Low Frequency Transmit Rate"},
};

// A row starts with its sonar slot and its flag bit, which is the slot minus one. refresh() builds
// its mask with the same bits and rowSwitched() shifts by flagBit, so a change here must be
// matched there.
std::vector<SideScanRow> rowsOf(ThreeFrequencyPage::Variant variant) {
    std::vector<SideScanRow> rows = {
        {3, 2, T::VeryHighOn, T::VeryHighRange, T::VeryHighSpin, T::VeryHighRateLabel, T::VeryHighSlider,
         T::VeryHighPercent},
        {2, 1, T::HighOn, T::HighRange, T::HighSpin, T::HighRateLabel, T::HighSlider, T::HighPercent},
        {1, 0, T::LowOn, T::LowRange, T::LowSpin, T::LowRateLabel, T::LowSlider, T::LowPercent},
    };
    // Wendrik alone keeps the rate column; the other rows carry id 0 for its label, slider and
    // percent text.
    if (variant != ThreeFrequencyPage::Variant::Wendrik) {
        for (SideScanRow& r : rows) r.rateLabel = r.slider = r.percent = 0;
    }
    return rows;
}

MeterRules meterRulesOf(ThreeFrequencyPage::Variant variant) {
    if (variant == ThreeFrequencyPage::Variant::Nemtor)
        return MeterRules{.levels = 6, .frequencies = {3}, .frequenciesAboveZero = true};
    return MeterRules{.levels = 6, .frequencies = {3}, .pulseDurations = {3}};
}

std::span<const float> upLadderOf(ThreeFrequencyPage::Variant variant) {
    if (variant == ThreeFrequencyPage::Variant::Nemtor) return kRangeLadder;
    return kRangeUpFromTen;
}

// The check box of the row a transmit-flag bit names.
int onBoxOfBit(int bit) {
    return bit == 0 ? T::LowOn : bit == 1 ? T::HighOn : T::VeryHighOn;
}

}  // namespace

// The helpers take the variant parameter, not variant_, because the base class is initialised
// before that member. loadSettings() runs last, when rows, meters and tool tips are in place.
ThreeFrequencyPage::ThreeFrequencyPage(const ControlPageArgs& args, const ControlPageContext& context,
                                       const PageServices& services, Variant variant)
    : SideScanRowsPage(args, context, services, meterRulesOf(variant), rowsOf(variant), upLadderOf(variant), kRangeLadder),
      variant_(variant) {
    if (variant == Variant::Nemtor) addNemtorMeters();
    else addStatusPart();
    if (variant == Variant::Wendrik) {
        // Beside the vehicle's sub-bottom page only the rows show; with the status part, the
        // slider of the type's row.
        const bool vehicle = app().traits().pageFamily == PageFamily::Wendrik3Vehicle;
        showStatusPart(!vehicle);
        if (!vehicle) showSlider();
    }
    setToolTips(kToolTips);
    loadSettings();
}

void ThreeFrequencyPage::addStatusPart() {
    SideScanRowsPage::addStatusPart(FrequencyGroup, DurationGroup, MeterGroup, FirstUnitLabel,
                                    {{LowPortLevel, LowStarboardLevel, LowStart, LowEnd, LowDuration},
                                     {HighPortLevel, HighStarboardLevel, HighStart, HighEnd, HighDuration},
                                     {VeryHighPortLevel, VeryHighStarboardLevel, VeryHighStart, VeryHighEnd,
                                      VeryHighDuration}});
}

// Levels are numbered in port and starboard pairs: frequency f has levels 2f and 2f + 1, so high
// (f = 1) shows levels 2 and 3 with frequency entry 1.
void ThreeFrequencyPage::addNemtorMeters() {
    setMeterTexts({
        {NemtorLowPort, MeterValue::Level, 0},          {NemtorLowStarboard, MeterValue::Level, 1},
        {NemtorHighPort, MeterValue::Level, 2},         {NemtorHighStarboard, MeterValue::Level, 3},
        {NemtorVeryHighPort, MeterValue::Level, 4},     {NemtorVeryHighStarboard, MeterValue::Level, 5},
        {NemtorLowStart, MeterValue::FrequencyStart, 0}, {NemtorLowEnd, MeterValue::FrequencyEnd, 0},
        {NemtorHighStart, MeterValue::FrequencyStart, 1}, {NemtorHighEnd, MeterValue::FrequencyEnd, 1},
        {NemtorVeryHighStart, MeterValue::FrequencyStart, 2}, {NemtorVeryHighEnd, MeterValue::FrequencyEnd, 2},
    });
}

void ThreeFrequencyPage::showStatusPart(bool shown) {
    show({FrequencyGroup, DurationGroup, MeterGroup, LowPortLevel, LowStarboardLevel, HighPortLevel,
          HighStarboardLevel, VeryHighPortLevel, VeryHighStarboardLevel, LowStart, LowEnd, HighStart, HighEnd,
          VeryHighStart, VeryHighEnd, LowDuration, HighDuration, VeryHighDuration},
         shown);
    // The unit labels are reached by counting, so their ids must run on from FirstUnitLabel
    // without a gap.
    for (int i = 0; i < kUnitLabels; ++i) member(FirstUnitLabel + i).visible = shown;
}

void ThreeFrequencyPage::refresh() {
    if (rowsMoved()) loadSettings();
    // Low and very high on make 1 | 4 = 5, which greys High. lastMask_ starts at -1, so the first
    // refresh sets the boxes whatever is on; with none, one or three on, they are all enabled.
    const int mask = (slot(1).SonarOn != 0 ? 1 : 0) | (slot(2).SonarOn != 0 ? 2 : 0) | (slot(3).SonarOn != 0 ? 4 : 0);
    if (mask != lastMask_) {
        lastMask_ = mask;
        pushPending_ = true;
        enable({LowOn, HighOn, VeryHighOn}, true);
        // Two frequencies on: the third stays off.
        if (mask == 3) member(VeryHighOn).enabled = false;
        else if (mask == 5) member(HighOn).enabled = false;
        else if (mask == 6) member(LowOn).enabled = false;
    }
    pushIfPending();
    showSignalMeters();
}

// Works from the ping flags at once, without waiting for refresh() to see the slots change. If
// very high comes on beside low, bits is 5 and remaining is 7 & ~5 = 2, so bit 1 names High. The
// test on mine keeps a row whose own bit is clear from greying a box.
void ThreeFrequencyPage::rowSwitched(const SideScanRow& row, bool on) {
    if (!on) {
        for (const SideScanRow& r : rows()) member(r.on).enabled = true;
    }
    const uint32_t bits = transmit().pingFlags() & 7u;
    const uint32_t mine = 1u << row.flagBit;
    if ((bits == 3 || bits == 5 || bits == 6) && (bits & mine) != 0) {
        const uint32_t remaining = 7u & ~bits;
        for (int bit = 0; bit < 3; ++bit) {
            if (remaining == (1u << bit)) member(onBoxOfBit(bit)).enabled = false;
        }
    }
}

}  // namespace qv
