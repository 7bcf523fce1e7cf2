/*
 * Builds constant tables of main-frame settings at compile time and leaves choosing among them to
 * the system-type table. Some profiles are written out with designated initializers, where a
 * column left out keeps its FrameTraits default. The others run a lambda that copies an earlier
 * profile, overwrites single fields and returns the copy. A base must therefore stand above the
 * profiles copied from it, and an edit to a base reaches all its descendants, sometimes several
 * levels down. Check those descendants before changing a column here.
 */
#pragma once
// The main-frame profiles a row of the system-type table picks (SystemTypeTable.cpp): each is
// one model family's FrameTraits columns. A new model like an existing one picks that one's
// profile; one that differs in a few columns derives its own from the nearest profile, so the
// difference reads as the few lines that set it apart. A row without a profile (the types
// start-up refuses) has the default columns: no toolbar, no dialogs.

#include "core/app/FrameTraits.h"

namespace qv {

// Names no toolbar set or status pane rule, so it takes the defaults, ToolbarSet::Playback and
// StatusPaneRule::E3. Its health group and health query slot also stay at None and -1.
// kInterfaceFrame copies this profile.
inline constexpr FrameTraits kPlaybackFrame{
    .bands = ToolbarBands::Playback,
    .layoutReset = LayoutReset::SingleToolbar,
    .paneRatios = PaneRatios::Standard,
    .singleToolbar = SingleToolbar::Idle,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::IdleSet,
                .gains = GainGroups::Interface,
                .captures = TickCaptures::All,
                .capturesFirst = true},
    .status = {.counters = StatusCounters::SslSsh, .panes = IndicatorPanes::Record},
    .displayDialog = DisplayDialog::SS,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::Towfish};

// A single side-scan on slot 1: the toolbar swap, the printed range, the health query and the
// calibration slot all name that slot, so a model using another slot must change them together.
// kDashelSingleFrame copies this, and kMardisDfFrame inherits it through that one.
inline constexpr FrameTraits kOmbrelFrame{
    .toolbars = ToolbarSet::MultiPulse,
    .statusPanes = StatusPaneRule::A8,
    .layoutReset = LayoutReset::SingleToolbar,
    .paneRatios = PaneRatios::SingleSideScan,
    .singleToolbar = SingleToolbar::SideScan,
    .toolbarSwap = ToolbarSwap::SideScan,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::SwapBySlot1,
                .ranges = SlotRanges::Slot1,
                .gains = GainGroups::SideScan,
                .windows = SonarModelWindowSet::MultiPulse,
                .captures = TickCaptures::Channel1},
    .status = {.counters = StatusCounters::PingSsl,
               .healthQuerySlot = 1,
               .signalPane = SignalPane::FirstPinging,
               .agcPane = true},
    .displayDialog = DisplayDialog::ZVL,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::TowfishSplit,
    .quick = {.slot1Ladder = RangeLadder::Type1, .transmitSwitch = TransmitSwitch::SideScan},
    .health = {.group = HealthGroup::SideScan},
    .windows = {.serialPorts = SerialPortsDialog::Serial,
                .externalDevice = ExternalDeviceDialog::Plain,
                .pulseCalibration = PulseCalibrationDialog::MultiPulse,
                .calibrationSlots = CalibrationSlots::Slot1}};

// The root of the largest family: kMardisSpFrame, kDashelDfFrame and kFeltraSubBottomFrame copy it
// directly, and the Zethra, Lumiro and Ulvain profiles descend from kMardisSpFrame. The connection
// window is left out and so stays at the default Pair. The trigger masters are 2 | 4 | 8 = 14:
// high, low and sub-bottom.
inline constexpr FrameTraits kDualSideScanFrame{
    .toolbars = ToolbarSet::DualSideScan,
    .statusPanes = StatusPaneRule::A6OrB6,
    .bands = ToolbarBands::DualSideScan,
    .layoutReset = LayoutReset::ByPingState,
    .paneRatios = PaneRatios::Standard,
    .pingArrangement = PingArrangement::DualSideScan,
    .toolbarSwap = ToolbarSwap::DualSideScan,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::ByPingState,
                .ranges = SlotRanges::SixBoxes,
                .gains = GainGroups::DualSideScan,
                .windows = SonarModelWindowSet::SideScanChain,
                .captures = TickCaptures::All,
                .capturesFirst = true},
    .status = {.counters = StatusCounters::SslSsh, .healthQuerySlot = 1},
    .displayDialog = DisplayDialog::SS,
    .statusPage = StatusPageSensors::Towfish,
    .quick = {.slot1Ladder = RangeLadder::Common,
              .slot2Ladder = RangeLadder::Wide,
              .transmitSwitch = TransmitSwitch::SideScanPair,
              .tight1216 = false,
              .tight1275 = false},
    .health = {.group = HealthGroup::SideScan},
    .windows = {.serialPorts = SerialPortsDialog::SerialC,
                .externalDevice = ExternalDeviceDialog::One},
    .sonarDialogs = {.triggerExternal = TriggerExternalCheck::Shown,
                     .triggerMasters = kMasterHigh | kMasterLow | kMasterSubBottom}};

