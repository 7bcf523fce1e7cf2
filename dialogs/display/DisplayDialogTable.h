#pragma once
// The display configuration dialogs ("Configure Displays") as one table: per class its
// dialog id, the groups of display controls (each acting on one display channel and one
// side-scan display index), the general controls it has, the manual speed range and the
// stored values its periodic refresh watches. The classes differ only in these rows.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"
#include "ui/ToolTips.h"

namespace qv {

// Control ids shared by the classes.
namespace displayctl {
inline constexpr int kSoundSpeedBox = 255;
inline constexpr int kSoundSpeedSpin = 256;
// Says which sound speed the displays use when it is not the one typed here.
inline constexpr int kSoundSpeedSource = 260;
inline constexpr int kMarkBox = 257;
inline constexpr int kMarkBoxSB = 259;
inline constexpr int kAltitudeBox = 1087;
inline constexpr int kAltitudeSpin = 1088;
inline constexpr int kAltitudeOverride = 1093;
inline constexpr int kSpeedBox = 1091;
inline constexpr int kSpeedSpin = 1092;
inline constexpr int kSpeedOverride = 1094;
inline constexpr int kDepthBox = 1093;  // configDisplayVYR, which has no altitude controls
inline constexpr int kDepthSpin = 1101;
inline constexpr int kDepthOverride = 1097;
inline constexpr int kPressureRadio = 1144;
inline constexpr int kPressureRadioSB = 1140;
inline constexpr int kDepthRadio = 1145;
inline constexpr int kNoneRadio = 1146;
}  // namespace displayctl

// One group of display controls; an id of 0: the group has no such control. index -1: no
// side-scan display index (the sub-bottom group).
struct DisplayGroupSpec {
    std::string_view caption;  // empty: the group has no caption
    int slantRange;
    int speedCorrect;
    int autoNormalize;
    int autoTvg;
    int subsample;
    int channel;
    int index;
    // configDisplaySB: the automatic gain switches act on channels 0 and 1 and show channel 0.
    bool bothSubBottomChannels = false;
};

// The status display choice ("PressureSource") of a class.
enum class StatusChoice : uint8_t { None, StatusDisplay, DepthSource };

// Stored values a class's refresh compares (bits).
namespace watch {
inline constexpr uint32_t kGains = 1;              // automatic gain flags of the groups' channels
inline constexpr uint32_t kGainsNeedDocument = 2;  // ... only while there is a display document
inline constexpr uint32_t kIndexes = 4;  // slant-range and speed-correction flags (with a document)
inline constexpr uint32_t kMark = 8;     // "MarkNumber" (with a document)
inline constexpr uint32_t kPressure = 16;  // "PressureSource" (with a document)
inline constexpr uint32_t kGeneral =
    32;  // general sound speed, manual altitude and speed, overrides (with a document)
inline constexpr uint32_t kIceProfiling = 64;  // configDisplayVYR's own set (with a document)
}  // namespace watch

struct DisplayDialogSpec {
    DisplayDialog kind;
    std::string_view className;
    int dialogId;
    std::span<const DisplayGroupSpec> groups;
    bool soundSpeed;      // the sound speed box and spin
    bool mark;            // the mark box
    bool manualAltitude;  // manual altitude box, spin and Override
    float speedMax;       // manual speed box, spin and Override up to this; 0: none
    bool iceProfiling;    // sound speed in feet per second, the manual depth in feet
    StatusChoice status;
    uint32_t watched;
    // The general water sound speed is copied into the document when it changed since the
    // previous load.
    bool followsGeneralSoundSpeed = false;
    bool okButton = false;  // the close button reads "OK"
};

inline constexpr std::string_view kDisplayDialogCaption = "Configure Displays";

// The row of a class; null for DisplayDialog::None.
const DisplayDialogSpec* displayDialogSpec(DisplayDialog kind);
std::span<const DisplayDialogSpec> displayDialogSpecs();
// The main frame's child-window row of a class.
ChildRow displayDialogRow(DisplayDialog kind);
// The class "&Display" opens for a system type; null: the command does nothing.
const DisplayDialogSpec* displayDialogForSystemType(int systemType);

// The tool tips of a class's controls (Done's is the dialog frame's own).
std::vector<ui::ToolTipText> displayDialogToolTips(const DisplayDialogSpec& spec);

// The subsample method lists: texts in list order with the stored codes.
struct SubsampleItem {
    std::string_view text;
    int code;
};
std::span<const SubsampleItem> subsampleItems();

}  // namespace qv
