#pragma once
// The sonar configuration dialogs in the main frame: the makers of the rows "Select Installed
// Array" (SonarConfigSelection), "Configure Sonar Ports", "Sonar Heave" and "Sonar 1 PPS Input",
// which the frame's command table toggles ("Hydrophone &Selection", "&Ports", "&Heave Sensor",
// "&One PPS"). Called once by the program after it made the frame; the frame's passes refresh,
// reload and close them like every child window, and its periodic update opens the selection
// by itself on the models that ask for the installed array.

#include <functional>

#include "core/app/SystemType.h"

namespace qv {

class CMainFrame;
class NetworkManager;
class SonarIF;
class SonarOptionAccess;
class SystemInfoStore;

namespace ui {
class ModalRunner;
}

struct SonarDialogWiring {
    // What the dialogs read and send; must outlive the frame's windows.
    SonarOptionAccess& sonar;
    std::function<SystemType()> systemType;
    // Runs the confirmation of a new installed array.
    ui::ModalRunner& modalRunner;
};

void installSonarDialogs(CMainFrame& frame, SonarDialogWiring wiring);
// The same over the program's sonar facade, network manager and system-information store,
// which must outlive the frame.
void installSonarDialogs(CMainFrame& frame, SonarIF& sonar, NetworkManager& network, const SystemInfoStore& systemInfo,
                         std::function<SystemType()> systemType, ui::ModalRunner& modalRunner);

}  // namespace qv
