/*
 * Shows and edits the ranges and transmit switches of slot 1 (low) and slot 2 (high). The slots
 * hold metres; shownRange() converts on the way out, and bound() or stepInUnits() handles the
 * survey's units on the way in. The unit is asked of the active survey at each use rather than
 * stored here. After an edit the box is filled from the range in force, and refresh() reloads the
 * page when a slot differs from the copy last shown.
 */
#include "pages/transmitMardisPropPage.h"

#include <array>

#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "common/survey/ActiveSurveySource.h"
#include "pages/Ladder.h"
#include "pages/PageFormat.h"
#include "core/app/RangeLimits.h"

namespace qv {
namespace {

constexpr std::array<float, 13> kLongLadder{5, 10, 15, 25, 50, 75, 100, 150, 200, 300, 400, 600, 1000};
constexpr std::array<float, 10> kShortLadder{5, 10, 15, 25, 50, 75, 100, 150, 200, 250};
// Rungs in the survey's own units, unlike the two ladders above, so a chosen rung goes through
// clampRangeInUnits() before it is stored.
constexpr std::array<float, 18> kUnitsLadder{5,   10,  15,  25,  50,  75,  100,  125,  150,
                                             200, 250, 300, 400, 500, 750, 1000, 1250, 1500};

constexpr ui::ToolTipText kToolTips[] = {
    {transmitMardisPropPage::LowOn, "Low Frequency Transmit Enable"},
    {transmitMardisPropPage::HighOn, "High Frequency Transmit Enable"},
    {transmitMardisPropPage::LowRange, "Low Frequency Range"},
    {transmitMardisPropPage::LowSpin, "Low Frequency Range"},
    {transmitMardisPropPage::HighRange, "High Frequency Range"},
    {transmitMardisPropPage::HighSpin, "High Frequency Range"},
};

const char* groupTitle(int32_t units) {
    switch (units) {
        case SurveyUnitsFeet:
            return "Range (Ft)";
        case SurveyUnitsYards:
            return "Range (Yd)";
        default:
            return "Range (M)";
    }
}

}  // namespace

transmitMardisPropPage::transmitMardisPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                                               const PageServices& services)
    : SonarPage(args, context, services,
                MeterRules{.levels = 4, .frequencies = {2}, .frequenciesAboveZero = true}) {
    // This title stands until loadSettings() finds a survey whose unit can replace it.
    addControl(RangeGroup, ui::ControlKind::Group, "Range (M)");
    addTransmitRow(HighOn, "Sonar On", HighRange, HighSpin);
    addTransmitRow(LowOn, "Sonar On", LowRange, LowSpin);
    setMeterTexts(twoFrequencyLevels({HighPortLevel, HighStarboardLevel, LowPortLevel, LowStarboardLevel, HighStart,
                                      HighEnd, LowStart, LowEnd}));
    setToolTips(kToolTips);
    loadSettings();
}

// Empty outside the survey edition, without a survey source, or with no active survey.
// shownRange() then shows plain metres and stepInUnits() stores nothing.
std::optional<int32_t> transmitMardisPropPage::surveyUnits() const {
    if (!app().traits().surveyEdition || !services().surveys) return std::nullopt;
    const std::optional<SurveyRecord> survey = services().surveys->getActiveSurvey();
    if (!survey) return std::nullopt;
    return survey->rangeUnits;
}

std::string transmitMardisPropPage::shownRange(float metres) const {
    const std::optional<int32_t> units = surveyUnits();
    return formatWhole(units ? metresToRangeUnits(metres, *units) : metres);
}

void transmitMardisPropPage::loadSettings() {
    const std::optional<int32_t> units = surveyUnits();
    if (units) member(RangeGroup).text = groupTitle(*units);
    const SubsystemConfig low = slot(1);
    const SubsystemConfig high = slot(2);
    // showSlot() comes before the range texts are set below, so that the whole-number texts are
    // the ones that remain.
    showSlot(LowOn, LowRange, low);
    showSlot(HighOn, HighRange, high);
    // Whole numbers, in the survey's units where it has them.
    member(LowRange).text = shownRange(low.PingRate);
    member(HighRange).text = shownRange(high.PingRate);
    low_.take(low);
    high_.take(high);
    pushPending_ = true;
}

void transmitMardisPropPage::refresh() {
    if (low_.differs(slot(1)) || high_.differs(slot(2))) loadSettings();
    pushIfPending();
    showSignalMeters();
}

// Passed to commitRange() as the limit for a typed value.
float transmitMardisPropPage::bound(int box, float value) const {
    // The survey edition types in the survey's units; without an active survey that gives 0,
    // which changes nothing.
    if (app().traits().surveyEdition) return clampRangeInUnits(services().surveys, value, nullptr);
    if (box == LowRange) return limitRange(value, 0);
    // The same trait selects kShortLadder in onSpin(), so typed and stepped high-frequency ranges
    // follow one rule. The low frequency is not affected by it.
    return limitRange(value, app().traits().shortHighFrequencyRanges ? 1 : 0);
}

void transmitMardisPropPage::onCommitBox(int id, std::optional<double> value) {
    if (id != LowRange && id != HighRange) return;
    const int s = id == LowRange ? 1 : 2;
    const float inForce = commitRange(s, value, [this, id](float v) { return bound(id, v); });
    member(id).text = shownRange(inForce);
}

void transmitMardisPropPage::stepInUnits(int s, int box, int delta) {
    const std::optional<int32_t> units = surveyUnits();
    if (units) {
        // Adding 0.5 before the whole-number conversion rounds to the nearest unit, so that a
        // range stored from a rung is found on that rung again. 100 ft is stored as 30.48 m; if
        // that converts back to 99.99, it still counts as 100 and the next step starts from there.
        const float current = static_cast<float>(saturatingInt(metresToRangeUnits(slot(s).PingRate, *units) + 0.5f));
        if (const std::optional<float> rung = ladderStep(kUnitsLadder, current, delta))
            storeRange(s, clampRangeInUnits(services().surveys, *rung, nullptr));
    }
    // Runs even when no rung was found or no survey is active, so the box shows what the slot
    // holds.
    member(box).text = shownRange(slot(s).PingRate);
}

void transmitMardisPropPage::onSpin(int id, int delta) {
    if (id != LowSpin && id != HighSpin) return;
    const int s = id == LowSpin ? 1 : 2;
    const int box = id == LowSpin ? LowRange : HighRange;
    // The survey edition leaves here, before the metre ladders below can apply.
    if (app().traits().surveyEdition) {
        stepInUnits(s, box, delta);
        return;
    }
    const bool shortHigh = id == HighSpin && app().traits().shortHighFrequencyRanges;
    // The ladders are arrays of different lengths and so of different types, which is why the
    // choice is between two calls and not between two ladders.
    const float inForce = shortHigh ? stepRange(s, delta, kShortLadder) : stepRange(s, delta, kLongLadder);
    member(box).text = shownRange(inForce);
}

void transmitMardisPropPage::onClick(int id) {
    // Slot numbers start at 1 and the transmit index at 0, so low is 1 and 0, high is 2 and 1.
    if (id == LowOn) switchTransmit(LowOn, 1, 0);
    else if (id == HighOn) switchTransmit(HighOn, 2, 1);
}

}  // namespace qv
