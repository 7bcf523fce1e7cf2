#pragma once
// The main window's columns of the system-type table: which toolbars, status panes and
// toolbar arrangements a model's main frame has, what its periodic update refreshes, and the
// few per-model rules of its windows. The main window asks these columns and never compares a
// system-type number.

#include <cstdint>
#include <initializer_list>

#include "core/app/SystemType.h"

namespace qv {

// The toolbar builder of a model (the toolbars, their resources and value boxes).
enum class ToolbarSet : uint8_t {
    Playback,        // the idle pair of resource 179 (types without a builder of their own)
    MultiPulse,      // 104 and 1075
    Dashel,          // 289 and 291
    IceProfiling,    // 334 and 392, with the manual speed and depth boxes
    SubBottom,       // 148 and 1104
    SubBottomPair,   // 1671 and 1673
    SubBottomPairB,  // 1683 and 1673
    DualSideScan,    // 352, 348, 350 and 1107
    Mardis,          // 301, 309, 307 and 303
    Tesmir,          // 385 and 386
    Interface,       // both from 379
    Survey,          // 459, 461, 463, 447 and 449, one status bar
    ThreeFrequency,  // the frequency toolbar 488
    FourFrequency,   // the frequency toolbar 129
    Gantor,          // the frequency toolbar 493
    None,            // no toolbar
};

// The main status bar's indicator panes. A6OrB6 is A6, or B6 when the system has bathymetry.
enum class StatusPaneRule : uint8_t { A6, A7, A8, B6, C3, E3, A6OrB6 };

// The coloured bands painted behind a toolbar's buttons.
enum class ToolbarBands : uint8_t {
    FaceOnly,
    Playback,
    DualSideScan,
    Mardis,
    Interface,
    SubBottomPair,
    FourFrequency,
    Survey,
    ThreeFrequency,
    None,  // the model has no toolbar
};

// What the layout reset does with the toolbars and the panes.
enum class LayoutReset : uint8_t {
    Nothing,
    SingleToolbar,     // showSingleToolbar of the model's variant
    ByPingState,       // arrangeToolbarsByPingState
    ShowControls,      // no toolbar: show the control panel
    FrequencyToolbar,  // arrangeFrequencyToolbar, the saved placement and saved windows
    Survey,            // the survey edition's arrangement
};

// The split ratios the layout reset stores.
enum class PaneRatios : uint8_t {
    None,
    Standard,        // rows 0.16, the display row by the side-scan layout
    SingleSideScan,  // rows 0.08 and 0, the display row 0
};

// The variants of arrangeToolbarsByPingState.
enum class PingArrangement : uint8_t { None, DualSideScan, Mardis, Survey };

// The variants of showSingleToolbar.
enum class SingleToolbar : uint8_t { None, Idle, SideScan, SubBottom };

// The transmitting and idle toolbar sets that showTransmitToolbars / showIdleToolbars swap.
enum class ToolbarSwap : uint8_t { None, SideScan, DualSideScan, SubBottom, IceProfiling, SubBottomPair };

// The capture configuration windows the periodic update refreshes or closes.
enum class TickCaptures : uint8_t { None, All, Channel0, Channel1 };

// The toolbar value display of a model: one printer row per group of models (below).
// What a printer does with the toolbars before it prints: show the idle set, swap the
// transmitting and idle sets by the transmit state of sonar slot 0 or 1, arrange the toolbars
// by the ping state, or arrange the frequency toolbar.
enum class PrinterArrangement : uint8_t { None, IdleSet, SwapBySlot0, SwapBySlot1, ByPingState, FrequencyToolbar };
// The slot ranges it prints (in the units of QuickControlTraits::rangeUnits), and into which
// range boxes: slot 1 into box 1; slots 1 and 2 into six, four or (the survey edition) eight
// boxes; the frequency toolbar's three or four slots, slot 0 as its rate.
enum class SlotRanges : uint8_t { None, Slot1, SixBoxes, FourBoxes, SurveyBoxes, FourFrequencies, ThreeFrequencies };
// The gain groups it prints, as gain set on display channel: Interface A on 2, B on 3, C on 0;
// SideScan A on 2; DualSideScan A on 2 and B on 3 with the third boxes; SubBottom A on 0;
// SubBottomPair A on 0 and B on 1, B's boxes enabled by channel 0's automatic settings.
enum class GainGroups : uint8_t { None, Interface, SideScan, DualSideScan, SubBottom, SubBottomPair };
// The advanced sonar control and pulse calibration windows it refreshes or closes (the steps
// are the main window's).
enum class SonarModelWindowSet : uint8_t {
    None,
    MultiPulse,
    SideScanChain,
    Mardis,
    MardisSideScan,
    Zethra,
    IceProfiling,
    Tesmir,
    ZVL,
    Lumiro,
    Nemtor3,
    AUV,
};

struct ToolbarPrinterRow {
    bool active = false;  // the model has a toolbar value display
    PrinterArrangement arrangement = PrinterArrangement::None;
    SlotRanges ranges = SlotRanges::None;
    GainGroups gains = GainGroups::None;
    bool manualValues = false;         // manual speed and depth (the ice-profiling model)
    SonarModelWindowSet windows = SonarModelWindowSet::None;
    bool trimBathymetryMenus = false;  // the bathymetry menus go when the system has none
    // The capture configuration windows the periodic update refreshes or closes with it
    // (also where the model has no value display), before or after the values.
    TickCaptures captures = TickCaptures::None;
    bool capturesFirst = false;
};

// The ping counters at the head of the status line: the last ping numbers of the sub-bottom
// (SB) and the side-scan subsystems (SSL, SSH, SSV).
enum class StatusCounters : uint8_t {
    None,
    SslSsh,       // "SSL: %u  SSH: %u"
    PingSsl,      // "Ping: %8u" of SSL
    SbSslSsh,     // "SB: %u  SSL: %u  SSH: %u"
    SslSshSsv,    // "SSL: %u  SSH: %u SSV: %u"
    PingSb,       // "Ping: %8u" of SB
    SbSslSshWide, // "SB: %8u  SSL: %8u  SSH: %8u"
    SbSslSshSsv,  // "SB: %u  SSL: %u  SSH: %u SSV: %u"
};

// The Signal pane: none; the two channels of the first pinging side-scan slot (ThirdSlot: up to
// slot 3); or the slots 1 and 2 that ping, judged while one of them runs pulse mode 1.
enum class SignalPane : uint8_t { None, FirstPinging, FirstPingingThirdSlot, PulseMode };

// Which indicator panes the status update fills every 2 s.
enum class IndicatorPanes : uint8_t { Sonar, Link, Record };

// The status update's rules of a model.
struct StatusLineTraits {
    StatusCounters counters = StatusCounters::None;
    int8_t powerKind = -1;        // the display kind whose transmit power is shown; -1 none
    uint8_t layout = 0;           // the first status layout; an X/Y position adds 1 ...
    bool fixedLayout = false;     // ... unless the layout is fixed
    bool pulseShown = true;       // the sub-bottom pulse item
    bool secondSubBottom = false; // a second sub-bottom channel (second pulse and RC)
    bool depthFromPing = false;   // the depth is known only from a ping flagged as carrying it
    bool oneStatusBar = false;    // line A goes to the only bar
    int8_t healthQuerySlot = -1;  // the sonar slot asked for its health every 4 s; -1 none
    IndicatorPanes panes = IndicatorPanes::Sonar;
    bool surveySpeedPane = false; // pane 5 judges the speed against the survey's maximum
    SignalPane signalPane = SignalPane::None;
    bool agcPane = false;
};

// The display configuration dialog that "&Display" opens (none: the command does nothing).
enum class DisplayDialog : uint8_t {
    None,
    SS,
    ZVL,
    Tesmir,
    VYR,
    Ulvain,
    UlvainA,
    SB,
    Nerrin,
    Wendrik3,
    Nemtor3,
    Gantor,
};

// The "Connection Information" window variant: one link, two links, the bathymetric link with
// the survey outputs, four links, and the bathymetric and sub-bottom links with the outputs.
enum class ConnectionWindow : uint8_t { Single, Pair, Tesmir, Four, WendrikSB };

// What the "Status" page writes from the sensors, and how it lays its texts out (none: the
// page keeps its labels and draws nothing).
enum class StatusPageSensors : uint8_t { None, Towfish, TowfishSplit, AltitudeOnly, Ice, IceDraft, SurveyUnits };

// The ladders the Increase/Decrease Range buttons of a model step along (the rungs are the
// main window's).
enum class RangeLadder : uint8_t {
    None,
    Common,       // 5 .. 1500 m
    Type1,        // the fixed table of the single-frequency profiler
    Tesmir,       // the fixed table of the Tesmir models
    Yards,        // 25 .. 1500 yd
    Wide,         // 5 .. 1000 m, the second frequency
    Short,        // 5 .. 250 m, the second (and very high) frequency
    SurveyUnits,  // the Common rungs in the active survey's range units
};
// What Turn Transmit On and Off switch: the side-scan alone (Off shows the idle toolbars), the
// low frequency of a pair (Off also clears the transmit flag and shows the idle toolbars only
// when the high frequency is off too), or the sub-bottom. None: Off changes nothing and On
// switches the side-scan.
enum class TransmitSwitch : uint8_t { None, SideScan, SideScanPair, SubBottom };
// The units of the range boxes: metres; yards (box 1072, whose TVG is shown per 100 yd); the
// active survey's range units.
enum class RangeBoxUnits : uint8_t { Metres, Yards, Survey };
// Where the installed-array selection item goes while the sonar reports several arrays.
enum class ArraySelectionItem : uint8_t { None, ThirdMenu, ThirdMenuSeventhItem };

// The toolbars' quick controls of a model.
struct QuickControlTraits {
    RangeLadder slot1Ladder = RangeLadder::None;
    RangeLadder slot2Ladder = RangeLadder::None;
    TransmitSwitch transmitSwitch = TransmitSwitch::None;
    // Turn Transmit On switches no slot while this slot runs a pulse mode (-1: never); Sonar
    // On does nothing while this one does.
    int8_t transmitOnHeldByPulseModeOf = -1;
    int8_t sonarOnHeldByPulseModeOf = -1;
    RangeBoxUnits rangeUnits = RangeBoxUnits::Metres;
    // Boxes 1216 and 1275 keep to the short high-frequency ranges.
    bool tight1216 = true;
    bool tight1275 = true;
    ArraySelectionItem arraySelection = ArraySelectionItem::None;
};

// The recording configuration dialog of a model ("&Record"): the plain one, the SEG-Y one, or
// the SEG-Y one with the bathymetric check boxes.
enum class RecordDialog : uint8_t { Plain, SegY, Combined };
// The check boxes the plain recording dialog shows: XTF and new file; all four; only the stave
// data (and only with bathymetry); only XTF; none.
enum class RecordChecks : uint8_t { XtfAndNewFile, All, StaveOnly, XtfOnly, None };

// The SEG-Y output kinds a recording dialog offers, as RecordDialogTraits::availableKinds bits.
constexpr uint16_t recordKinds(std::initializer_list<int> kinds) {
    uint16_t bits = 0;
    for (int kind : kinds) bits = static_cast<uint16_t>(bits | (1u << kind));
    return bits;
}

struct RecordDialogTraits {
    RecordDialog variant = RecordDialog::Plain;
    RecordChecks checks = RecordChecks::XtfAndNewFile;
    // The SEG-Y dialogs: the output kinds the model writes (bit n: kind n).
    uint16_t availableKinds = 0;
    // The combined dialog: "File Name Matching" and "Unprocessed Stave Data" shown.
    bool matchNamesCheck = false;
    bool staveCheck = false;
    // The XTF switch starts a new set of record files at once, and the dialog never counts
    // the model as recording (its recorder runs apart from the option lock).
    bool xtfStartsNewFile = false;
};

// The sonar health evaluation's group of a model: which checks run every 4 s and which
// windows they may open (None: the evaluation does nothing).
enum class HealthGroup : uint8_t { None, SideScan, SubBottom, Bathymetric };
// How the diagnostic windows name the sonar in their headline.
enum class SonarTarget : uint8_t { TowfishElectronics, SonarElectronics, QuorvaneSidescan };

// The sonar's health as the evaluation and the sonar diagnostic window judge and show it.
struct HealthTraits {
    HealthGroup group = HealthGroup::None;
    SonarTarget target = SonarTarget::TowfishElectronics;
    bool headlineOnly = false;     // with the link up, only the headline of the health block
    bool diagnosticsLink = true;   // the towfish diagnostics link's readouts and lamps
    bool fahrenheit = false;       // the temperature in degrees Fahrenheit
};

// The window a command opens where the class differs by model (the other window commands
// open one class everywhere, or follow displayDialog, record, connectionWindow).
enum class SerialPortsDialog : uint8_t { None, Serial, SerialC, SerialD, SerialF, Nerrin };
enum class AdvancedControls : uint8_t { SS, Lumiro, Ulvain, SLMPDF, AUV, Nemtor3, VKR, Tesmir, ZVL };
enum class ExternalDeviceDialog : uint8_t { None, Plain, One };
enum class PulseCalibrationDialog : uint8_t { None, MultiPulse, Mardis };
// The slots the pulse calibration command switches as its window opens and closes.
enum class CalibrationSlots : uint8_t {
    None,
    Slot1,         // slot 1 holds the automatic pulse choice while open
    Slots1And2,    // both slots hold it
    LowOffHighOn,  // both hold it; opening calibrates the high frequency (slot 2) alone
    HighOffLowOn,  // both hold it; opening calibrates the low frequency (slot 1) alone
};

struct WindowCommandTraits {
    SerialPortsDialog serialPorts = SerialPortsDialog::None;  // without "ExpandedSerialOptions"
    AdvancedControls advancedA = AdvancedControls::SS;        // "&Advanced Sidescan Controls"
    AdvancedControls advancedB = AdvancedControls::ZVL;       // the profilers' and ice models'
    ExternalDeviceDialog externalDevice = ExternalDeviceDialog::None;
    PulseCalibrationDialog pulseCalibration = PulseCalibrationDialog::None;
    CalibrationSlots calibrationSlots = CalibrationSlots::None;
};

// "Configure Triggers": whether the "External Trigger" check shows (on some sub-bottom models
// only while the "General" key "externalKavrin" is 0) and the master combo's items.
enum class TriggerExternalCheck : uint8_t { Hidden, Shown, UnlessExternalKavrin };
enum TriggerMasterItem : uint8_t {
    kMasterVeryHigh = 1u << 0,  // " SideScan Very High" (22)
    kMasterHigh = 1u << 1,      // " SideScan High" (21)
    kMasterLow = 1u << 2,       // " SideScan Low" (20)
    kMasterSubBottom = 1u << 3, // " Sub-Bottom" (0)
};

// The sonar dialogs of a model (which class a command opens is in WindowCommandTraits).
struct SonarDialogTraits {
    int8_t transmitLevelSlot = 1;  // the slot of the single level of the ZVL dialog
    bool pulseModeChoice = false;  // the Tesmir dialog shows its "Single/Dual Pulse" radios
    int8_t pressureSensorSlot = 1;  // the slot whose pressure zeroing the pressure-only dialog counts
    TriggerExternalCheck triggerExternal = TriggerExternalCheck::Hidden;
    uint8_t triggerMasters = 0;  // TriggerMasterItem bits; 0: the master combo is hidden
};

// The sonar configuration dialogs of a model (installed array, one-PPS input).
struct SonarOptionTraits {
    // The sonar's configurations are survey modes, not bathymetric arrays: the selection
    // dialog and its confirmation speak of survey modes.
    bool surveyModes = false;
    // The selection's description names the look-alike transmitter variants unless the
    // "externalKavrin" option is on.
    bool transmitterVariants = false;
    // A confirmed switch leaves the installed selection unsettled until the sonar's new list.
    bool switchUnsettles = false;
    // The one-PPS dialog offers "disabled" and one edge only (also with "onePPSWendrik").
    bool twoChoiceOnePps = false;
};

struct FrameTraits {
    ToolbarSet toolbars = ToolbarSet::Playback;
    StatusPaneRule statusPanes = StatusPaneRule::E3;
    ToolbarBands bands = ToolbarBands::FaceOnly;
    LayoutReset layoutReset = LayoutReset::Nothing;
    PaneRatios paneRatios = PaneRatios::None;
    PingArrangement pingArrangement = PingArrangement::None;
    SingleToolbar singleToolbar = SingleToolbar::None;
    ToolbarSwap toolbarSwap = ToolbarSwap::None;
    // Floating waterfall frames (bit n: frame n) whose panes the frequency layout reset lays
    // out again after restoring the saved windows.
    uint8_t resetFloatingFrames = 0;
    ToolbarPrinterRow printer{};
    // Asks for the installed hydrophone array when the sonar link comes up.
    bool installedArrayPrompt = false;
    StatusLineTraits status{};
    DisplayDialog displayDialog = DisplayDialog::None;
    ConnectionWindow connectionWindow = ConnectionWindow::Pair;
    int8_t connectionLink = 0;  // the topside link the one-link window shows
    StatusPageSensors statusPage = StatusPageSensors::None;
    bool statusPageSonarSensors = false;  // the status page's sensor label names the sonar's sensors
    // The status page shows the sonar's depth (" NA" unless the ping marks it valid) rather than
    // the pressure or depth the "PressureSource" setting picks.
    bool statusPageSonarDepth = false;
    bool dualPulse = false;               // the sub-bottom sonars that ping a secondary pulse
    QuickControlTraits quick{};
    RecordDialogTraits record{};
    HealthTraits health{};
    WindowCommandTraits windows{};
    // The layback dialog shows and takes lengths in the active survey's range and depth units;
    // the alerts dialog and the floating readouts their distances in its depth units (and the
    // depth readout nothing for a towfish at the surface).
    bool surveyUnitLengths = false;
    SonarDialogTraits sonarDialogs{};
    SonarOptionTraits sonarOptions{};
    // The floating readouts of the ice-profiling receiver: ice clearance and depth below the
    // sail, from the array and pressure sensor offsets.
    bool iceReadouts = false;
    // The companion-program dialog offers "Enable Target Logging".
    bool targetLoggingChoice = true;
};

// The frame profile the type's row picks (FrameProfiles.h); the default columns for a row
// without one and for a number outside 0..75.
const FrameTraits& frameTraits(SystemType systemType);

}  // namespace qv
