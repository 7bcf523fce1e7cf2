#pragma once
// What the bathymetry displays use of the program: the display settings (the bathymetry
// display record), the display data queues (the point lists they draw), the binning settings (the method, the gates they draw and edit),
// the bathymetry state (swath and altitude limits) and the engine's status records (the
// results display's counters; may be null). None is owned; each must outlive the displays.

namespace qv {

class BathyBinningSettings;
class BathyProcessingState;
class DisplayDataQueues;
class DisplaySettings;
class EngineStatusRecords;

struct BathyDisplayServices {
    DisplaySettings& settings;
    DisplayDataQueues& queues;
    BathyBinningSettings& binning;
    const BathyProcessingState& state;
    EngineStatusRecords* engineStatus = nullptr;
};

}  // namespace qv
