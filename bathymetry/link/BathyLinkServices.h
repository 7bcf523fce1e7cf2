#pragma once
// What the engine link and its bus observers use of the program: the bathymetry state, the
// application object, the network manager (its settings, buses and the post of the bathymetry
// parameters to the sonar), the sonar facade, the display settings, the binning and general
// settings, storage's playback state, the program clock and the engine launcher. None is owned; each must outlive the link.

#include <cstdint>

namespace qv {

namespace net {
class OwnListeners;
}

class BathyBinningSettings;
class BathyProcessingState;
class COkarn2App;
class DisplaySettings;
class EngineLauncher;
class GeneralSettings;
class NetworkManager;
class ProgramClock;
class SonarIF;
class StorageAccess;

struct BathyLinkServices {
    BathyProcessingState& state;
    const COkarn2App& app;
    NetworkManager& network;
    SonarIF& sonar;
    const DisplaySettings& displaySettings;
    BathyBinningSettings& binning;
    const GeneralSettings& general;
    StorageAccess& storage;
    ProgramClock& clock;
    EngineLauncher& launcher;
    // While the engine is absent, launch tries are at least this far apart (program clock).
    int64_t relaunchSpacingMs = 5000;
    // The program's own listening ports, where the engine link's listener is entered. Null:
    // none.
    net::OwnListeners* ownListeners = nullptr;
};

}  // namespace qv
