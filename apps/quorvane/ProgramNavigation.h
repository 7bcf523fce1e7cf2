#pragma once
// The program's navigation input with its neighbours, and its settings as the own-format
// start records and playback reach them. Configuration management loads, saves and starts
// it through the subsystem table; its readers end when it goes. It must go after the recorder
// and playback, which read its settings.

#include <functional>

#include "apps/quorvane/ProgramNavigationNeighbours.h"
#include "core/config/Subsystem.h"
#include "navigation/merge/NavigationInput.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class MessageProcessor;
class ProgramClock;

class ProgramNavigation final : public config::Subsystem {
public:
    // The merge goes onto sonarInputBus when the table starts the input; the bus must
    // outlive this object.
    // portArrayElements: the bathymetry parameters' number of port array elements (none: 0).
    ProgramNavigation(COkarn2App& app, GeneralSettings& general, StorageAccess& storage, ProgramClock& clock,
                      TimeSync& sync, MessageProcessor& sonarInputBus, std::function<int()> portArrayElements = {});

    void loadSettings() override { input_.loadSettings(); }
    void saveSettings() override { input_.saveSettings(); }
    // The general settings start before it: the mark number in force is not an event.
    void start() override;

    NavigationInput& input() { return input_; }
    NavSettingsAccess& settings() { return settings_; }

private:
    GeneralSettings& general_;
    MessageProcessor& sonarInputBus_;
    ProgramNavigationNeighbours neighbours_;
    NavigationInput input_;
    NavSettingsOf<NavigationInput> settings_{input_};
};

}  // namespace qv
