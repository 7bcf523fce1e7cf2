/*
 * Turns a command id into the rule the main frame runs and, where a modeless window belongs to it,
 * the row of that window. A constant table pairs the ids with rules and chooser functions;
 * windowRowFor finds the entry and calls its chooser with the running model and the serial option.
 * Choosers that depend on the model read its traits, and many pass the value on to a childRowOf
 * overload that names the row. An empty result means there is nothing to open.
 * switchCalibrationSlots stands apart from the table: it writes settings to the sonar's slots.
 */
#include "mainframe/WindowCommandTable.h"

#include "core/app/SystemTypeTable.h"
#include "mainframe/CommandIds.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

using R = ChildRow;
using Rule = WindowCommandRule;

// Returns a reference into the traits record, so frameTraits has to hand out an object that
// outlives this call.
const WindowCommandTraits& windowsOf(const WindowChoice& c) {
    return frameTraits(c.systemType).windows;
}

// Gives a window that is the same on every model the signature of the model-dependent choosers, so
// that the table can hold both as plain function pointers. The row is a template argument because
// such a pointer cannot carry a captured value.
template <ChildRow row>
std::optional<ChildRow> fixed(const WindowChoice&) {
    return row;
}

// None has to be caught here: childRowOf(DisplayDialog) has no empty result and would answer None
// with the Gantor dialog.
std::optional<ChildRow> displayDialog(const WindowChoice& c) {
    const DisplayDialog dialog = frameTraits(c.systemType).displayDialog;
    if (dialog == DisplayDialog::None) return std::nullopt;
    return childRowOf(dialog);
}
// Every model gets a record dialog, since this childRowOf overload returns a row for any value.
std::optional<ChildRow> recordDialog(const WindowChoice& c) {
    return childRowOf(frameTraits(c.systemType).record.variant);
}
std::optional<ChildRow> connectionWindow(const WindowChoice& c) {
    return childRowOf(frameTraits(c.systemType).connectionWindow);
}
// The expanded option wins over the model: with it set, even a model whose serialPorts column is
// None gets ConfigSerialC. Without it, None passes through as no row.
std::optional<ChildRow> serialPorts(const WindowChoice& c) {
    if (c.expandedSerialOptions) return R::ConfigSerialC;
    return childRowOf(windowsOf(c).serialPorts);
}
// Commands A and B read separate columns but share one mapping, so a model with the same value in
// both columns toggles the same window from either command.
std::optional<ChildRow> advancedA(const WindowChoice& c) {
    return childRowOf(windowsOf(c).advancedA);
}
std::optional<ChildRow> advancedB(const WindowChoice& c) {
    return childRowOf(windowsOf(c).advancedB);
}
// A model without such a device has None in this column, which comes back as no row.
std::optional<ChildRow> externalDevice(const WindowChoice& c) {
    return childRowOf(windowsOf(c).externalDevice);
}
std::optional<ChildRow> pulseCalibration(const WindowChoice& c) {
    return childRowOf(windowsOf(c).pulseCalibration);
}

// The bathymetry dialogs, on the models with bathymetry.
template <ChildRow row>
std::optional<ChildRow> bathymetryDialog(const WindowChoice& c) {
    // The model is tested when the command is looked up, not when the table is built, so one
    // constant table serves every model.
    if (!hasBathymetry(c.systemType)) return std::nullopt;
    return row;
}
// The bathymetry displays the model's engine results feed: every one, or only the gridded two.
template <ChildRow row>
std::optional<ChildRow> resultsDisplay(const WindowChoice& c) {
    // Stricter than griddedDisplay: a model limited to the gridded displays gets no row here, and
    // only All passes.
    if (systemTypeTraits(c.systemType).bathyDisplayCommands != BathyDisplayCommands::All) return std::nullopt;
    return row;
}
template <ChildRow row>
std::optional<ChildRow> griddedDisplay(const WindowChoice& c) {
    // Anything but None passes, so a model with All gets the gridded displays as well as those of
    // resultsDisplay.
    if (systemTypeTraits(c.systemType).bathyDisplayCommands == BathyDisplayCommands::None) return std::nullopt;
    return row;
}

// The table's argument column is a plain int, and a scoped enum does not convert by itself. The
// number is the enumerator's position, so Play is 0 and Record is 4; whoever reads the argument
// must cast it back to the same enum.
constexpr int op(DiskOperation o) {
    return static_cast<int>(o);
}

