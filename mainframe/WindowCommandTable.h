#pragma once
// The main frame's window and dialog commands as one table: per command id the rule its
// handler runs and, for the commands that open a modeless window, the row it toggles for the
// running model (the model's frame-trait columns choose where the class differs by type).
// The frame registers every command of the table once; the install functions of the window
// folders only plug the windows' makers. A few commands are answered by the part of the
// program that owns their window (the diagnostic window, by the sonar health evaluation).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

class SonarAccess;

enum class WindowCommandRule : uint8_t {
    Toggle,            // the row chosen for the model is closed when open, else opened
    Readout,           // a floating readout: toggled, placed and its check marks set
    PulseCalibration,  // the toggle, then the calibrating slots switched on the sonar
    ImageCapture,      // the capture window of a channel
    SideMode,          // which sides of the side-scan waterfalls are shown
    Controls,          // the control panel shown or hidden
    Waterfall,         // a floating waterfall frame between normal and minimised
    Transport,         // a button of the Disk page, where there is one
    Plugged,           // answered by the part of the program that owns the window
};

enum class DiskOperation : uint8_t { Play, Pause, StopPlayback, FastForward, Record, StopRecord, NewFile };

// What the choice of a window depends on besides the model.
struct WindowChoice {
    SystemType systemType = kNoSystemType;
    bool expandedSerialOptions = false;  // "General" "ExpandedSerialOptions" is 1
};

struct WindowCommand {
    int id;
    WindowCommandRule rule;
    // Toggle, Readout, PulseCalibration: the row for a model; none where the model has no
    // such window.
    std::optional<ChildRow> (*row)(const WindowChoice&) = nullptr;
    // SideMode: the mode; ImageCapture: the channel; Waterfall: the floating frame (as
    // FloatingFrameSlot numbers it); Transport: the DiskOperation.
    int argument = 0;
    std::string_view name = {};  // ImageCapture: the capture window's name
};

std::span<const WindowCommand> windowCommands();
const WindowCommand* windowCommand(int id);
// The row a command opens for a model; none for a command without a window or a model without
// one.
std::optional<ChildRow> windowRowFor(int id, const WindowChoice& choice);

// The rows behind the per-type columns.
ChildRow childRowOf(DisplayDialog dialog);  // None: no row (the caller checks first)
ChildRow childRowOf(RecordDialog dialog);
ChildRow childRowOf(ConnectionWindow window);
std::optional<ChildRow> childRowOf(SerialPortsDialog dialog);
ChildRow childRowOf(AdvancedControls controls);
std::optional<ChildRow> childRowOf(ExternalDeviceDialog dialog);
std::optional<ChildRow> childRowOf(PulseCalibrationDialog dialog);

// After the pulse calibration window opened (opened) or closed. While it is open the
// calibrating slots hold back the sonar's automatic pulse choice (PulseReselect -1), and the
// two-frequency models calibrate one frequency alone (the other one off); closing asks for one
// new automatic choice (1) and leaves transmission as it is. Each slot is changed in its own
// step; the facade's next send carries them, on every model. The two-frequency window has
// sent its own switch (and the automatic pulse choice it makes) before this holds the choice
// back: its calibration commands go after the changes made before them.
void switchCalibrationSlots(CalibrationSlots calibrating, bool opened, SonarAccess& sonar);

// The floating waterfall frame the motion-tolerant command switches: it is also hidden while
// minimised.
inline constexpr int kMotionTolerantFrame = 0;

}  // namespace qv