// The sub-bottom counterpart on slot 0: the toolbar swap, the health query and the transmit level
// all use slot 0, and the one-link connection window shows link 1 instead of the default 0.
// recordKinds({3, 8}) sets bits 3 and 8, 8 + 256 = 264.
inline constexpr FrameTraits kSubBottomFrame{
    .toolbars = ToolbarSet::SubBottom,
    .statusPanes = StatusPaneRule::A6,
    .layoutReset = LayoutReset::SingleToolbar,
    .singleToolbar = SingleToolbar::SubBottom,
    .toolbarSwap = ToolbarSwap::SubBottom,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::SwapBySlot0,
                .gains = GainGroups::SubBottom,
                .windows = SonarModelWindowSet::ZVL,
                .captures = TickCaptures::Channel0},
    .status = {.counters = StatusCounters::PingSb, .layout = 2, .healthQuerySlot = 0},
    .displayDialog = DisplayDialog::SB,
    .connectionWindow = ConnectionWindow::Single,
    .connectionLink = 1,
    .statusPage = StatusPageSensors::AltitudeOnly,
    .quick = {.transmitSwitch = TransmitSwitch::SubBottom},
    .record = {.variant = RecordDialog::SegY, .availableKinds = recordKinds({3, 8})},
    .health = {.group = HealthGroup::SubBottom},
    .windows = {.serialPorts = SerialPortsDialog::SerialF},
    .sonarDialogs = {.transmitLevelSlot = 0,
                     .triggerExternal = TriggerExternalCheck::UnlessExternalKavrin},
    .targetLoggingChoice = false};

// The printer is not active, yet its captures column still counts, because the periodic update
// handles the capture windows even where there is no value display. With no display dialog set,
// "&Display" does nothing.
inline constexpr FrameTraits kSubBottomSideScanFrame{
    .printer = {.captures = TickCaptures::All, .capturesFirst = true},
    .status = {.counters = StatusCounters::SbSslSshWide, .layout = 2},
    .statusPage = StatusPageSensors::Towfish};

// Fields are changed one by one on the copy. Assigning a whole group, such as f.windows = {...},
// would put each column left out back to its FrameTraits default instead of keeping the Ombrel
// value.
inline constexpr FrameTraits kDashelSingleFrame = [] {
    FrameTraits f = kOmbrelFrame;
    f.toolbars = ToolbarSet::Dashel;
    f.statusPanes = StatusPaneRule::A6;
    f.printer.windows = SonarModelWindowSet::ZVL;
    // The signal and AGC panes and the two calibration columns below must be switched off
    // explicitly, since the copied profile has them on.
    f.status.signalPane = SignalPane::None;
    f.status.agcPane = false;
    f.statusPage = StatusPageSensors::Ice;
    f.quick.slot1Ladder = RangeLadder::Common;
    f.windows.serialPorts = SerialPortsDialog::SerialC;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    f.windows.pulseCalibration = PulseCalibrationDialog::None;
    f.windows.calibrationSlots = CalibrationSlots::None;
    f.sonarDialogs.triggerExternal = TriggerExternalCheck::Shown;
    return f;
}();

// No transmit switch is set, so Turn Transmit Off changes nothing and On switches the side-scan.
// Only box 1216 is released from the short ranges here; box 1275 keeps the default limit. The
// trigger masters are 2 | 4 = 6.
inline constexpr FrameTraits kMardisFrame{
    .toolbars = ToolbarSet::Mardis,
    .statusPanes = StatusPaneRule::A8,
    .bands = ToolbarBands::Mardis,
    .layoutReset = LayoutReset::ByPingState,
    .paneRatios = PaneRatios::Standard,
    .pingArrangement = PingArrangement::Mardis,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::ByPingState,
                .ranges = SlotRanges::FourBoxes,
                .gains = GainGroups::DualSideScan,
                .windows = SonarModelWindowSet::Mardis,
                .captures = TickCaptures::All},
    .status = {.counters = StatusCounters::SslSsh,
               .healthQuerySlot = 1,
               .signalPane = SignalPane::PulseMode,
               .agcPane = true},
    .displayDialog = DisplayDialog::SS,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::Towfish,
    .quick = {.slot1Ladder = RangeLadder::Common,
              .slot2Ladder = RangeLadder::Wide,
              .tight1216 = false},
    .health = {.group = HealthGroup::SideScan},
    .windows = {.serialPorts = SerialPortsDialog::SerialC,
                .externalDevice = ExternalDeviceDialog::Plain,
                .pulseCalibration = PulseCalibrationDialog::Mardis,
                .calibrationSlots = CalibrationSlots::Slots1And2},
    .sonarDialogs = {.triggerExternal = TriggerExternalCheck::Shown,
                     .triggerMasters = kMasterHigh | kMasterLow}};

