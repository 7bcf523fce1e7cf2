#pragma once
// The bathymetry windows' part of the main frame's saved layout: which of the three
// bathymetry displays and of the two bathymetry parameter dialogs were open at exit and where
// they stood, and reopening them at the next start (or at a layout reset that restores the
// saved windows). A display saved without a place of its own opens at its default place
// beside the others, placed again once the window manager has framed the frame. The windows
// themselves live in the frame's child window table; where a display opens is the frame's
// window placement.
// User-interface thread only.

#include <array>
#include <functional>
#include <utility>

#include "core/config/WindowLayout.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

class ChildWindows;
class ChildWindowPlacement;

class SavedBathyWindows {
public:
    // Notes in the display settings that a bathymetry display is open.
    using SetDisplayOpen = std::function<void(BathyDisplayField field, bool open)>;

    SavedBathyWindows(ChildWindows& children, ChildWindowPlacement& placement, SetDisplayOpen setDisplayOpen)
        : children_(children), placement_(placement), setDisplayOpen_(std::move(setDisplayOpen)) {}

    // The bathymetry windows' part of the layout read at start-up: which are to open, and where.
    void applyLayout(const config::WindowLayout& layout);
    // Reopens the windows the saved layout had open and that are not open yet: the displays,
    // then the basic parameter dialog, else the advanced one (never both).
    void restore();
    // The bathymetry windows' part of the layout to save: where each kept open stands now;
    // none for the others.
    void fillLiveLayout(config::LiveLayout& live) const;

private:
    ChildWindows& children_;
    ChildWindowPlacement& placement_;
    SetDisplayOpen setDisplayOpen_;
    std::array<bool, config::kBathyWindowCount> visible_{};
    std::array<settings::WindowPlacementRecord, config::kBathyWindowCount> saved_{};
};

}  // namespace qv
