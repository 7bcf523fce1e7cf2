#pragma once
// The main frame's own values with their start values: what the toolbar and status logic last
// showed (so they repaint only what changed), the layout flags, the option flags kept in the
// saved layout, the two flags that enable transmitting, and the counters of the health
// evaluation and the status bar. The windows themselves (toolbars, boxes, status bars, child
// windows) are members of the frame.

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

namespace qv {

// The shownRange entry of a sonar slot: slots 1, 2, 3, then slot 0's rate.
inline int shownRangeIndex(int slot) {
    return slot == 0 ? 3 : slot - 1;
}

struct MainFrameState {
    bool controlsVisible = true;  // the displays window's control panel is shown
    int sideMode = 0;             // 0 both sides, 1 port only, 2 starboard only
    // What the toolbar boxes last showed: the range of slots 1, 2, 3 and slot 0's rate (type
    // 18: slot 1 in yards; type 62: in the survey's units), and per gain set (A, B, C) the user
    // gain with its reference gain and the TVG. Nothing shown yet: the first update prints.
    std::array<float, 4> shownRange{-1.0f, -1.0f, -1.0f, -1.0f};
    std::array<std::optional<std::pair<int, float>>, 3> shownGain{};
    std::array<std::optional<int>, 3> shownTvg{};
    float shownManualSpeed = -1.0f;
    float shownManualDepth = -1.0f;
    int manualDepthBoxState = -1;
    int manualSpeedBoxState = -1;
    uint32_t shownFaceColour = 0;
    uint32_t shownTextColour = 0;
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
    int statusTick = 0;
    std::array<int, 8> shownPaneState{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000};
};

}  // namespace qv