// Yards are set in two columns that belong together: the ladder the range buttons step along and
// the units of the range boxes. Status layout 8 becomes 9 when an X/Y position is present, because
// this layout is not fixed.
inline constexpr FrameTraits kIceProfilingFrame{
    .toolbars = ToolbarSet::IceProfiling,
    .statusPanes = StatusPaneRule::A6,
    .layoutReset = LayoutReset::SingleToolbar,
    .paneRatios = PaneRatios::SingleSideScan,
    .singleToolbar = SingleToolbar::SideScan,
    .toolbarSwap = ToolbarSwap::IceProfiling,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::SwapBySlot1,
                .ranges = SlotRanges::Slot1,
                .gains = GainGroups::SideScan,
                .manualValues = true,
                .windows = SonarModelWindowSet::IceProfiling,
                .captures = TickCaptures::Channel1},
    .status = {.counters = StatusCounters::PingSsl, .layout = 8, .healthQuerySlot = 1},
    .displayDialog = DisplayDialog::VYR,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::IceDraft,
    .quick = {.slot1Ladder = RangeLadder::Yards,
              .transmitSwitch = TransmitSwitch::SideScan,
              .rangeUnits = RangeBoxUnits::Yards},
    .record = {.checks = RecordChecks::None},
    .health = {.group = HealthGroup::SideScan, .fahrenheit = true},
    .windows = {.serialPorts = SerialPortsDialog::SerialC, .advancedB = AdvancedControls::VKR},
    .iceReadouts = true};

// Copies kDualSideScanFrame, not kMardisFrame, so it has the dual side-scan toolbars, bands and
// ping arrangement.
inline constexpr FrameTraits kMardisSpFrame = [] {
    FrameTraits f = kDualSideScanFrame;
    f.connectionWindow = ConnectionWindow::Single;
    f.windows.externalDevice = ExternalDeviceDialog::Plain;
    // Drops the sub-bottom master from the combo: 14 becomes 2 | 4 = 6. Profiles copied from this
    // one start from 6 and must add the bit again if they need it.
    f.sonarDialogs.triggerMasters = kMasterHigh | kMasterLow;
    return f;
}();

// Here the base is kMardisFrame. Pair is the FrameTraits default, but it has to be written out
// because the base chose Single; likewise the sub-bottom bit takes the trigger masters from 6 back
// to 14.
inline constexpr FrameTraits kDashelMpFrame = [] {
    FrameTraits f = kMardisFrame;
    f.printer.windows = SonarModelWindowSet::MardisSideScan;
    f.connectionWindow = ConnectionWindow::Pair;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    f.sonarDialogs.triggerMasters = kMasterHigh | kMasterLow | kMasterSubBottom;
    return f;
}();

// Undoes several choices that reach it through kMardisSpFrame from kDualSideScanFrame: the
// captures come after the values again, and boxes 1216 and 1275 return to the short ranges,
// matching a second ladder that ends at 250 m instead of 1000 m.
inline constexpr FrameTraits kZethraFrame = [] {
    FrameTraits f = kMardisSpFrame;
    f.statusPanes = StatusPaneRule::A6;
    f.printer.windows = SonarModelWindowSet::Zethra;
    f.printer.capturesFirst = false;
    f.quick.slot2Ladder = RangeLadder::Short;
    // While slot 2 runs a pulse mode, Turn Transmit On switches no slot.
    f.quick.transmitOnHeldByPulseModeOf = 2;
    f.quick.tight1216 = true;
    f.quick.tight1275 = true;
    f.windows.pulseCalibration = PulseCalibrationDialog::MultiPulse;
    f.windows.calibrationSlots = CalibrationSlots::LowOffHighOn;
    return f;
}();

// The two status page flags are independent: one names the sonar's sensors in the label, the other
// shows the sonar's own depth in place of the "PressureSource" choice. Layout 4 becomes 5 with an
// X/Y position. kTesmirBFrame copies this.
inline constexpr FrameTraits kTesmirFrame{
    .toolbars = ToolbarSet::Tesmir,
    .statusPanes = StatusPaneRule::B6,
    .layoutReset = LayoutReset::SingleToolbar,
    .paneRatios = PaneRatios::SingleSideScan,
    .singleToolbar = SingleToolbar::SideScan,
    .toolbarSwap = ToolbarSwap::SideScan,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::SwapBySlot1,
                .ranges = SlotRanges::Slot1,
                .gains = GainGroups::SideScan,
                .windows = SonarModelWindowSet::Tesmir,
                .captures = TickCaptures::Channel1},
    .status = {.counters = StatusCounters::PingSsl,
               .powerKind = 2,
               .layout = 4,
               .healthQuerySlot = 1},
    .displayDialog = DisplayDialog::Tesmir,
    .connectionWindow = ConnectionWindow::Tesmir,
    .statusPage = StatusPageSensors::Towfish,
    .statusPageSonarSensors = true,
    .statusPageSonarDepth = true,
    .quick = {.slot1Ladder = RangeLadder::Tesmir, .transmitSwitch = TransmitSwitch::SideScan},
    .record = {.checks = RecordChecks::All},
    .health = {.group = HealthGroup::Bathymetric,
               .target = SonarTarget::SonarElectronics,
               .diagnosticsLink = false},
    .windows = {.serialPorts = SerialPortsDialog::SerialC,
                .advancedB = AdvancedControls::Tesmir,
                .pulseCalibration = PulseCalibrationDialog::MultiPulse,
                .calibrationSlots = CalibrationSlots::Slot1},
    .sonarDialogs = {.pulseModeChoice = true}};

