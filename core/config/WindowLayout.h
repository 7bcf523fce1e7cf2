#pragma once
// Window placements stored in the configuration file, one section per window. Reading fills a
// WindowLayout that the main frame, the display window and the floating frames apply; saving
// takes a snapshot of the live windows, in which an absent window is an empty optional.
// Both read and write the current application profile.

#include <array>
#include <cstdint>
#include <optional>

#include "common/settings/WindowPlacement.h"

namespace qv::settings {
class Profile;
}

namespace qv::config {

// The system's window placement record, stored key by key.
using settings::WindowPlacementRecord;

struct LayoutRect {
    int32_t left, top, right, bottom;
    bool operator==(const LayoutRect&) const = default;
};

enum class FloatingFrame { MT, L, H, VH, SB0, SB1 };
inline constexpr int kFloatingFrameCount = 6;
enum class BathyWindow { Interferometry, Binning, Seafloor, BathyParameters, AdvBathyParameters };
inline constexpr int kBathyWindowCount = 5;
// cable counter, altitude, depth, ice, water depth, pitch/roll
inline constexpr int kFloatingReadoutCount = 6;

struct FloatingReadoutPlacement {
    bool active = false;
    int32_t rectLeft = 0;
    int32_t rectTop = 43;
    bool operator==(const FloatingReadoutPlacement&) const = default;
};

// What the layout defaults depend on (copied from the application object).
struct LayoutInputs {
    int bathyFrequency = 0;
    int displayLayout = 0;
    int waterfallArrangement = 0;
    int screenWidth = 0;
    int screenHeight = 0;
};

struct WindowLayout {
    bool maximized = false;
    int32_t specialDisplay = 0;  // the pane frame's special arrangement code (0 none, 1..3)
    WindowPlacementRecord mainFrame;
    std::array<bool, kBathyWindowCount> bathyVisible{};
    std::array<WindowPlacementRecord, kBathyWindowCount> bathyWindows{};
    std::array<WindowPlacementRecord, kFloatingFrameCount> floatingFrames{};
    std::array<FloatingReadoutPlacement, kFloatingReadoutCount> readouts{};
    bool popupKavrin = true;
    bool externalKavrin = false;
    bool onePPSWendrik = false;
};

// The live windows at save time. An absent bathymetry window or floating frame writes only its
// "visible" 0; an absent readout writes inactive at left 0, top 43.
struct LiveLayout {
    bool maximized = false;
    int32_t specialDisplay = 0;  // the pane frame's special arrangement code (0 none, 1..3)
    WindowPlacementRecord mainFrame;
    std::array<std::optional<WindowPlacementRecord>, kBathyWindowCount> bathyWindows{};
    std::array<std::optional<WindowPlacementRecord>, kFloatingFrameCount> floatingFrames{};
    std::array<std::optional<FloatingReadoutPlacement>, kFloatingReadoutCount> readouts{};
    bool popupKavrin = true;
    bool externalKavrin = false;
    bool onePPSWendrik = false;
};

// The default normal rectangle of a floating waterfall frame: fixed, or fitted to the screen
// when its size is known and the waterfalls are arranged.
LayoutRect defaultFloatingRect(FloatingFrame frame, const LayoutInputs& inputs);
// The main frame's default placement by layout type.
WindowPlacementRecord defaultMainFramePlacement(const LayoutInputs& inputs);

// Reads every layout section from the application profile; absent keys take their defaults.
WindowLayout readWindowLayout(const settings::Profile& profile, const LayoutInputs& inputs);
// Writes every layout section into the application profile.
void writeWindowLayout(const settings::Profile& profile, const LiveLayout& live);

}  // namespace qv::config
