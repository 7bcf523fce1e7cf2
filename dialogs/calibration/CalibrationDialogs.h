#pragma once
// The sub-bottom multi-ping and reflection coefficient dialogs and the pulse calibration
// windows in the main frame: the makers of their child-window rows. Their commands
// ("&Multipulse", "Reflection &Coefficient", "&MultiPulse Calibration") are rows of the frame's
// command table. The frame's passes refresh, reload and close them like every child window;
// the program closes every installed window before the objects they use go.

#include <cstdint>
#include <functional>

#include "core/app/SystemType.h"

namespace qv {

class ChildWindowFactory;
class DisplaySettings;
class MultiPulseController;
class MultipingSettings;
class SonarAccess;
struct DisplayState;

struct CalibrationDialogWiring {
    SonarAccess& sonar;
    // SonarIF::applyPulseCalibration: the value (tenths of a dB) to a pulse channel.
    std::function<void(int32_t tenthsDb, int channel)> applyPulseCalibration;
    MultipingSettings& multiping;
    MultiPulseController& multiPulse;
    DisplaySettings& displaySettings;
    SystemType systemType = kNoSystemType;
    // The water sound speed (m/s).
    std::function<float()> soundSpeed;
    // The Disk page's stop of playback.
    std::function<void()> stopPlayback;
    std::function<void(int32_t frequency)> setActiveFrequency;
    // The display document's state of the displays window; null while there is none.
    std::function<DisplayState*()> displayState;
};

void installCalibrationDialogs(ChildWindowFactory& factory, CalibrationDialogWiring wiring);

}  // namespace qv
