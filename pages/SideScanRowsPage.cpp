/*
 * Drives transmit pages made of rows, each tying a set of control ids to one sonar slot. The box
 * and spin handlers find the row from the control id, change its slot and show the range that
 * results. loadSettings copies what it shows of the slots, and rowsMoved compares those copies
 * with the slots to tell whether they have changed. The rate slider does not follow its own row:
 * whichever one moves, the change goes to the row sliderRow picks.
 */
#include "pages/SideScanRowsPage.h"

#include <algorithm>
#include <string>

#include "core/app/COkarn2App.h"
#include "pages/Ladder.h"
#include "pages/PageFormat.h"

namespace qv {

// shown_ gets one entry per row, in the same order, and is sized from rows_, which must therefore
// stay declared before it. The ladders are spans, not copies, so their arrays must outlive the
// page.
SideScanRowsPage::SideScanRowsPage(const ControlPageArgs& args, const ControlPageContext& context,
                                   const PageServices& services, MeterRules meters, std::vector<SideScanRow> rows,
                                   std::span<const float> upLadder, std::span<const float> downLadder)
    : SonarPage(args, context, services, meters),
      rows_(std::move(rows)),
      shown_(rows_.size()),
      upLadder_(upLadder),
      downLadder_(downLadder) {
    for (const SideScanRow& r : rows_) {
        addTransmitRow(r.on, "Sonar On", r.box, r.spin);
        if (r.slider == 0) continue;
        // The rate column starts hidden; the page shows the slider in use.
        if (r.rateLabel != 0) addControl(r.rateLabel, ui::ControlKind::Label, "Ping Rate (%):").visible = false;
        ui::FormControl& slider = addSlider(r.slider, 0, kSliderEnd);
        slider.lineStep = kSliderLine;
        slider.pageStep = kSliderPage;
        slider.visible = false;
        addControl(r.percent, ui::ControlKind::Text).visible = false;
    }
}

// Bands must be given low first, as ids and meter indexes follow from their order. With firstUnit
// 1692, band 1 gets labels 1696 to 1699, levels 2 and 3, and index 1 for its frequencies and
// duration.
void SideScanRowsPage::addStatusPart(int frequencyGroup, int durationGroup, int meterGroup, int firstUnit,
                                     std::initializer_list<BandMeters> bands) {
    static constexpr const char* kUnits[] = {"KHz  -", "KHz", "ms", "-"};
    addControl(frequencyGroup, ui::ControlKind::Group, "Frequencies");
    addControl(durationGroup, ui::ControlKind::Group, "Duration");
    addControl(meterGroup, ui::ControlKind::Group, "Signal Meter");
    std::vector<MeterText> meters;
    int band = 0;
    for (const BandMeters& b : bands) {
        for (int i = 0; i < 4; ++i) addControl(firstUnit + 4 * band + i, ui::ControlKind::Label, kUnits[i]);
        meters.insert(meters.end(), {{b.port, MeterValue::Level, 2 * band},
                                     {b.starboard, MeterValue::Level, 2 * band + 1},
                                     {b.start, MeterValue::FrequencyStart, band},
                                     {b.end, MeterValue::FrequencyEnd, band},
                                     {b.duration, MeterValue::Duration, band}});
        ++band;
    }
    setMeterTexts(std::move(meters));
}

// A slider id of 0 means the row has none, so it is kept from matching an id of 0.
const SideScanRow* SideScanRowsPage::rowOf(int id) const {
    for (const SideScanRow& r : rows_) {
        if (r.on == id || r.box == id || r.spin == id || (r.slider != 0 && r.slider == id)) return &r;
    }
    return nullptr;
}

// Prefers the row on the trait's slot; if no row with a slider has that slot, the first one with a
// slider serves.
const SideScanRow* SideScanRowsPage::sliderRow() const {
    const SideScanRow* first = nullptr;
    for (const SideScanRow& r : rows_) {
        if (r.slider == 0) continue;
        if (r.slot == app().traits().rateSliderSlot) return &r;
        if (!first) first = &r;
    }
    return first;
}

void SideScanRowsPage::showSlider() {
    const SideScanRow* r = sliderRow();
    if (!r) return;
    member(r->slider).value = 0;
    show({r->slider, r->percent}, true);
    if (r->rateLabel != 0) member(r->rateLabel).visible = true;
}

int SideScanRowsPage::percentNow() const {
    const SideScanRow* r = sliderRow();
    return r ? slot(r->slot).pingRatePercent() : 0;
}

bool SideScanRowsPage::rowsMoved() const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (shown_[i].differs(slot(rows_[i].slot))) return true;
    }
    return percentNow() != percent_;
}

void SideScanRowsPage::loadSettings() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const SubsystemConfig c = slot(rows_[i].slot);
        showSlot(rows_[i].on, rows_[i].box, c);
        shown_[i].take(c);
    }
    percent_ = percentNow();
    for (const SideScanRow& r : rows_) {
        // Each row with a percentage shows the same figure, that of the slider in use.
        if (r.percent != 0) member(r.percent).text = std::to_string(percent_);
    }
    pushPending_ = true;
}

// The control runs to 64, but a position of 64 is kept as 60, which limits the divisor to (5 * 60
// + 100) / 100 = 4; position 0 gives 1, the range unchanged.
int SideScanRowsPage::sliderPosition(int moved) {
    return std::clamp(moved, 0, kSliderHighest);
}

void SideScanRowsPage::onSlide(int, int position) {
    // Whichever slider moved, the one in use acts.
    const SideScanRow* r = sliderRow();
    if (!r) return;
    ui::FormControl& slider = member(r->slider);
    slider.value = sliderPosition(position);
    const float divisor = divisorAt(slider.value);
    change(r->slot, [divisor](SubsystemConfig& c) { c.PingRateDivisor = divisor; });
}

void SideScanRowsPage::onClick(int id) {
    const SideScanRow* r = rowOf(id);
    // rowOf also matches the row's box, spin and slider, so the id is checked again here.
    if (!r || r->on != id) return;
    switchTransmit(r->on, r->slot, r->flagBit);
    rowSwitched(*r, member(r->on).value != 0);
}

void SideScanRowsPage::onCommitBox(int id, std::optional<double> value) {
    const SideScanRow* r = rowOf(id);
    if (!r || r->box != id) return;
    // The box shows the range commitRange returns, which can differ from what was typed.
    member(r->box).text = formatRange(commitRange(r->slot, value, [this](float v) { return limitRange(v, 0); }));
}

void SideScanRowsPage::onSpin(int id, int delta) {
    const SideScanRow* r = rowOf(id);
    if (!r || r->spin != id) return;
    // A negative delta is the up arrow. PingRate holds the range here, and when the ladder has no
    // rung to go to nothing is stored.
    if (const std::optional<float> rung = ladderStep(delta < 0 ? upLadder_ : downLadder_, slot(r->slot).PingRate, delta))
        storeRange(r->slot, *rung);
    // Rewritten from the slot even without a step, so text typed but not committed gives way to
    // the stored range.
    member(r->box).text = formatRange(slot(r->slot).PingRate);
}

}  // namespace qv