// Also the base of the Ulvain profiles, so a change here reaches those too. The ladder and the two
// tight flags change together, as in kZethraFrame, but the transmit hold of that profile is not
// taken over.
inline constexpr FrameTraits kLumiroFrame = [] {
    FrameTraits f = kMardisSpFrame;
    f.quick.slot2Ladder = RangeLadder::Short;
    f.quick.tight1216 = true;
    f.quick.tight1275 = true;
    f.health.diagnosticsLink = false;
    f.windows.advancedA = AdvancedControls::Lumiro;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    // Hides only the external trigger check; the master combo keeps its inherited high and low
    // items, since triggerMasters stays 6.
    f.sonarDialogs.triggerExternal = TriggerExternalCheck::Hidden;
    return f;
}();

// The idle toolbar, the single-toolbar layout reset and the Interface gain group come from
// kPlaybackFrame unchanged. Unlike that base it asks slot 1 for its health, and its layout 10
// becomes 11 with an X/Y position.
inline constexpr FrameTraits kInterfaceFrame = [] {
    FrameTraits f = kPlaybackFrame;
    f.toolbars = ToolbarSet::Interface;
    f.statusPanes = StatusPaneRule::C3;
    f.bands = ToolbarBands::Interface;
    // The base refreshes all capture windows before the values; with None there is nothing to
    // order, so capturesFirst is cleared as well.
    f.printer.captures = TickCaptures::None;
    f.printer.capturesFirst = false;
    f.status.counters = StatusCounters::SbSslSsh;
    f.status.layout = 10;
    f.status.healthQuerySlot = 1;
    f.status.panes = IndicatorPanes::Link;
    f.connectionWindow = ConnectionWindow::Four;
    f.windows.serialPorts = SerialPortsDialog::SerialC;
    return f;
}();

// Two steps from kOmbrelFrame: it puts back that profile's split towfish page and plain external
// device dialog, while the Dashel toolbars, ZVL windows and missing calibration stay.
inline constexpr FrameTraits kMardisDfFrame = [] {
    FrameTraits f = kDashelSingleFrame;
    f.statusPage = StatusPageSensors::TowfishSplit;
    f.quick.tight1216 = false;
    f.windows.externalDevice = ExternalDeviceDialog::Plain;
    return f;
}();

// Everything else is default: the printer is inactive, the layout reset does nothing and the
// connection window is Pair. The trigger masters stay 0, so the dialog shows the external check
// without the master combo.
inline constexpr FrameTraits kTriggerOnlyFrame{
    .quick = {.tight1216 = false},
    .sonarDialogs = {.triggerExternal = TriggerExternalCheck::Shown}};

// Differs from its base in one column. Unlike kMardisSpFrame it keeps the Pair connection window
// and the sub-bottom trigger master.
inline constexpr FrameTraits kDashelDfFrame = [] {
    FrameTraits f = kDualSideScanFrame;
    f.windows.externalDevice = ExternalDeviceDialog::Plain;
    return f;
}();

// The dialog and its slot rule are cleared together, so no calibration slots remain set for a
// model that has no calibration window.
inline constexpr FrameTraits kTesmirBFrame = [] {
    FrameTraits f = kTesmirFrame;
    f.windows.pulseCalibration = PulseCalibrationDialog::None;
    f.windows.calibrationSlots = CalibrationSlots::None;
    f.sonarDialogs.pulseModeChoice = false;
    return f;
}();

// Shares the Lumiro controls with kLumiroFrame but copies kMardisSpFrame, so it keeps the wide
// second ladder up to 1000 m, the released range boxes and the visible external trigger check.
inline constexpr FrameTraits kFeltraFrame = [] {
    FrameTraits f = kMardisSpFrame;
    f.health.diagnosticsLink = false;
    f.windows.advancedA = AdvancedControls::Lumiro;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    return f;
}();

// Starts from kDualSideScanFrame rather than kFeltraFrame, which is why the sub-bottom trigger
// master, the Pair connection window and the external device dialog One need no line here.
inline constexpr FrameTraits kFeltraSubBottomFrame = [] {
    FrameTraits f = kDualSideScanFrame;
    f.status.counters = StatusCounters::SbSslSsh;
    f.health.diagnosticsLink = false;
    f.windows.advancedA = AdvancedControls::Lumiro;
    return f;
}();

