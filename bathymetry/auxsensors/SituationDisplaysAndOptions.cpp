/*
 * Fills the rows' combos and texts from the stored selection and the engine's latest statistics,
 * and writes an operator's choice back. Both refresh and loadSettings end in updateStatus, which
 * renews the texts on every call but the combos only while selectionsLoaded_ is false;
 * refreshSelections sets that flag again. A choice goes the other way, from onSelectItem to
 * setAuxEntry, whose change count then makes the next refresh reload the combos from what was
 * stored.
 */
#include "bathymetry/auxsensors/SituationDisplaysAndOptions.h"

#include <cstring>

#include "bathymetry/auxsensors/AuxSensorRows.h"
#include "core/preprocess/EngineStatusRecords.h"

namespace qv {

SituationDisplaysAndOptions::SituationDisplaysAndOptions(AuxSelectionAccess& selection,
                                                         const EngineStatusRecords& status)
    : selection_(selection), status_(status), seenChangeCount_(selection.getAuxChangeCount()) {
    for (const auxsensors::AuxSensorRow& row : auxsensors::rows()) {
        if (row.combo != 0) {
            // A choice writes the entry, and so do the popup closing and the focus leaving once
            // the operator moved the selection.
            ui::FormControl& combo = addList(row.combo);
            combo.value = -1;
            combo.reportOnLeave = true;
            toolTips_.push_back({row.combo, "The source of this sensor the bathymetry engine uses"});
        }
        for (int id : {row.totalText, row.notProcessedText, row.rateText}) addControl(id, ui::ControlKind::Text);
    }
    setToolTips(toolTips_);
    // The combos are filled and selected, and the texts shown, at the first refresh.
}

void SituationDisplaysAndOptions::refresh() {
    // The count is taken before the selection is read, so a change landing in between costs one
    // more reload at the next pass instead of being missed.
    const int32_t count = selection_.getAuxChangeCount();
    if (count != seenChangeCount_) {
        seenChangeCount_ = count;
        selectionsLoaded_ = false;
    }
    updateStatus();
}

void SituationDisplaysAndOptions::loadSettings() {
    selectionsLoaded_ = false;
    updateStatus();
}

void SituationDisplaysAndOptions::updateStatus() {
    EngineSensorStatistics statistics;
    const auto record = status_.sensorStatus();
    std::memcpy(&statistics, record.body.data(), sizeof statistics);
    for (auxsensors::RowTexts& t : auxsensors::statisticsTexts(statistics)) member(t.id).text = std::move(t.text);
    if (!selectionsLoaded_) refreshSelections();
    pushPending_ = true;
    pushIfPending();
}

void SituationDisplaysAndOptions::refreshSelections() {
    const AuxSensorSelection current = selection_.getAuxSelection();
    for (const auxsensors::AuxSensorRow& row : auxsensors::rows()) {
        if (row.combo == 0) continue;
        ui::FormControl& combo = member(row.combo);
        const auxsensors::ComboItems& items = auxsensors::comboItems(row.choices);
        combo.items = items.texts;
        combo.itemCodes = items.values;
        // An entry value without an item, such as 300 for a source, leaves the combo with no
        // selection (-1).
        combo.value = auxsensors::itemOfValue(row.choices, current[row.entry]).value_or(-1);
    }
    selectionsLoaded_ = true;
}

void SituationDisplaysAndOptions::onSelectItem(int id, int index) {
    const auxsensors::AuxSensorRow* row = auxsensors::rowOfCombo(id);
    if (!row) return;
    const std::optional<int32_t> value = auxsensors::valueOfItem(row->choices, index);
    // With no item selected there is nothing to write, and the stored entry stays as it was.
    if (!value) return;
    // Written also when unchanged: the engine gets the selection again.
    selection_.setAuxEntry(row->entry, *value);
}

}  // namespace qv
