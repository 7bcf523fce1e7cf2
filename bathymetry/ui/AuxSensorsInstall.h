#pragma once
// The Auxiliary Sensors dialog in the main frame: the maker of its child-window row (the
// model in the modeless dialog frame with its layout) and the command "Auxiliary &Sensors"
// that toggles it. Called once by the program after it made the frame, on the models with
// bathymetry. While the window exists the frame keeps the engine's sensor statistics in the
// shared record; its periodic pass refreshes the dialog from it.

namespace qv {

class BathyProcessingState;
class ChildWindowFactory;
class EngineStatusRecords;

// Neither is owned; both must outlive the frame's windows.
struct AuxSensorsServices {
    BathyProcessingState& state;
    const EngineStatusRecords& engineStatus;
};

void installAuxSensorsDialog(ChildWindowFactory& factory, const AuxSensorsServices& services);

}  // namespace qv
