#pragma once
// The Auxiliary Sensors dialog without its window: per sensor row a combo choosing which
// source the bathymetry engine takes (an entry of the AuxSensorSelection) and the engine's
// counts of that source (EngineSensorStatistics, 3061).
//
// Every choice in a combo writes the row's entry back, also when it did not change, so the
// selection goes to the engine again. refresh (the frame's periodic pass while shown) reloads
// the combos when the selection's change count moved (a settings file loaded), and shows the
// last statistics the program kept. The statistics are only read from the program's shared
// record, as a copy: the bus side never reaches the dialog, which may be going at any moment.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "ui/FormModel.h"

namespace qv {

class EngineStatusRecords;

// The selection the dialog edits: the program fills it over its bathymetry state.
class AuxSelectionAccess {
public:
    virtual ~AuxSelectionAccess() = default;
    virtual AuxSensorSelection getAuxSelection() const = 0;
    // Sets one entry in one step (a whole selection that arrives meanwhile keeps its other
    // entries) and counts one change, also when the value is the same: the engine gets the
    // selection again.
    virtual void setAuxEntry(AuxEntry entry, int32_t value) = 0;
    virtual int32_t getAuxChangeCount() const = 0;
};

class SituationDisplaysAndOptions : public ui::FormModel {
public:
    // Both must outlive the dialog.
    SituationDisplaysAndOptions(AuxSelectionAccess& selection, const EngineStatusRecords& status);

    // Reloads the selections when their change count moved, then updateStatus.
    void refresh() override;
    // After Load Configuration: the combos are filled and selected again.
    void loadSettings() override;
    // The texts from the latest statistics; the combos when their selections are not loaded.
    void updateStatus();
    bool selectionsLoaded() const { return selectionsLoaded_; }

private:
    void refreshSelections();
    void onSelectItem(int id, int index) override;

    AuxSelectionAccess& selection_;
    const EngineStatusRecords& status_;
    int32_t seenChangeCount_ = 0;
    bool selectionsLoaded_ = false;
    std::vector<ui::ToolTipText> toolTips_;
};

}  // namespace qv
