#pragma once
// The main frame's toolbars as tables: the toolbar resources (buttons in order, separators,
// value boxes with their control ids), the builder of each toolbar set (which toolbar from
// which resource, created visible or hidden, its boxes in the frame's box members, its flags),
// the tool tips of the toolbar commands and the colour bands painted behind the buttons.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/app/FrameTraits.h"
#include "mainframe/StatusPanes.h"

namespace qv {

struct ToolbarItem {
    enum Kind { Button, WideSeparator, Separator, Box };
    Kind kind;
    int id = 0;  // the command id of a button, the control id of a box
};

inline constexpr int kWideSeparatorWidth = 18;
inline constexpr int kSeparatorWidth = 6;
inline constexpr int kValueBoxWidth = 46;

// The items of a toolbar resource, in order; empty for a resource the table does not know.
std::vector<ToolbarItem> toolbarItems(int resource);

// The frame's value box members.
enum class BoxMember { Range, Gain, Tvg };
inline constexpr int kRangeBoxCount = 11;
inline constexpr int kGainBoxCount = 8;
inline constexpr int kTvgBoxCount = 12;

struct BoxSlot {
    int controlId;
    BoxMember member;
    int index;
    bool hidden = false;  // created invisible although its toolbar is visible
};

enum class ToolbarCreation { Hidden, Visible, VisibleThenHidden };

struct ToolbarFlags {
    bool inUse = false;
    bool showAtFirstSize = false;
    int bandLayout = 0;
    int bandVariant = 0;
};

struct ToolbarBuild {
    int slot;  // toolBars[slot]
    int resource;
    ToolbarCreation creation;
    std::vector<BoxSlot> boxes;
    ToolbarFlags flags;
};

struct ToolbarBuilder {
    std::vector<ToolbarBuild> toolbars;  // in the order they are created
    int result = 0;                      // 1: no second status bar
    bool frequencyBoxes = false;         // the boxes start with "---"
};

ToolbarBuilder toolbarBuilder(ToolbarSet set);

// The tool tip and status prompt of a toolbar command, or nothing.
std::optional<std::string_view> toolbarTooltip(int commandId);

// A band of colour behind the buttons, in pixels from the toolbar's left edge; no colour is
// the button face.
struct ToolbarBand {
    int from;
    int to;
    std::optional<Rgb> colour;
};
std::vector<ToolbarBand> toolbarBands(ToolbarBands bands, int bandLayout, int bandVariant, bool reviewMode);

}  // namespace qv
