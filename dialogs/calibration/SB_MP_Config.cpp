/*
 * Lets the operator switch sub-bottom multi-ping on or off and set the three distances that go
 * with it. The multiping settings record is the master copy: handlers read it afresh, change one
 * field and store it, while refresh compares it with the values last shown and reloads the
 * controls when something else changed it. Switching the mode also writes the pulse mode into the
 * sub-bottom slot, and an alternate pulse in that slot removes the active mode from the list.
 */
#include "dialogs/calibration/SB_MP_Config.h"

#include <algorithm>
#include <cmath>

#include "core/sonar/SubsystemConfig.h"
#include "dialogs/calibration/CalibrationFormat.h"
#include "display/multiping/MultipingSettings.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

constexpr int kSubBottomSlot = 0;

constexpr ui::ToolTipText kToolTips[] = {
    {sbmpctl::kWatercolumnBox, "Minimum amount of water column data desired"},
    {sbmpctl::kSubBottomBox, "Amount of Sub-Bottom data desired"},
    {sbmpctl::kModeList, "Operational Mode"},
};

// Joins a box to the record field it edits and to the range accepted there, so that loading,
// comparing and committing can share one loop.
struct DistanceBox {
    int id;
    float MultipingRecord::*field;
    float min, max;
};

// The position in this table is also the index into distanceTexts and loaded_, so a new row needs
// room in both arrays.
constexpr DistanceBox kDistances[] = {
    {sbmpctl::kWatercolumnBox, &MultipingRecord::WatercolumnPerPing, SB_MP_Config::kMinWatercolumn,
     SB_MP_Config::kMaxWatercolumn},
    {sbmpctl::kSubBottomBox, &MultipingRecord::SBPerPing, SB_MP_Config::kMinSubBottom, SB_MP_Config::kMaxSubBottom},
    {sbmpctl::kHysteresisBox, &MultipingRecord::Hysteresis, SB_MP_Config::kMinHysteresis,
     SB_MP_Config::kMaxHysteresis},
};

std::string printedDistance(float metres) { return printedAs("%5.0f", metres); }

}  // namespace

SB_MP_Config::SB_MP_Config(MultipingSettings& multiping, SonarAccess& sonar) : multiping_(multiping), sonar_(sonar) {
    setToolTips(kToolTips);
    for (const DistanceBox& d : kDistances) addRealBox(d.id, d.min, d.max);
    for (size_t i = 0; i < std::size(kDistances); ++i) bindText(kDistances[i].id, distanceTexts[i]);
    addList(sbmpctl::kModeList).reportOnLeave = true;
    loadSettings();
}

void SB_MP_Config::loadSettings() {
    const MultipingRecord record = multiping_.get();
    for (size_t i = 0; i < std::size(kDistances); ++i) {
        // The exact float is kept beside its rounded text, because refresh compares values and not
        // what the box shows.
        loaded_[i] = record.*kDistances[i].field;
        distanceTexts[i] = printedDistance(loaded_[i]);
    }
    pushPending_ = true;
}

void SB_MP_Config::refresh() {
    updateData(true);
    const MultipingRecord record = multiping_.get();
    // A non-empty pulse name in the slot counts as an alternate pulse in use.
    const bool alternate = !fixedText(sonar_.getSubsystemConfig(kSubBottomSlot).AlternatePulse).empty();
    // The list is rebuilt only when its content or selection can differ, or when it has not been
    // filled yet.
    if (record.Algorithm != shownAlgorithm_ || alternate != alternatePulse_ || !listFilled_) {
        alternatePulse_ = alternate;
        fillModeList();
    }
    for (size_t i = 0; i < std::size(kDistances); ++i) {
        // One changed distance reloads all three, so the search can stop at the first difference.
        // Commits made here update loaded_ themselves and cause no reload.
        if (record.*kDistances[i].field != loaded_[i]) {
            loadSettings();
            break;
        }
    }
    pushIfPending();
}

