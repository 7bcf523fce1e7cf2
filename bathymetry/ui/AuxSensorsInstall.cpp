#include "bathymetry/ui/AuxSensorsInstall.h"

#include <memory>

#include "bathymetry/auxsensors/AuxSensorRows.h"
#include "bathymetry/auxsensors/SituationDisplaysAndOptions.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "mainframe/ChildWindowFactory.h"
#include "ui/FormLayout.h"

namespace qv {
namespace {

// The dialog's selection is the bathymetry state's: a write counts a change, which the engine
// link sends on.
class StateAuxSelection final : public AuxSelectionAccess {
public:
    explicit StateAuxSelection(BathyProcessingState& state) : state_(state) {}
    AuxSensorSelection getAuxSelection() const override { return state_.getAuxSelection(); }
    void setAuxEntry(AuxEntry entry, int32_t value) override { state_.setAuxEntry(entry, value); }
    int32_t getAuxChangeCount() const override { return state_.getAuxChangeCount(); }

private:
    BathyProcessingState& state_;
};

// "Auxiliary Sensors" is also ended by its close box (as by "Done").
class AuxSensorsWindow final : public ui::ModelessConfigDialog {
public:
    AuxSensorsWindow(std::unique_ptr<ui::FormModel> model, const ui::FormLayout& layout, const Frame& frame,
                     QWidget* parent)
        : ModelessConfigDialog(std::move(model), layout, frame, parent) {
        setCloseBox(true);
    }
};

// One grid: the label, the combo (none on the NMEA row) and the three counts of each row.
ui::FormLayout auxSensorsLayout() {
    ui::LayoutGroup group;
    group.grid = true;
    group.rows.push_back({{0, ""}, {0, ""}, {0, "Total"}, {0, "Not Processed"}, {0, "Average Rate (Hz)"}});
    for (const auxsensors::AuxSensorRow& row : auxsensors::rows()) {
        group.rows.push_back({{0, row.label},
                              row.combo ? ui::LayoutCell{row.combo} : ui::LayoutCell{0, ""},
                              {row.totalText},
                              {row.notProcessedText},
                              {row.rateText}});
    }
    return {{std::move(group)}, true};
}

}  // namespace

void installAuxSensorsDialog(ChildWindowFactory& factory, const AuxSensorsServices& services) {
    auto selection = std::make_shared<StateAuxSelection>(services.state);
    const EngineStatusRecords& status = services.engineStatus;
    factory.plugForm<AuxSensorsWindow>(
        ChildRow::SituationDisplaysAndOptions,
        [selection, &status](const ChildWindowRequest&) {
            return std::make_unique<SituationDisplaysAndOptions>(*selection, status);
        },
        auxSensorsLayout);
}

}  // namespace qv