// Fourth in a chain: kDualSideScanFrame, kMardisSpFrame, kLumiroFrame, then this. The short second
// ladder and the absent diagnostics link come from kLumiroFrame, and the slot 1 health query from
// the root. The sub-bottom, embedded, remote and one-PPS Ulvain profiles all build on this one.
inline constexpr FrameTraits kUlvainLowFrame = [] {
    FrameTraits f = kLumiroFrame;
    f.status.powerKind = 2;
    f.status.layout = 4;
    f.displayDialog = DisplayDialog::UlvainA;
    f.connectionWindow = ConnectionWindow::Tesmir;
    f.statusPageSonarSensors = true;
    f.statusPageSonarDepth = true;
    f.record.checks = RecordChecks::All;
    f.health.group = HealthGroup::Bathymetric;
    f.health.target = SonarTarget::SonarElectronics;
    f.windows.advancedA = AdvancedControls::Ulvain;
    f.windows.externalDevice = ExternalDeviceDialog::None;
    // Must be set again because kLumiroFrame hides the check.
    f.sonarDialogs.triggerExternal = TriggerExternalCheck::Shown;
    return f;
}();

// The low and high versions of a model differ in the display kind whose transmit power the status
// line shows: 2 for low, 4 for high. Other changes belong in the low profile, from which the high
// one takes them.
inline constexpr FrameTraits kUlvainHighFrame = [] {
    FrameTraits f = kUlvainLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Adds the sub-bottom in three places: its ping counter, its link in the connection window and its
// trigger master, 6 becoming 14. The embedded and remote profiles below copy this and turn the
// two-choice one-PPS dialog off again.
inline constexpr FrameTraits kUlvainSubBottomLowFrame = [] {
    FrameTraits f = kUlvainLowFrame;
    f.status.counters = StatusCounters::SbSslSsh;
    f.connectionWindow = ConnectionWindow::WendrikSB;
    f.sonarDialogs.triggerMasters = kMasterHigh | kMasterLow | kMasterSubBottom;
    f.sonarOptions.twoChoiceOnePps = true;
    return f;
}();

// Takes the sub-bottom columns from the low profile and changes the power kind from 2 to 4.
inline constexpr FrameTraits kUlvainSubBottomHighFrame = [] {
    FrameTraits f = kUlvainSubBottomLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Inherits from kUlvainLowFrame, so it has the one-PPS choice without the sub-bottom columns.
inline constexpr FrameTraits kUlvainLowPpsFrame = [] {
    FrameTraits f = kUlvainLowFrame;
    f.sonarOptions.twoChoiceOnePps = true;
    return f;
}();

// Copies kUlvainHighFrame, not kUlvainLowPpsFrame, so a column added to the low one-PPS profile
// has to be repeated here.
inline constexpr FrameTraits kUlvainHighPpsFrame = [] {
    FrameTraits f = kUlvainHighFrame;
    f.sonarOptions.twoChoiceOnePps = true;
    return f;
}();

// Starts from kZethraFrame and so keeps its short ranges, toolbars and calibration dialog.
inline constexpr FrameTraits kFeltraMpDfFrame = [] {
    FrameTraits f = kZethraFrame;
    f.connectionWindow = ConnectionWindow::Pair;
    // The hold moves to another button: -1 removes the Zethra rule for Turn Transmit On, and the
    // next line makes Sonar On do nothing while slot 1 runs a pulse mode. Without the reset both
    // rules would apply.
    f.quick.transmitOnHeldByPulseModeOf = -1;
    f.quick.sonarOnHeldByPulseModeOf = 1;
    f.windows.advancedA = AdvancedControls::SLMPDF;
    // Calibration opens for slot 1, the low frequency, where the Zethra base opens it for slot 2.
    f.windows.calibrationSlots = CalibrationSlots::HighOffLowOn;
    return f;
}();

// Turns the single sub-bottom into a pair. The toolbars, bands, swap sets and gain group each name
// the pair and must stay in step; the swap itself still follows the transmit state of slot 0.
// Layout 12 becomes 13 with an X/Y position.
inline constexpr FrameTraits kDualSubBottomFrame = [] {
    FrameTraits f = kSubBottomFrame;
    f.toolbars = ToolbarSet::SubBottomPair;
    f.bands = ToolbarBands::SubBottomPair;
    f.toolbarSwap = ToolbarSwap::SubBottomPair;
    f.printer.gains = GainGroups::SubBottomPair;
    f.status.layout = 12;
    f.status.secondSubBottom = true;
    f.dualPulse = true;
    // Bits 3, 4, 8 and 9 give 8 + 16 + 256 + 512 = 792, so kinds 4 and 9 join the two of the base.
    f.record.availableKinds = recordKinds({3, 4, 8, 9});
    return f;
}();

// Only the toolbar set changes to the B form; the bands, swap sets and gains remain those of the
// pair. With the link up, the health block is reduced to its headline.
inline constexpr FrameTraits kDualSubBottomBFrame = [] {
    FrameTraits f = kDualSubBottomFrame;
    f.toolbars = ToolbarSet::SubBottomPairB;
    f.health.target = SonarTarget::QuorvaneSidescan;
    f.health.headlineOnly = true;
    f.sonarDialogs.triggerExternal = TriggerExternalCheck::Hidden;
    return f;
}();

// Keeps the low power kind 2 and the sub-bottom trigger master of its base, but shows one link in
// the connection window.
inline constexpr FrameTraits kUlvainEmbeddedLowFrame = [] {
    FrameTraits f = kUlvainSubBottomLowFrame;
    // SingleToolbar needs a variant to show, and the copied profile has SingleToolbar::None, so
    // this line and the next go together.
    f.layoutReset = LayoutReset::SingleToolbar;
    f.singleToolbar = SingleToolbar::Idle;
    f.displayDialog = DisplayDialog::Ulvain;
    f.connectionWindow = ConnectionWindow::Single;
    f.sonarOptions.twoChoiceOnePps = false;
    return f;
}();

// Changes only the power kind, so the single-toolbar reset and the one-link window follow the low
// embedded profile.
inline constexpr FrameTraits kUlvainEmbeddedHighFrame = [] {
    FrameTraits f = kUlvainEmbeddedLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// A sibling of the embedded profile, not a copy: the layout reset by ping state and the WendrikSB
// connection window stay as in kUlvainSubBottomLowFrame.
inline constexpr FrameTraits kUlvainRemoteLowFrame = [] {
    FrameTraits f = kUlvainSubBottomLowFrame;
    // -1 stops the request for health every 4 s; the health group stays Bathymetric, so the
    // evaluation itself is still configured.
    f.status.healthQuerySlot = -1;
    f.displayDialog = DisplayDialog::Ulvain;
    // The towfish's sensors by name, but the depth still the sonar's own.
    f.statusPageSonarSensors = false;
    // This is the FrameTraits default, written out because kUlvainLowFrame selected all four check
    // boxes.
    f.record.checks = RecordChecks::XtfAndNewFile;
    f.health.target = SonarTarget::TowfishElectronics;
    f.windows.serialPorts = SerialPortsDialog::SerialD;
    f.sonarOptions.twoChoiceOnePps = false;
    return f;
}();

// Changes only the power kind; the split between towfish sensors and sonar depth stays as in the
// low remote profile.
inline constexpr FrameTraits kUlvainRemoteHighFrame = [] {
    FrameTraits f = kUlvainRemoteLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Without a toolbar the printer has no arrangement, ranges or gains, but it must stay active for
// the advanced control windows and for removing the bathymetry menus when the system has none.
// Layout 6 is fixed, so an X/Y position does not make it 7. All four trigger masters are set: 1 |
// 2 | 4 | 8 = 15.
inline constexpr FrameTraits kVehicleFrame{
    .toolbars = ToolbarSet::None,
    .statusPanes = StatusPaneRule::B6,
    .bands = ToolbarBands::None,
    .layoutReset = LayoutReset::ShowControls,
    .printer = {.active = true, .windows = SonarModelWindowSet::AUV, .trimBathymetryMenus = true},
    .status = {.counters = StatusCounters::SbSslSshSsv,
               .layout = 6,
               .fixedLayout = true,
               .healthQuerySlot = 1},
    .displayDialog = DisplayDialog::UlvainA,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::Towfish,
    .statusPageSonarSensors = true,
    .statusPageSonarDepth = true,
    .record = {.checks = RecordChecks::StaveOnly},
    .health = {.group = HealthGroup::Bathymetric,
               .target = SonarTarget::SonarElectronics,
               .diagnosticsLink = false},
    .windows = {.serialPorts = SerialPortsDialog::SerialC, .advancedA = AdvancedControls::AUV},
    .sonarDialogs = {.triggerExternal = TriggerExternalCheck::Shown,
                     .triggerMasters =
                         kMasterVeryHigh | kMasterHigh | kMasterLow | kMasterSubBottom},
    .sonarOptions = {.surveyModes = true}};

// Base of the Wendrik and Gantor profiles. Its reset mask has bits 0 to 5 set, so six floating
// frames get their panes laid out again. The record kinds 3, 5, 6, 7 and 8 give 8 + 32 + 64 + 128
// + 256 = 488. Layout 2 is fixed, and no range ladder is set, which the Gantor profiles change.
inline constexpr FrameTraits kWendrikLowFrame{
    .toolbars = ToolbarSet::FourFrequency,
    .statusPanes = StatusPaneRule::B6,
    .bands = ToolbarBands::FourFrequency,
    .layoutReset = LayoutReset::FrequencyToolbar,
    .resetFloatingFrames = 0b111111,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::FrequencyToolbar,
                .ranges = SlotRanges::FourFrequencies,
                .windows = SonarModelWindowSet::AUV,
                .captures = TickCaptures::All,
                .capturesFirst = true},
    .status = {.counters = StatusCounters::SbSslSshSsv,
               .powerKind = 2,
               .layout = 2,
               .fixedLayout = true,
               .pulseShown = false,
               .healthQuerySlot = 1},
    .displayDialog = DisplayDialog::Wendrik3,
    .connectionWindow = ConnectionWindow::WendrikSB,
    .statusPage = StatusPageSensors::Towfish,
    .statusPageSonarSensors = true,
    .statusPageSonarDepth = true,
    .record = {.variant = RecordDialog::Combined,
               .availableKinds = recordKinds({3, 5, 6, 7, 8}),
               .matchNamesCheck = true,
               .staveCheck = true},
    .health = {.group = HealthGroup::Bathymetric,
               .target = SonarTarget::SonarElectronics,
               .diagnosticsLink = false},
    .windows = {.serialPorts = SerialPortsDialog::SerialC, .advancedA = AdvancedControls::AUV},
    .sonarDialogs = {
        .triggerExternal = TriggerExternalCheck::Shown,
        .triggerMasters = kMasterVeryHigh | kMasterHigh | kMasterLow | kMasterSubBottom}};

// Power kinds step by two through this family: 2 for low, 4 for high, 6 for very high.
inline constexpr FrameTraits kWendrikHighFrame = [] {
    FrameTraits f = kWendrikLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Copies the low profile directly, so a change made only in kWendrikHighFrame does not reach this
// one.
inline constexpr FrameTraits kWendrikVeryHighFrame = [] {
    FrameTraits f = kWendrikLowFrame;
    f.status.powerKind = 6;
    return f;
}();

// Survey units appear in several columns that must agree: the status page, both range ladders, the
// range boxes and the lengths in the dialogs. If one fell back to its default, the same distance
// could be shown in different units. Triggers keep their defaults, so both the external check and
// the master combo are hidden.
inline constexpr FrameTraits kSurveyFrame{
    .toolbars = ToolbarSet::Survey,
    .statusPanes = StatusPaneRule::A6,
    .bands = ToolbarBands::Survey,
    .layoutReset = LayoutReset::Survey,
    .pingArrangement = PingArrangement::Survey,
    .toolbarSwap = ToolbarSwap::DualSideScan,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::ByPingState,
                .ranges = SlotRanges::SurveyBoxes,
                .gains = GainGroups::DualSideScan,
                .windows = SonarModelWindowSet::Lumiro},
    .status = {.counters = StatusCounters::SslSsh,
               .layout = 14,
               .oneStatusBar = true,
               .healthQuerySlot = 1,
               .surveySpeedPane = true},
    .displayDialog = DisplayDialog::Nerrin,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::SurveyUnits,
    .quick = {.slot1Ladder = RangeLadder::SurveyUnits,
              .slot2Ladder = RangeLadder::SurveyUnits,
              .transmitSwitch = TransmitSwitch::SideScanPair,
              .rangeUnits = RangeBoxUnits::Survey},
    .record = {.checks = RecordChecks::XtfOnly, .xtfStartsNewFile = true},
    .health = {.group = HealthGroup::SideScan, .diagnosticsLink = false},
    .windows = {.serialPorts = SerialPortsDialog::Nerrin,
                .advancedA = AdvancedControls::Lumiro,
                .externalDevice = ExternalDeviceDialog::One},
    .surveyUnitLengths = true};

// Repeats the two survey mode settings of kSbpModesFrame instead of copying it, so a change to
// those settings must be made in both.
inline constexpr FrameTraits kSbpModesArrayFrame = [] {
    FrameTraits f = kSubBottomFrame;
    f.quick.arraySelection = ArraySelectionItem::ThirdMenu;
    f.health.target = SonarTarget::QuorvaneSidescan;
    f.health.headlineOnly = true;
    f.sonarDialogs.triggerExternal = TriggerExternalCheck::Hidden;
    f.sonarOptions.surveyModes = true;
    f.sonarOptions.switchUnsettles = true;
    return f;
}();

// Keeps the external trigger rule of kSubBottomFrame: the check shows only while "externalKavrin"
// is 0.
inline constexpr FrameTraits kSbpModesFrame = [] {
    FrameTraits f = kSubBottomFrame;
    f.sonarOptions.surveyModes = true;
    f.sonarOptions.switchUnsettles = true;
    return f;
}();

// The reset mask has bits 1, 2 and 3 set, so frame 0 is left out, unlike in kWendrikLowFrame. The
// signal pane looks as far as slot 3 for a pinging side-scan, and the trigger masters are 1 | 2 |
// 4 = 7, without the sub-bottom.
inline constexpr FrameTraits kNemtor3Frame{
    .toolbars = ToolbarSet::ThreeFrequency,
    .statusPanes = StatusPaneRule::A7,
    .bands = ToolbarBands::ThreeFrequency,
    .layoutReset = LayoutReset::FrequencyToolbar,
    .resetFloatingFrames = 0b001110,
    .printer = {.active = true,
                .arrangement = PrinterArrangement::FrequencyToolbar,
                .ranges = SlotRanges::ThreeFrequencies,
                .windows = SonarModelWindowSet::Nemtor3},
    .status = {.counters = StatusCounters::SslSshSsv,
               .depthFromPing = true,
               .healthQuerySlot = 1,
               .signalPane = SignalPane::FirstPingingThirdSlot},
    .displayDialog = DisplayDialog::Nemtor3,
    .connectionWindow = ConnectionWindow::Single,
    .statusPage = StatusPageSensors::Towfish,
    .quick = {.slot1Ladder = RangeLadder::Common},
    .health = {.group = HealthGroup::SideScan},
    .windows = {.serialPorts = SerialPortsDialog::SerialC,
                .advancedA = AdvancedControls::Nemtor3,
                .externalDevice = ExternalDeviceDialog::Plain},
    .sonarDialogs = {.triggerExternal = TriggerExternalCheck::Shown,
                     .triggerMasters = kMasterVeryHigh | kMasterHigh | kMasterLow}};

// Built on kDualSubBottomFrame, not its B form, so the full health block and the external trigger
// rule remain. The pressure zeroing uses slot 0 here in place of the default 1.
inline constexpr FrameTraits kKavrinFrame = [] {
    FrameTraits f = kDualSubBottomFrame;
    f.installedArrayPrompt = true;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    f.sonarDialogs.pressureSensorSlot = 0;
    f.sonarOptions.surveyModes = true;
    f.sonarOptions.transmitterVariants = true;
    f.sonarOptions.switchUnsettles = true;
    return f;
}();

// Keeps the Wendrik toolbars, display dialog and record kinds. Both status page flags are cleared,
// so the page goes back to the depth or pressure that "PressureSource" picks.
inline constexpr FrameTraits kGantorEmbeddedLowFrame = [] {
    FrameTraits f = kWendrikLowFrame;
    f.connectionWindow = ConnectionWindow::Single;
    f.statusPageSonarSensors = false;
    f.statusPageSonarDepth = false;
    f.quick.slot1Ladder = RangeLadder::Common;
    f.health.target = SonarTarget::TowfishElectronics;
    f.windows.externalDevice = ExternalDeviceDialog::One;
    return f;
}();

// Differs from the low embedded profile only in the power kind.
inline constexpr FrameTraits kGantorEmbeddedHighFrame = [] {
    FrameTraits f = kGantorEmbeddedLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Also copied from the low profile; kind 6 stands beside 4 as in the Wendrik set.
inline constexpr FrameTraits kGantorEmbeddedVeryHighFrame = [] {
    FrameTraits f = kGantorEmbeddedLowFrame;
    f.status.powerKind = 6;
    return f;
}();

// Returns to the connection window of kWendrikLowFrame, which the embedded profile had replaced.
// The stave check goes, but the file name matching check stays.
inline constexpr FrameTraits kGantorRemoteLowFrame = [] {
    FrameTraits f = kGantorEmbeddedLowFrame;
    f.connectionWindow = ConnectionWindow::WendrikSB;
    f.record.staveCheck = false;
    return f;
}();

// Inherits the hidden stave check and the WendrikSB window from the low remote profile.
inline constexpr FrameTraits kGantorRemoteHighFrame = [] {
    FrameTraits f = kGantorRemoteLowFrame;
    f.status.powerKind = 4;
    return f;
}();

// Based on the remote low profile, not the embedded one, so the remote window and record choices
// carry over.
inline constexpr FrameTraits kGantorRemoteVeryHighFrame = [] {
    FrameTraits f = kGantorRemoteLowFrame;
    f.status.powerKind = 6;
    return f;
}();

// Branches from the embedded low profile and replaces its toolbar set, though the four-frequency
// bands and ranges stay.
inline constexpr FrameTraits kGantorFrame = [] {
    FrameTraits f = kGantorEmbeddedLowFrame;
    f.toolbars = ToolbarSet::Gantor;
    f.statusPanes = StatusPaneRule::A6;
    // Bits 1 to 5 are set, so frame 0 is no longer among those laid out again.
    f.resetFloatingFrames = 0b111110;
    // 0 is a display kind, not an absent one: the status line still shows a transmit power, and -1
    // would remove it.
    f.status.powerKind = 0;
    f.status.depthFromPing = true;
    f.displayDialog = DisplayDialog::Gantor;
    f.quick.arraySelection = ArraySelectionItem::ThirdMenuSeventhItem;
    f.record.matchNamesCheck = false;
    f.record.staveCheck = false;
    f.health.group = HealthGroup::SideScan;
    // Restored to the FrameTraits default, because kWendrikLowFrame had turned the towfish
    // diagnostics readouts off.
    f.health.diagnosticsLink = true;
    f.sonarOptions.surveyModes = true;
    return f;
}();

}  // namespace qv
