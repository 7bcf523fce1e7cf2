#pragma once
// The sonar models one installation can serve, as one table in code: per system type the
// window title, whether the type is admitted, the frame resource, the settings file names,
// the model title, the columns copied into the application object, the display-channel map,
// the window state at start-up, the About name and the model's traits (SonarTraits.h), which
// every other part of the program asks instead of comparing system-type numbers.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/app/SonarTraits.h"
#include "core/app/SystemType.h"

namespace qv {

struct FrameTraits;
struct TopsideTraits;
struct HardCopyTraits;

constexpr int kSystemTypeCount = 76;  // 0..75; any other number is unknown

enum class Admission { Admitted, Discontinued, Unimplemented, Illegal, Unknown };

// One step of the display-channel map, applied in order at start-up.
enum class ChannelStep : uint8_t {
    Map,              // route the display channel to its fixed subsystem and sonar channel
    SwitchOff,        // subsystemCode -1, marked changed
    SwitchOffPaired,  // as SwitchOff, and marked paired
};
struct ChannelMapEntry {
    int channel;
    ChannelStep step;
};

// What start-up does with the main frame once everything runs.
enum class WindowState {
    None,
    BathymetryRestore,  // saved placement when plausible, else maximised; reopen bathymetry windows
    RestorePlacement,   // saved placement as it is; reopen bathymetry windows
    PlacementThenMinimised,  // saved placement, then minimised
    Minimised,
    LayoutReset,     // main frame's layout reset
    ExternalKavrin,  // drop the trigger menu item and retitle when the external flag is set
};

// The trait profiles a row picks (FrameProfiles.h, TopsideProfiles.h, HardCopyProfiles.h):
// frameTraits(), topsideTraits() and hardCopyTraits() answer from them. No profile: the
// family's default columns.
struct TraitProfiles {
    const FrameTraits* frame = nullptr;
    const TopsideTraits* topside = nullptr;
    const HardCopyTraits* hardCopy = nullptr;
};

struct SystemTypeRow {
    int type = -1;
    Admission admission = Admission::Unknown;
    int replacedBy = -1;            // another type whose row applies from start-up on
    std::string_view title;         // exact window title sought for the single-instance check
    int frameResource = 0;          // menu, icon and title string of the main frame
    std::string_view defaultsName;  // each begins with '\'; the base folder goes in front
    std::string_view lastUsedName;
    std::string_view modelTitle;  // empty: the frame resource's title string stands
    int displayLayout = 0;
    int sonarFamily = 0;
    int bathyFrequency = 0;  // 0 none, 2 low, 3 high, 4 very high
    int auvType = 0;
    int sonarNmeaMerge = 0;
    int waterfallArrangement = 0;
    int subBottomArrangement = 0;
    std::span<const ChannelMapEntry> channelMap;
    std::string_view aboutName = "Quorvane Sidescan";
    WindowState windowState = WindowState::None;
    SonarTraits traits;
    TraitProfiles profiles{};
};

// The row in force for a type: a replaced type gives the row of its replacement; a number
// outside 0..75 gives the unknown row (type -1).
const SystemTypeRow& systemTypeRow(SystemType type);

// The traits of the numbered row itself. A replaced type has none: start-up runs it as its
// replacement, whose number the program then holds. A type start-up refuses keeps only what
// the program's rules still name it in; unknown numbers have none.
const SonarTraits& systemTypeTraits(SystemType type);
// The trait profiles of the numbered row itself, as systemTypeTraits.
const TraitProfiles& systemTypeProfiles(SystemType type);

// Whether start-up may go on with a type, and if not the box to show and the exit code.
struct AdmissionDecision {
    bool admitted = false;
    SystemType systemType = kNoSystemType;  // the type to run as (11 runs as 15)
    std::string_view caption;
    std::string_view text;
    int exitCode = 0;
};
AdmissionDecision admitSystemType(SystemType type);

constexpr int kBadSystemTypeExitCode = -100;

// The title string of a frame resource, empty for resources without one.
std::string_view frameResourceTitle(int resource);
// The main frame's title once loaded: the model title, else the resource's title string.
std::string_view frameTitle(const SystemTypeRow& row);
// The About box text; type 68 reads as the dual-frequency model while the main frame's
// "externalKavrin" flag is set.
std::string_view aboutName(SystemType type, bool externalKavrin = false);

bool hasBathymetry(SystemType type);  // bathyFrequency != 0

}  // namespace qv
