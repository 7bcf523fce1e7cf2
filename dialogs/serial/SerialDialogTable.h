#pragma once
// The five "Configure Serial Ports" dialogs as rows of one table: each class is its list of
// groups (which input a group sets, its boxes by control id, its bridge, how its enable is
// set) and its tool tips. Which class "&Serial Ports" opens is the frame's command table's
// (the frame trait windows.serialPorts, or ConfigSerialC with ExpandedSerialOptions 1).

#include <span>
#include <string_view>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"
#include "ui/ToolTips.h"

namespace qv {

inline constexpr std::string_view kSerialDialogCaption = "Configure Serial Ports";

// The input a group sets.
enum class SerialInput : uint8_t {
    Nav0,          // NavSettings Nav0 (primary navigation)
    Nav1,          // NavSettings Nav1 (secondary navigation)
    NavTime,       // NavSettings NavTime (time only): its enable follows the port
    CableCounter,  // GeneralSettings CableCounterPort, CableCounterBaud
    KP,            // GeneralSettings KPPort, KPBaud
    USBL,          // GeneralSettings USBLPort, USBLBaud
    Halvern,       // GeneralSettings HalvernPort (port only)
    Bridge,        // a remote COM bridge: port, baud, logical port
};

// How a navigation input's enable is set: not at all, by its check box, or by its port
// (1 when a port other than "OFF" is chosen, else 0).
enum class EnableRule : uint8_t { None, Check, FollowsPort };

struct SerialGroup {
    SerialInput input;
    int portId;
    int baudId = 0;     // none for the Halvern port
    int logicalId = 0;  // bridges only
    int bridge = -1;    // bridges only: 0..5
    int checkId = 0;    // the enable check box (EnableRule::Check)
    EnableRule enable = EnableRule::None;
    std::string_view title = {};  // the group frame's title; empty: none
    std::string_view checkText = {};
    std::string_view note = {};
    // The port box's tool tip where it is not the input's usual one.
    std::string_view portTip = {};
};

// The Halvern group's frame, label and note: the group hides as a whole.
inline constexpr int kHalvernGroupId = 1443;
inline constexpr int kHalvernLabelId = 1444;
inline constexpr int kHalvernNoteId = 1445;
inline constexpr int kStatusLineId = 1248;

struct SerialDialogSpec {
    SerialPortsDialog kind;
    ChildRow row;
    std::string_view className;
    std::span<const SerialGroup> groups;
    std::span<const ui::ToolTipText> toolTips;
    // The Halvern port takes part in the refresh's change test.
    bool halvernWatched = false;
    // The Halvern group is shown only while RemoteDiagnostic and HalvernPort are both non-zero.
    bool halvernConditional = false;
};

std::span<const SerialDialogSpec> serialDialogSpecs();
const SerialDialogSpec* serialDialogSpec(SerialPortsDialog kind);

}  // namespace qv
