#pragma once
// The main frame's table of modeless child windows: per row one window (null while closed)
// and a keep-open flag (the three recording dialogs share one, the six image capture windows
// have one each, the diagnostic windows none), and for the floating readouts the position
// they open at. The slot operations (delete, close, refresh-or-close, reload-or-close), the
// common toggle and the passes of the periodic update and of Load Configuration run here;
// which rows a pass visits and in what order is ChildWindowTable's.
//
// Windows are made by the factory with the frame as parent, handed the frame as owner and
// shown. A window's own "Done" only clears its flag (through the owner); the next pass closes
// it. User-interface thread only.

#include <array>
#include <functional>
#include <memory>
#include <span>

#include "mainframe/ChildWindowFactory.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

class DisplaySettings;

// Writes a bathymetry display's open field into the display settings' bathymetry display record
// and marks the record changed (what the frame's setDisplayOpen hook does); None writes nothing.
void writeBathyDisplayOpen(DisplaySettings& store, BathyDisplayField field, bool open);

struct ReadoutPosition {
    int left = kReadoutResetLeft;
    int top = kReadoutResetTop;
    bool operator==(const ReadoutPosition&) const = default;
};

class ChildWindows {
public:
    struct Hooks {
        QWidget* parent = nullptr;                 // the frame
        ui::ChildWindowOwner* owner = nullptr;     // told by a window's "Done"
        // Whether a window is visible to the operator (shown, and the frame not minimised).
        std::function<bool(const ui::ChildWindow&)> isShown;
        // A floating readout ended by its own "Done": its check marks and position reset.
        std::function<void(const ReadoutSpec&)> readoutDone;
        // A bathymetry display's open field in the display settings.
        std::function<void(BathyDisplayField, bool open)> setDisplayOpen;
        // A window of the row was made (true) or deleted (false).
        std::function<void(ChildRow, bool exists)> windowLife;
        // Places a window just made, before it shows (so it is never seen elsewhere).
        std::function<void(ChildRow, ui::ChildWindow&)> place;
    };

    ChildWindows(const ChildWindowFactory& factory, Hooks hooks);
    // Closes every window still open (closeAll).
    ~ChildWindows();
    ChildWindows(const ChildWindows&) = delete;
    ChildWindows& operator=(const ChildWindows&) = delete;

    // channel: the capture channel of ConfigImageCapture (0..5), ignored for the other rows.
    bool isOpen(ChildRow row, int channel = 0) const { return window(row, channel) != nullptr; }
    ui::ChildWindow* window(ChildRow row, int channel = 0) const;
    bool keepOpen(ChildRow row, int channel = 0) const;
    void setKeepOpen(ChildRow row, int channel, bool keep);
    ReadoutPosition& position(ChildRow row);
    const ReadoutPosition& position(ChildRow row) const;

    // The slot operations.
    void deleteChild(ChildRow row, int channel = 0);
    void closeChild(ChildRow row, int channel = 0);
    void refreshOrCloseChild(ChildRow row, int channel = 0);
    void reloadOrCloseChild(ChildRow row, int channel = 0);

    // Opens the row's window: keep-open flag set, made, given the owner, placed, shown.
    ui::ChildWindow* open(ChildRow row, int channel = 0);
    // The common toggle of a command: an open window is closed (flag cleared), else one
    // opened. Returns whether the row is open afterwards.
    bool toggle(ChildRow row, int channel = 0);

    // One rule on one slot, and the steps of a pass in order.
    void apply(ChildRule rule, ChildRow row, int channel = 0);
    void runPass(std::span<const ChildPassStep> steps);

    // The slot holding a window.
    bool find(const ui::ChildWindow& window, ChildRow& row, int& channel) const;
    // The frame's end: every row's window closed, the diagnostic windows deleted, then the
    // capture windows of channels 0 to 5.
    void closeAll();
    // The same for the rows whose window class is plugged in (the install functions' windows):
    // the program calls it before the objects those windows read go.
    void closeInstalled();

private:
    struct Slot {
        std::unique_ptr<ui::ChildWindow> window;
        bool keepOpen = false;
        ReadoutPosition position;
    };
    Slot& slot(ChildRow row, int channel);
    const Slot& slot(ChildRow row, int channel) const;
    bool shown(const ui::ChildWindow& window) const;
    void closeDisplay(ChildRow row);
    void closeRows(bool onlyInstalled);

    const ChildWindowFactory& factory_;
    Hooks hooks_;
    std::array<Slot, kChildRowCount> rows_;
    std::array<Slot, kCaptureChannels> captures_;
};

}  // namespace qv