// Items and itemCodes must stay in step, since onSelectItem turns a position into a mode code
// through them.
void SB_MP_Config::fillModeList() {
    const MultipingRecord record = multiping_.get();
    ui::FormControl& list = member(sbmpctl::kModeList);
    list.items = {kDisabledItem};
    list.itemCodes = {0};
    // Multiple pings need the one pulse: an alternate pulse rules them out.
    if (!alternatePulse_) {
        list.items.emplace_back(kActiveItem);
        list.itemCodes.push_back(1);
    }
    // With an alternate pulse the list has one item, so a stored mode 1 is shown as the disabled
    // item while the record keeps 1. An algorithm other than 0 or 1 selects nothing.
    if (record.Algorithm == 0 || record.Algorithm == 1)
        list.value = record.Algorithm == 1 && list.items.size() > 1 ? 1 : 0;
    else
        list.value = -1;
    shownAlgorithm_ = record.Algorithm;
    listFilled_ = true;
}

void SB_MP_Config::onSelectItem(int id, int index) {
    if (id != sbmpctl::kModeList) return;
    const ui::FormControl& list = member(id);
    if (index < 0 || static_cast<size_t>(index) >= list.itemCodes.size()) return;
    chooseMode(list.itemCodes[static_cast<size_t>(index)]);
}

void SB_MP_Config::chooseMode(int code) {
    if (code != 0 && code != 1) return;
    MultipingRecord record = multiping_.get();
    // Choosing the mode already in force writes nothing, so the slot's window settings are not
    // reset by a repeated choice.
    if (record.Algorithm == code) return;
    record.Algorithm = code;
    multiping_.set(record);
    // Recorded at once so that the next refresh does not take this change for one made elsewhere.
    shownAlgorithm_ = code;
    sonar_.changeSlot(kSubBottomSlot, [code](SubsystemConfig& config) {
        if (code == 0) {
            // Single pings record the whole window again.
            config.PulseMode = 0;
            config.ADCDelay = 0;
            config.ADCDepth = 0;
        } else {
            config.PulseMode = 1;
        }
    });
}

void SB_MP_Config::onCommitBox(int id, std::optional<double> value) { commitDistance(id, value); }

void SB_MP_Config::commitDistance(int id, std::optional<double> value) {
    for (size_t i = 0; i < std::size(kDistances); ++i) {
        const DistanceBox& d = kDistances[i];
        if (d.id != id) continue;
        // Reading the whole record just before the change keeps the other fields as they are now,
        // not as they were when the dialog loaded.
        MultipingRecord record = multiping_.get();
        float inForce = record.*d.field;
        // An empty or NaN entry leaves the record alone, and the box gets the value in force back.
        // A number outside the range becomes the nearest limit.
        if (value && !std::isnan(*value)) {
            inForce = static_cast<float>(std::clamp(*value, static_cast<double>(d.min), static_cast<double>(d.max)));
            // An unchanged distance is not stored again, so leaving a box without an edit does not
            // touch the settings.
            if (inForce != record.*d.field) {
                record.*d.field = inForce;
                multiping_.set(record);
            }
        }
        loaded_[i] = inForce;
        distanceTexts[i] = printedDistance(inForce);
        return;
    }
}

ui::FormLayout sbMultipingLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{sbmpctl::kModeList, {}, true}}}});
    layout.groups.push_back({.rows = {{Cell{0, "Water Column Data per Ping in Meters:"}, Cell{sbmpctl::kWatercolumnBox, {}}},
                                      {Cell{0, "Sub-Bottom Data per Ping in Meters:"}, Cell{sbmpctl::kSubBottomBox, {}}},
                                      {Cell{0, "Hysteresis in Meters:"}, Cell{sbmpctl::kHysteresisBox, {}}}},
                             .grid = true});
    return layout;
}

}  // namespace qv