// clang-format off
const WindowCommand kCommands[] = {
    {cmd::kDisplayConfiguration, Rule::Toggle, displayDialog},
    {cmd::kRecordConfiguration, Rule::Toggle, recordDialog},
    {cmd::kPrinterConfiguration, Rule::Toggle, fixed<R::ConfigPrintMP>},
    {cmd::kNmeaNavigation, Rule::Toggle, fixed<R::ConfigNav>},
    {cmd::kNavigationOffsets, Rule::Toggle, fixed<R::NavOffsetsConfig>},
    {cmd::kNavigationOutputs, Rule::Toggle, fixed<R::ConfigNavOut>},
    {cmd::kNavigationSources, Rule::Toggle, fixed<R::NavigationSourceConfiguration>},
    {cmd::kNetwork, Rule::Toggle, fixed<R::ConfigNetwork>},
    {cmd::kSerialPorts, Rule::Toggle, serialPorts},
    {cmd::kAlerts, Rule::Toggle, fixed<R::ConfigAlerts>},
    {cmd::kLayback, Rule::Toggle, fixed<R::LaybackConfiguration>},
    {cmd::kApps, Rule::Toggle, fixed<R::ConfigTarget2>},
    {cmd::kSystemTimeSet, Rule::Toggle, fixed<R::ConfigTimeSet>},
    {cmd::kTrigger, Rule::Toggle, fixed<R::CouplingConfigurationAuto>},
    {cmd::kHeaveSensorOffsets, Rule::Toggle, fixed<R::HeaveSensorOffsets>},
    {cmd::kSensorPlacement, Rule::Toggle, fixed<R::VKRSensorOffsets>},
    {cmd::kMultipulse, Rule::Toggle, fixed<R::SBMPConfig>},
    {cmd::kReflectionCoefficient, Rule::Toggle, fixed<R::SBRCConfig>},
    {cmd::kMotionTolerantControl, Rule::Toggle, fixed<R::ConfigMotionTolerance>},
    {cmd::kSonarPorts, Rule::Toggle, fixed<R::SonarSerialConfiguration>},
    {cmd::kHeaveSensor, Rule::Toggle, fixed<R::SonarHeaveInversion>},
    {cmd::kOnePps, Rule::Toggle, fixed<R::SonarOnePPS>},
    {cmd::kHydrophoneSelection, Rule::Toggle, fixed<R::SonarConfigSelection>},
    {cmd::kAdvancedSonarControls, Rule::Toggle, fixed<R::ControlDialogs>},
    {cmd::kAdvancedControlsA, Rule::Toggle, advancedA},
    {cmd::kAdvancedControlsB, Rule::Toggle, advancedB},
    {cmd::kExternalDeviceControls, Rule::Toggle, externalDevice},
    {cmd::kConnectionInformation, Rule::Toggle, connectionWindow},
    {cmd::kDiagnosticInformation, Rule::Plugged},
    {cmd::kMultiPulseCalibration, Rule::PulseCalibration, pulseCalibration},
    // The advanced bathymetry dialog closes an open basic one (the toggle's own rule).
    {cmd::kBathyBasicControls, Rule::Toggle, bathymetryDialog<R::BathyBasicConfiguration>},
    {cmd::kBathyAdvancedControls, Rule::Toggle, bathymetryDialog<R::BathyAdvancedConfiguration>},
    {cmd::kBathyEngineeringControls, Rule::Toggle, bathymetryDialog<R::BathyEngineeringConfiguration>},
    {cmd::kAuxiliarySensors, Rule::Toggle, bathymetryDialog<R::SituationDisplaysAndOptions>},
    // The displays keep their open field in the display settings (the toggle's own rule).
    {cmd::kBathymetryDisplay, Rule::Toggle, resultsDisplay<R::BathyInterferometryDisplay>},
    {cmd::kBinnedDataDisplay, Rule::Toggle, griddedDisplay<R::BathyBinningDisplay>},
    {cmd::kSeafloorDisplay, Rule::Toggle, griddedDisplay<R::SeafloorDisplay>},
    {cmd::kAngleUncertaintyDisplay, Rule::Toggle, resultsDisplay<R::BathyUncertaintyDisplay>},
    {cmd::kAltitudeReadout, Rule::Readout, fixed<R::FloatingAltitude>},
    {cmd::kIceClearanceReadout, Rule::Readout, fixed<R::FloatingAltitude>},
    {cmd::kCableCounter, Rule::Readout, fixed<R::CableCounter>},
    {cmd::kDepthReadout, Rule::Readout, fixed<R::FloatingDepth>},
    {cmd::kIceDraftReadout, Rule::Readout, fixed<R::FloatingIce>},
    {cmd::kWaterDepthReadout, Rule::Readout, fixed<R::FloatingWaterDepth>},
    {cmd::kPitchRollReadout, Rule::Readout, fixed<R::FloatingPitchRoll>},
    {cmd::kImageCapture0, Rule::ImageCapture, nullptr, 0, "Sub-Bottom"},
    {cmd::kImageCaptureSubBottom0, Rule::ImageCapture, nullptr, 0, "Sub-Bottom 0"},
    {cmd::kImageCaptureSubBottom1, Rule::ImageCapture, nullptr, 1, "Sub-Bottom 1"},
    {cmd::kImageCaptureSidescanLow, Rule::ImageCapture, nullptr, 2, "Sidescan Low"},
    {cmd::kImageCapture, Rule::ImageCapture, nullptr, 2, ""},
    {cmd::kImageCaptureSidescanHigh, Rule::ImageCapture, nullptr, 3, "Sidescan High"},
    {cmd::kImageCaptureSidescanVeryHigh, Rule::ImageCapture, nullptr, 4, "Sidescan Very High"},
    {cmd::kImageCaptureMotionTolerant, Rule::ImageCapture, nullptr, 5, "Motion Tolerant Sidescan"},
    {cmd::kControls, Rule::Controls},
    {cmd::kResetDisplays, Rule::SideMode, nullptr, 0},
    {cmd::kShowPortOnly, Rule::SideMode, nullptr, 1},
    {cmd::kShowStarboardOnly, Rule::SideMode, nullptr, 2},
    {cmd::kLowFrequencyWaterfall, Rule::Waterfall, nullptr, 1},
    {cmd::kHighFrequencyWaterfall, Rule::Waterfall, nullptr, 2},
    {cmd::kVeryHighFrequencyWaterfall, Rule::Waterfall, nullptr, 3},
    {cmd::kMotionTolerantWaterfall, Rule::Waterfall, nullptr, kMotionTolerantFrame},
    {cmd::kSubBottomWaterfall, Rule::Waterfall, nullptr, 4},
    {cmd::kPlayback, Rule::Transport, nullptr, op(DiskOperation::Play)},
    {cmd::kPausePlayback, Rule::Transport, nullptr, op(DiskOperation::Pause)},
    {cmd::kStopPlayback, Rule::Transport, nullptr, op(DiskOperation::StopPlayback)},
    {cmd::kFastForward, Rule::Transport, nullptr, op(DiskOperation::FastForward)},
    {cmd::kRecord, Rule::Transport, nullptr, op(DiskOperation::Record)},
    {cmd::kStopRecord, Rule::Transport, nullptr, op(DiskOperation::StopRecord)},
    {cmd::kNewFile, Rule::Transport, nullptr, op(DiskOperation::NewFile)},
};
// clang-format on

}  // namespace

