/*
 * Runs a transmit page for one subsystem slot, with a range, a survey speed class and signal
 * meters. The handlers change the slot through SonarPage, while refresh brings slot and controls
 * together again: first the speed list, then the remaining controls, the pending push and the
 * meters.
 */
#include "pages/proppageTransmitMP.h"

#include <array>

#include "pages/PageFormat.h"

namespace qv {
namespace {

constexpr std::array<float, 12> kLadder{5, 10, 15, 25, 50, 75, 100, 125, 150, 200, 250, 300};
// The position in this table is the value stored in MultiPulseLimit: choosing "2 - 4" stores 2.
// The order must therefore stay, and a new entry also needs the bound in onSelectItem raised.
constexpr std::array<const char*, 5> kSpeedClasses{"   Not Used ", "    Under 2 ", "      2 - 4 ", "      4 - 8 ",
                                                   "    Over 8  "};

constexpr ui::ToolTipText kToolTips[] = {
    {proppageTransmitMP::SonarOn, "Transmit Enable"},
    {proppageTransmitMP::Range, "Set the Range"},
    {proppageTransmitMP::RangeSpin, "Set the Range"},
    {proppageTransmitMP::SurveySpeed, "Set Survey Speed"},
};

}  // namespace

proppageTransmitMP::proppageTransmitMP(const ControlPageArgs& args, const ControlPageContext& context,
                                       const PageServices& services)
    : SonarPage(args, context, services,
                MeterRules{.levels = 2, .pulseCounts = {1, MeterRules::Select::Single}}) {
    addTransmitRow(SonarOn, "Sonar On", Range, RangeSpin);
    addControl(SurveySpeed, ui::ControlKind::List);
    setToolTips(kToolTips);
    std::vector<MeterText> meters = sideLevels(PortLevel, StarboardLevel);
    meters.push_back({PulseText, MeterValue::Pulses, 0});
    setMeterTexts(std::move(meters));
    // The controls and meters must exist before they are filled. The speed list is left to the
    // first refresh.
    loadSettings();
}

void proppageTransmitMP::loadSettings() {
    const SubsystemConfig c = slot(1);
    showSlot(SonarOn, Range, c);
    shown_.take(c);
    pushPending_ = true;
}

void proppageTransmitMP::fillSurveySpeedList() {
    // Remembers the class that the list shows, so that refresh refills it only after a change.
    shownSpeed_ = fillSpeedList(SurveySpeed, kSpeedClasses, 1);
    listFilled_ = true;
}

void proppageTransmitMP::refresh() {
    SubsystemConfig c = slot(1);
    if (!listFilled_ || c.MultiPulseLimit != shownSpeed_) {
        fillSurveySpeedList();
        // Read again after filling, so the steps below work on the slot's present content.
        c = slot(1);
    }
    // The class is chosen by hand only while the sonar does not limit the pulses itself.
    member(SurveySpeed).enabled = c.AutoPulseLimit == 0;
    if (shown_.differs(c)) loadSettings();
    pushIfPending();
    showSignalMeters();
}

void proppageTransmitMP::onSelectItem(int id, int index) {
    // An index outside the five classes, such as -1 for no selection, leaves the slot unchanged.
    if (id != SurveySpeed || index < 0 || index > 4) return;
    // shownSpeed_ is not touched here; the next refresh sees the difference and refills the list.
    change(1, [index](SubsystemConfig& c) { c.MultiPulseLimit = index; });
}

void proppageTransmitMP::onCommitBox(int id, std::optional<double> value) {
    if (id != Range) return;
    // The bound comes from limitRange rather than from a fixed clamp of this page.
    member(Range).text = formatRange(commitRange(1, value, [this](float r) { return limitRange(r, 0); }));
}

void proppageTransmitMP::onSpin(int id, int delta) {
    if (id == RangeSpin) member(Range).text = formatRange(stepRange(1, delta, kLadder));
}

void proppageTransmitMP::onClick(int id) {
    if (id == SonarOn) switchTransmit(SonarOn, 1, 0);
}

}  // namespace qv
