/*
 * Builds a page that pairs each text control with one indexed meter value, for two channels or
 * three. The constructor gives the base class the meter rules first and the finished table last;
 * from then on the inherited refresh does the showing.
 */
#include "pages/SignalPage.h"

namespace qv {
namespace {

MeterRules rulesFor(bool subBottom) {
    // Each side-scan frequency has a port and a starboard level, so two bands give 4 levels; the
    // sub-bottom adds a third band but a single level, giving 5.
    const int bands = subBottom ? 3 : 2;
    return MeterRules{.levels = subBottom ? 5 : 4, .frequencies = {bands}, .pulseCounts = {bands}};
}

}  // namespace

SignalPage::SignalPage(const ControlPageArgs& args, const ControlPageContext& context, bool subBottom)
    : ControlBarPage(args, context, rulesFor(subBottom)) {
    std::vector<MeterText> texts = {
        {LowPortLevel, MeterValue::Level, 0},       {LowStarboardLevel, MeterValue::Level, 1},
        {HighPortLevel, MeterValue::Level, 2},      {HighStarboardLevel, MeterValue::Level, 3},
        {LowStart, MeterValue::FrequencyStart, 0},  {LowEnd, MeterValue::FrequencyEnd, 0},
        {HighStart, MeterValue::FrequencyStart, 1}, {HighEnd, MeterValue::FrequencyEnd, 1},
        {LowPulses, MeterValue::PulseCount, 0},     {HighPulses, MeterValue::PulseCount, 1},
    };
    if (subBottom) {
        texts.push_back({SubBottomLevel, MeterValue::Level, 4});
        texts.push_back({SubBottomPulses, MeterValue::PulseCount, 2});
        texts.push_back({SubBottomStart, MeterValue::FrequencyStart, 2});
        texts.push_back({SubBottomEnd, MeterValue::FrequencyEnd, 2});
    }
    setMeterTexts(std::move(texts));
}

}  // namespace qv
