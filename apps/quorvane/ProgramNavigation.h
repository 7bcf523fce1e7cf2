#pragma once
// The program's navigation input with its neighbours, and its settings as the own-format
// start records and playback reach them. Configuration management loads, saves and starts
// it through the subsystem table; the wiring stops its readers when the subsystems stop.
// It must go after the recorder and playback, which read its settings.

#include "apps/quorvane/ProgramNavigationNeighbours.h"
#include "navigation/merge/NavigationInput.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class MessageProcessor;

namespace config {
class SubsystemTable;
}

class ProgramNavigation {
public:
    // The merge goes onto sonarInputBus when the table starts the input; the bus must
    // outlive this object.
    ProgramNavigation(COkarn2App& app, GeneralSettings& general, StorageAccess& storage, TimeSync& sync,
                      MessageProcessor& sonarInputBus);

    // Registers the input's load, save and start steps; this object must outlive their use.
    void wire(config::SubsystemTable& table);

    NavigationInput& input() { return input_; }
    NavSettingsAccess& settings() { return settings_; }

private:
    GeneralSettings& general_;
    MessageProcessor& sonarInputBus_;
    ProgramNavigationNeighbours neighbours_;
    NavigationInput input_{neighbours_};
    NavSettingsOf<NavigationInput> settings_{input_};
};

}  // namespace qv
