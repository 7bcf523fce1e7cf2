#pragma once
// The panes of the main frame's colour status bars: each pane's look (CStatusPaneInfo: fill,
// background, text colour, font, transparent text), which the status logic changes in place
// and the bar paints, and the indicator pane sets the system types choose from.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/FrameTraits.h"

namespace qv {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
constexpr Rgb colourRgb(int r, int g, int b) {
    return (static_cast<Rgb>(r & 0xFF) << 16) | (static_cast<Rgb>(g & 0xFF) << 8) | static_cast<Rgb>(b & 0xFF);
}

// The status pane looks the status logic uses.
inline constexpr Rgb kPaneRed = colourRgb(204, 64, 64);
inline constexpr Rgb kPaneYellow = colourRgb(240, 250, 64);
inline constexpr Rgb kPaneGreen = colourRgb(29, 217, 38);
inline constexpr Rgb kDisabledPaneText = 0x808080;

struct PaneFont {
    std::string face = "Segoe UI";
    int height = -12;  // negative: the character height in pixels
    int weight = 400;
    bool operator==(const PaneFont&) const = default;
};

class CStatusPaneInfo {
public:
    // font: none draws in the bar's own font.
    CStatusPaneInfo(Rgb background, Rgb textColour, std::optional<PaneFont> font, bool fill, bool transparent)
        : background(background), textColour(textColour), font(std::move(font)), fill(fill), transparent(transparent) {}

    Rgb background;
    Rgb textColour;
    std::optional<PaneFont> font;
    bool fill;
    bool transparent;
};

// Pane styles, as the bar draws them.
enum PaneStyle : uint32_t {
    kPaneSunken = 0,           // the default border
    kPaneNoBorders = 1u << 0,  // no border, or raised with kPanePopOut
    kPanePopOut = 1u << 1,
    kPaneDisabled = 1u << 2,   // grey text
    kPaneStretch = 1u << 3,    // takes the width the others leave
};

// One indicator of a pane set: its id and the text its string gives it.
struct StatusIndicator {
    int id;
    std::string_view text;
};

// The bathymetry engine's pane ("Bathymetry: ON") of the bathymetric types' status bar.
inline constexpr int kBathymetryPaneId = 32947;

// The indicator panes of the main status bar for a rule; hasBathymetry picks B6 for A6OrB6.
// The first indicator (id 0) is the message pane.
std::vector<StatusIndicator> statusIndicators(StatusPaneRule rule, bool hasBathymetry);

}  // namespace qv
