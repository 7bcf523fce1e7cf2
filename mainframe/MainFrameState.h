#pragma once
// The main frame's own values with their start values: the layout flags, the option flags
// kept in the saved layout, the two flags that enable transmitting, what the toolbar
// arrangement and the menus last showed (so they change only what changed). The windows
// themselves (toolbars, boxes, status bars, child windows) are members of the frame; what the
// value boxes and the status bars last showed belongs to the quick controls and the status bar
// updater.

#include <array>
#include <climits>
#include <cstdint>

namespace qv {

struct MainFrameState {
    bool controlsVisible = true;  // the displays window's control panel is shown
    int sideMode = 0;             // 0 both sides, 1 port only, 2 starboard only
    bool menusTrimmed = false;
    bool hydrophoneSelectionConfirmed = false;
    bool popupKavrin = true;
    bool externalKavrin = false;
    bool onePPSWendrik = false;
    int transmitToolbarsShown = 1;
    int lastSizeType = 0;
    int lastSizeWidth = 0;
    int lastSizeHeight = 0;
    std::array<int, 4> shownPingState{-1, -1, -1, -1};
    bool pulseSelectionValid = false;
    bool hydrophoneSelectionSettled = true;
    int arrayChoicesReference = INT_MAX;
    int shownArrayChoiceCount = -1;
};

}  // namespace qv
