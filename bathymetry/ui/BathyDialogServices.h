#pragma once
// What the bathymetry configuration dialogs use of the program: the bathymetry state (the
// parameter record and its processing block, the array information folder), the binning
// settings, the display settings (the bathymetry display's filter view, the TVG of a display
// channel), the recording control in force (the binning locks while recording), the
// application (the bathymetry frequency, the remote topside rule), the transmit state of the
// sonar's slots and the folder chooser of "Browse ...". None is owned; each must outlive the
// dialogs.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class BathyBinningSettings;
class BathyProcessingState;
class COkarn2App;
class DisplaySettings;
class StorageIF;

struct BathyDialogServices {
    BathyProcessingState& state;
    BathyBinningSettings& binning;
    DisplaySettings& displaySettings;
    StorageIF& storage;
    const COkarn2App& app;
    // SonarOn of a slot's subsystem configuration (slots 1 and 2); unset: 0.
    std::function<int32_t(int slot)> sonarOn = {};
    // Opens the folder chooser at the folder: true with the chosen folder written into it,
    // false (folder unchanged) when the operator cancelled. Unset: always cancelled.
    std::function<bool(std::string& folder)> chooseFolder = {};
};

}  // namespace qv