// The span views a static array, so it stays valid for the whole run and needs no copy.
std::span<const WindowCommand> windowCommands() {
    return kCommands;
}

// A linear search that returns the first entry with the id, so a second entry with the same id
// would never be found here. The pointer leads into the static table and must not be freed; an
// unknown id gives null.
const WindowCommand* windowCommand(int id) {
    for (const WindowCommand& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

std::optional<ChildRow> windowRowFor(int id, const WindowChoice& choice) {
    const WindowCommand* c = windowCommand(id);
    // Two cases end here: an id that is not in the table, and an entry without a chooser, such as
    // kControls or the Transport commands, whose function pointer is null.
    if (!c || !c->row) return std::nullopt;
    return c->row(choice);
}

// Gantor shares its exit with None, and a value without a case of its own would end there too. A
// new enumerator therefore needs a case, or its model silently opens the Gantor dialog.
ChildRow childRowOf(DisplayDialog dialog) {
    switch (dialog) {
        case DisplayDialog::SS: return R::ConfigDisplaySS;
        case DisplayDialog::ZVL: return R::ConfigDisplayZVL;
        case DisplayDialog::Tesmir: return R::ConfigDisplayTesmir;
        case DisplayDialog::VYR: return R::ConfigDisplayVYR;
        case DisplayDialog::Ulvain: return R::ConfigDisplayUlvain;
        case DisplayDialog::UlvainA: return R::ConfigDisplayUlvainA;
        case DisplayDialog::SB: return R::ConfigDisplaySB;
        case DisplayDialog::Nerrin: return R::ConfigDisplayNerrin;
        case DisplayDialog::Wendrik3: return R::ConfigDisplayWendrik3;
        case DisplayDialog::Nemtor3: return R::ConfigDisplayNemtor3;
        case DisplayDialog::Gantor:
        case DisplayDialog::None: break;
    }
    return R::ConfigDisplayGantor;
}

// Plain leaves the switch and takes the general record dialog, which is also the fallback for a
// value without a case.
ChildRow childRowOf(RecordDialog dialog) {
    switch (dialog) {
        case RecordDialog::SegY: return R::ConfigRecordSBPP;
        case RecordDialog::Combined: return R::ConfigRecordCombined;
        case RecordDialog::Plain: break;
    }
    return R::ConfigRecord;
}

// Pair is the fallback: it leaves the switch and gets TopsideStatusInfo2.
ChildRow childRowOf(ConnectionWindow window) {
    switch (window) {
        case ConnectionWindow::Single: return R::TopsideStatusInfo;
        case ConnectionWindow::Tesmir: return R::TopsideStatusInfoTesmir;
        case ConnectionWindow::Four: return R::TopsideStatusInfo4;
        case ConnectionWindow::WendrikSB: return R::TopsideStatusInfoWendrikSB;
        case ConnectionWindow::Pair: break;
    }
    return R::TopsideStatusInfo2;
}

// Unlike the overloads that fall back to a window, this one answers None, or a value without a
// case, with no row, and the command then has nothing to open.
std::optional<ChildRow> childRowOf(SerialPortsDialog dialog) {
    switch (dialog) {
        case SerialPortsDialog::Serial: return R::ConfigSerial;
        case SerialPortsDialog::SerialC: return R::ConfigSerialC;
        case SerialPortsDialog::SerialD: return R::ConfigSerialD;
        case SerialPortsDialog::SerialF: return R::ConfigSerialF;
        case SerialPortsDialog::Nerrin: return R::ConfigSerialNerrin;
        case SerialPortsDialog::None: break;
    }
    return std::nullopt;
}

// SS is the fallback, and there is no None to test for, so both advanced-controls commands always
// have a window.
ChildRow childRowOf(AdvancedControls controls) {
    switch (controls) {
        case AdvancedControls::Lumiro: return R::AdvancedLumiroControls;
        case AdvancedControls::Ulvain: return R::AdvancedUlvainControls;
        case AdvancedControls::SLMPDF: return R::AdvancedSLMPDFControls;
        case AdvancedControls::AUV: return R::AdvancedAUVControls;
        case AdvancedControls::Nemtor3: return R::AdvancedNemtor3Controls;
        case AdvancedControls::VKR: return R::AdvancedVKRControls;
        case AdvancedControls::Tesmir: return R::AdvancedTesmirControls;
        case AdvancedControls::ZVL: return R::AdvancedZVLControls;
        case AdvancedControls::SS: break;
    }
    return R::AdvancedSSControls;
}

// None gives no row, which externalDevice hands on unchanged to windowRowFor.
std::optional<ChildRow> childRowOf(ExternalDeviceDialog dialog) {
    switch (dialog) {
        case ExternalDeviceDialog::Plain: return R::ExternalDeviceControl;
        case ExternalDeviceDialog::One: return R::ExternalDeviceControl1;
        case ExternalDeviceDialog::None: break;
    }
    return std::nullopt;
}

// None gives no row, so a model without pulse calibration has no window for the command.
std::optional<ChildRow> childRowOf(PulseCalibrationDialog dialog) {
    switch (dialog) {
        case PulseCalibrationDialog::MultiPulse: return R::MultiPulseCalibration;
        case PulseCalibrationDialog::Mardis: return R::PulseCalibrationMardis;
        case PulseCalibrationDialog::None: break;
    }
    return std::nullopt;
}

// Opening and closing must be called as a pair with the same slots value, because nothing is
// remembered here. With LowOffHighOn, opening sets slot 1 to PulseReselect -1 and SonarOn 0, and
// slot 2 to -1 and 1. Closing sets PulseReselect to 1 on both and does not touch SonarOn, so slot
// 1 stays off until something else switches it on.
void switchCalibrationSlots(CalibrationSlots calibrating, bool opened, SonarAccess& sonar) {
    const int reselect = opened ? -1 : 1;
    // transmit: the slot's SonarOn as opening sets it; -1 leaves it.
    auto set = [&](int slot, int transmit) {
        // The change captures local variables by reference, so it relies on changeSlot running it
        // before returning.
        sonar.changeSlot(slot, [&](SubsystemConfig& config) {
            config.PulseReselect = reselect;
            // Transmission is written only while opening and only for 0 or 1; the -1 of the
            // single-frequency cases must not reach SonarOn.
            if (opened && transmit >= 0) config.SonarOn = transmit;
        });
    };
    switch (calibrating) {
        // Only slot 1 calibrates here, so slot 2 keeps its automatic pulse choice.
        case CalibrationSlots::Slot1:
            set(1, -1);
            break;
        case CalibrationSlots::Slots1And2:
            set(1, -1);
            set(2, -1);
            break;
        case CalibrationSlots::LowOffHighOn:
        case CalibrationSlots::HighOffLowOn:
            // Closing is the same for both two-frequency cases. When opening, the slot to be
            // silenced is changed before the other is switched on, so the slot order differs: 1
            // then 2 for LowOffHighOn, 2 then 1 for HighOffLowOn.
            if (!opened) {
                set(1, -1);
                set(2, -1);
            } else if (calibrating == CalibrationSlots::LowOffHighOn) {
                set(1, 0);
                set(2, 1);
            } else {
                set(2, 0);
                set(1, 1);
            }
            break;
        case CalibrationSlots::None:
            break;
    }
}

}  // namespace qv
