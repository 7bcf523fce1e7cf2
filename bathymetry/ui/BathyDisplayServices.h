#pragma once
// What the bathymetry displays use of the program: the display store (their queues and the
// bathymetry display record), the binning settings (the method, the gates they draw and edit),
// the bathymetry state (swath and altitude limits) and the engine's status records (the
// results display's counters; may be null). None is owned; each must outlive the displays.

namespace qv {

class BathyBinningSettings;
class BathyProcessingState;
class DisplayStore;
class EngineStatusRecords;

struct BathyDisplayServices {
    DisplayStore& store;
    BathyBinningSettings& binning;
    const BathyProcessingState& state;
    EngineStatusRecords* engineStatus = nullptr;
};

}  // namespace qv
