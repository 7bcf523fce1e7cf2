#pragma once
// The sonar configuration dialogs in the main frame: the makers of the rows "Select Installed
// Array" (SonarConfigSelection), "Configure Sonar Ports", "Sonar Heave" and "Sonar 1 PPS Input",
// which the frame's command table toggles ("Hydrophone &Selection", "&Ports", "&Heave Sensor",
// "&One PPS"). Called once by the program after it made the frame; the frame's passes refresh,
// reload and close them like every child window, and its periodic update opens the selection
// by itself on the models that ask for the installed array.

#include "core/app/SystemType.h"

namespace qv {

class ChildWindowFactory;
class HydrophoneSelectionOwner;
class SonarOptionAccess;
struct MainFrameState;

namespace ui {
class ModalRunner;
}

// All must outlive the frame's windows.
struct SonarDialogWiring {
    // What the dialogs read and send (the program's is SonarOptionsOfProgram).
    SonarOptionAccess& sonar;
    SystemType systemType = kNoSystemType;
    // Runs the confirmation of a new installed array.
    ui::ModalRunner& modalRunner;
    // The frame that prompts for the installed array, and its option flags as it holds them
    // ("externalKavrin": the selection's description; "onePPSWendrik": the one-PPS choices).
    HydrophoneSelectionOwner& selectionOwner;
    const MainFrameState& frameState;
};

void installSonarDialogs(ChildWindowFactory& factory, const SonarDialogWiring& wiring);

}  // namespace qv
