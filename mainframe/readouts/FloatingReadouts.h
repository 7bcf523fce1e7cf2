#pragma once
// The floating readouts of the main frame (depth, pitch and roll, and the others of the
// model): their commands toggle them with their check marks in the "&View" menu, a readout
// ended by its own "Done" forgets its place, and the saved layout says which are open and
// where they stand. The windows themselves and their stored places live in the frame's child
// window table; where a readout opens is the frame's window placement.
// User-interface thread only.

#include <functional>
#include <utility>

#include "core/config/WindowLayout.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

class ChildWindows;

class FloatingReadouts {
public:
    // Sets the check mark of a menu command (in the "&View" menu).
    using CheckMenuItem = std::function<void(int command, bool on)>;

    FloatingReadouts(ChildWindows& children, CheckMenuItem checkMenuItem)
        : children_(children), checkMenuItem_(std::move(checkMenuItem)) {}

    // A readout's command: the readout opens or closes, and its check marks follow.
    void toggle(ChildRow row);
    // Opens a readout that is not open yet (a click on its status pane).
    void open(ChildRow row);
    // A readout ended by its own "Done": its check marks go and it forgets its place.
    void ended(const ReadoutSpec& readout);
    // Reopens the readouts the saved layout had open.
    void restore();
    // The readouts' part of the layout read at start-up: which are to open, and where.
    void applyLayout(const config::WindowLayout& layout);
    // The readouts' part of the layout to save: which are open, and where they stand now.
    void fillLiveLayout(config::LiveLayout& live);

private:
    ChildWindows& children_;
    CheckMenuItem checkMenuItem_;
};

}  // namespace qv
