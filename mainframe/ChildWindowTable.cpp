/*
 * Holds the child windows' fixed data as compile-time tables and hands out read-only views of
 * them; it opens, refreshes and closes nothing itself. A row's record is found by using its
 * ChildRow value as the index, which a compile-time check protects. The two passes are lists of
 * steps, each pairing a rule with a named group of rows, and the caller walks them from first to
 * last. A step's rule repeats the one in its rows' records, so a changed rule has to be changed in
 * both places. The references and spans handed out point into constants that live as long as the
 * program.
 */
#include "mainframe/ChildWindowTable.h"

#include <array>

#include "mainframe/CommandIds.h"

namespace qv {

namespace {

using R = ChildRow;
using U = ChildRule;
using F = BathyDisplayField;

// Captions that several rows share, kept once so that the windows of a family stay titled alike. A
// caption therefore does not identify a window: ten rows carry kAdvanced, and only their row,
// class name and dialog id tell them apart.
constexpr std::string_view kAdvanced = "Advanced Sonar Controls";
constexpr std::string_view kRecording = "Configure Recording";
constexpr std::string_view kDisplays = "Configure Displays";
constexpr std::string_view kSerial = "Configure Serial Ports";
constexpr std::string_view kConnection = "Connection Information";
constexpr std::string_view kDiagnostics = "Diagnostic Information";

// clang-format off
constexpr ChildRowSpec kRows[kChildRowCount] = {
    {R::MultiPulseCalibration, "multiPulseCalibration", 141, "Pulse Calibration", U::RefreshOrClose, U::ReloadOrClose},
    {R::PulseCalibrationMardis, "PulseCalibrationMardis", 311, "Pulse Calibration", U::RefreshOrClose, U::ReloadOrClose},
    {R::ControlDialogs, "controlDialogs", 144, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedSSControls, "advancedSSControls", 176, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedLumiroControls, "advancedLumiroControls", 391, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedVKRControls, "advancedVKRControls", 495, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedNemtor3Controls, "advancedNemtor3Controls", 496, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedZVLControls, "advancedZVLControls", 293, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedTesmirControls, "advancedTesmirControls", 187, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedUlvainControls, "advancedUlvainControls", 415, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedSLMPDFControls, "advancedSLMPDFControls", 423, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::AdvancedAUVControls, "advancedAUVControls", 444, kAdvanced, U::RefreshOrClose, U::ReloadOrClose},
    {R::ExternalDeviceControl, "ExternalDeviceControlDialog", 315, "External Device Controls", U::RefreshOrClose, U::ReloadOrClose},
    {R::ExternalDeviceControl1, "ExternalDeviceControl1Dialog", 364, "External Device Controls", U::CloseWhenDone, U::CloseWhenDone},
    {R::ConfigRecord, "configRecord", 150, kRecording, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigRecordSBPP, "configRecordSBPP", 431, kRecording, U::RefreshOrClose, U::ReloadOrClose, F::None, true, R::ConfigRecord},
    {R::ConfigRecordCombined, "configRecordCombined", 437, kRecording, U::RefreshOrClose, U::ReloadOrClose, F::None, true, R::ConfigRecord},
    {R::ConfigNetwork, "configNetwork", 178, "Configure Network Connection", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigTimeSet, "configTimeSet", 414, "Configure System Time Setting", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplaySS, "configDisplaySS", 164, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayZVL, "configDisplayZVL", 295, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayTesmir, "configDisplayTesmir", 404, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayVYR, "configDisplayVYR", 339, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayUlvain, "configDisplayUlvain", 412, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayUlvainA, "configDisplayUlvainA", 482, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplaySB, "configDisplaySB", 165, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayNerrin, "configDisplayNerrin", 456, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayWendrik3, "configDisplayWendrik3", 483, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayNemtor3, "configDisplayNemtor3", 484, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigDisplayGantor, "configDisplayGantor", 494, kDisplays, U::RefreshOrClose, U::ReloadOrClose},
    {R::CouplingConfigurationAuto, "couplingConfigurationAuto", 313, "Configure Triggers", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigNav, "configNav", 154, "Configure NMEA Navigation Input", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigNavOut, "configNavOut", 362, "Configure NMEA Navigation Output", U::RefreshOrClose, U::ReloadOrClose},
    {R::NavOffsetsConfig, "CNavOffsetsConfig", 200, "Configure Navigation Offsets", U::RefreshOrClose, U::ReloadOrClose},
    {R::VKRSensorOffsets, "VKRSensorOffsets", 393, "Configure Sensor Placement", U::RefreshOrClose, U::ReloadOrClose},
    {R::HeaveSensorOffsets, "HeaveSensorOffsets", 372, "Heave Sensor Mounting Position | Pitch/Roll Lever Arms", U::RefreshOrClose, U::ReloadOrClose},
    {R::SBMPConfig, "SB_MP_Config", 446, "Configure Multipulse Pulses", U::RefreshOrClose, U::ReloadOrClose},
    {R::SBRCConfig, "SB_RC_Config", 371, "Configure Reflection Coefficient", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigTarget2, "configTarget2", 314, "Quorvane Apps", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigPrintMP, "configPrintMP", 166, "Configure Printers", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigImageCapture, "configImageCapture", 426, "Configure Image Capture", U::RefreshOrClose, U::ReloadOrClose},
    {R::DiagnosticInfoHalvern, "diagnosticInfoHalvern", 288, kDiagnostics, U::RefreshIfShown, U::None, F::None, false},
    {R::DiagnosticInfoSonar, "diagnosticInfoSonar", 312, kDiagnostics, U::RefreshIfShown, U::None, F::None, false},
    {R::FishOutOfWater, "fishOutOfWater", 398, "Towfish Depth Warning", U::CloseWhenDone, U::CloseWhenDone},
    {R::SoundVelocityWarning, "soundVelocityWarning", 411, "Sound Velocity Input Warning", U::CloseWhenDone, U::CloseWhenDone},
    {R::RollWarning, "rollWarning", 442, "Roll Input Warning", U::CloseWhenDone, U::CloseWhenDone},
    {R::TopsideStatusInfo, "topsideStatusInfo", 376, kConnection, U::RefreshOrClose, U::CloseWhenDone},
    {R::TopsideStatusInfo2, "topsideStatusInfo2", 377, kConnection, U::RefreshOrClose, U::CloseWhenDone},
    {R::TopsideStatusInfoTesmir, "topsideStatusInfoTesmir", 405, kConnection, U::RefreshOrClose, U::CloseWhenDone},
    {R::TopsideStatusInfoWendrikSB, "topsideStatusInfoWendrikSB", 441, kConnection, U::RefreshOrClose, U::CloseWhenDone},
    {R::TopsideStatusInfo4, "topsideStatusInfo4", 378, kConnection, U::RefreshOrClose, U::CloseWhenDone},
    {R::CableCounter, "CableCounter1", 330, "Cable Counter", U::ReadoutRefresh, U::ReadoutReload},
    {R::FloatingAltitude, "FloatingAltitudeDisplay", 331, "Altitude", U::ReadoutRefresh, U::ReadoutReload},
    {R::FloatingDepth, "FloatingDepthDisplay", 368, "Depth", U::ReadoutRefresh, U::ReadoutReload},
    {R::FloatingIce, "FloatingIceDisplay", 394, "Ice Draft", U::ReadoutRefresh, U::ReadoutReload},
    {R::FloatingWaterDepth, "FloatingWaterDepthDisplay", 399, "Water Depth", U::ReadoutRefresh, U::ReadoutReload},
    {R::FloatingPitchRoll, "FloatingPitchRollDisplay", 369, "Pitch/Roll", U::ReadoutRefresh, U::ReadoutReload},
    {R::ConfigAlerts, "ConfigAlerts", 163, "Configure Alerts", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigSerial, "ConfigSerial", 332, kSerial, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigSerialC, "ConfigSerialC", 347, kSerial, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigSerialD, "ConfigSerialD", 340, kSerial, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigSerialF, "ConfigSerialF", 445, kSerial, U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigSerialNerrin, "ConfigSerialNerrin", 458, kSerial, U::RefreshOrClose, U::ReloadOrClose},
    {R::SonarSerialConfiguration, "SonarSerialConfigurationDialog", 417, "Configure Sonar Ports", U::RefreshOrClose, U::CloseWhenDone},
    {R::SonarHeaveInversion, "SonarHeaveInversion", 470, "Sonar Heave", U::RefreshOrClose, U::CloseWhenDone},
    {R::SonarOnePPS, "SonarOnePPS", 471, "Sonar 1 PPS Input", U::RefreshOrClose, U::CloseWhenDone},
    {R::SonarConfigSelection, "SonarConfigSelection", 420, "Select Installed Array", U::RefreshOrClose, U::CloseAlways},
    {R::LaybackConfiguration, "LaybackConfiguration", 333, "Configure Layback", U::RefreshOrClose, U::ReloadOrClose},
    {R::NavigationSourceConfiguration, "NavigationSourceConfiguration", 354, "Navigation Sources", U::RefreshOrClose, U::ReloadOrClose},
    {R::BathyBasicConfiguration, "BathymetricProcessingBasicConfigurationDialog", 390, "Basic Bathymetric Controls", U::RefreshOrClose, U::ReloadOrClose},
    {R::BathyEngineeringConfiguration, "BathymetricProcessingEngineeringConfigurationDialog", 396, "Bathymetric Processing Engineering Parameters", U::RefreshOrClose, U::ReloadOrClose},
    {R::BathyInterferometryDisplay, "BathymetricInterferometryDisplay", 400, "Bathymetric Results", U::DisplayPaint, U::DisplayReload, F::Interferometry},
    {R::BathyBinningDisplay, "BathymetricBinningDisplay", 409, "Binning", U::DisplayPaint, U::DisplayReload, F::Binning},
    {R::SeafloorDisplay, "SeafloorDisplay", 410, "Seafloor", U::DisplayPaint, U::DisplayReload, F::Seafloor},
    {R::BathyUncertaintyDisplay, "BathymetricUncertaintyDisplay", 416, "Angle Uncertainty", U::DisplayPaint, U::DisplayReload, F::Uncertainty},
    {R::BathyAdvancedConfiguration, "BathymetricProcessingAdvancedConfigurationDialog", 402, "Advanced Bathymetric Controls", U::RefreshOrClose, U::ReloadOrClose},
    {R::SituationDisplaysAndOptions, "SituationDisplaysAndOptions", 403, "Auxiliary Sensors", U::RefreshOrClose, U::ReloadOrClose},
    {R::ConfigMotionTolerance, "ConfigMotionTolerance", 474, "Motion Tolerant Data", U::RefreshOrClose, U::ReloadOrClose},
};

// The periodic update's child-window steps.
constexpr R kPrinters[] = {R::ConfigPrintMP};
// The second and third rows name ConfigRecord as their flagRow, so one keep-open flag governs all
// three. Their records spell out F::None and true only because flagRow is the last field and the
// values are given by position; a record that stops earlier gets its own row as flagRow.
constexpr R kRecordings[] = {R::ConfigRecord, R::ConfigRecordSBPP, R::ConfigRecordCombined};
// The step over this list takes only the first open row, so the order decides which window is
// served when two are open. The reload pass has its own order in kDisplaysLoad: with
// ConfigDisplaySS and ConfigDisplayUlvain both open, this list reaches ConfigDisplayUlvain first
// and kDisplaysLoad reaches ConfigDisplaySS first. A new display configuration row belongs in both
// lists.
constexpr R kDisplaysTick[] = {R::ConfigDisplaySB, R::ConfigDisplayUlvainA, R::ConfigDisplayUlvain, R::ConfigDisplaySS,
                               R::ConfigDisplayZVL, R::ConfigDisplayTesmir, R::ConfigDisplayVYR, R::ConfigDisplayNerrin,
                               R::ConfigDisplayWendrik3, R::ConfigDisplayNemtor3, R::ConfigDisplayGantor};
// Both passes use this list, with RefreshOrClose and then ReloadOrClose, so a row added here must
// carry exactly that pair of rules. The steps over it visit each open row, so the windows here do
// not exclude one another.
constexpr R kConfigurations[] = {R::SBMPConfig, R::SBRCConfig, R::ConfigNav, R::ConfigNavOut, R::VKRSensorOffsets,
                                 R::ConfigTarget2, R::CouplingConfigurationAuto, R::ConfigTimeSet, R::ConfigNetwork,
                                 R::NavOffsetsConfig};
// These rows carry CloseWhenDone for both passes, so neither pass refreshes or reloads their
// contents; it only closes a window whose flag has been cleared.
constexpr R kWarnings[] = {R::FishOutOfWater, R::RollWarning, R::SoundVelocityWarning};
// Refreshed by the periodic pass but only closed when done by the reload pass, which has no
// controls to reload here. As a first-open list it puts TopsideStatusInfo4 ahead of the Tesmir and
// WendrikSB rows, unlike the enum.
constexpr R kConnections[] = {R::TopsideStatusInfo, R::TopsideStatusInfo2, R::TopsideStatusInfo4,
                              R::TopsideStatusInfoTesmir, R::TopsideStatusInfoWendrikSB};
// Listed by the periodic pass alone, since the rows' afterLoad rule is None. They have no
// keep-open flag, so a rule that closes on a clear flag cannot be applied to them.
constexpr R kDiagnosticRows[] = {R::DiagnosticInfoHalvern, R::DiagnosticInfoSonar};
// Kept apart from the other readouts because its turn differs: the periodic pass visits it before
// the serial dialogs and the others after the sonar windows, while the reload pass visits the
// others first and this one later.
constexpr R kCableCounter[] = {R::CableCounter};
// Searched in this order for the first open row by both passes, so ConfigSerialF and
// ConfigSerialNerrin come before ConfigSerialD although the enum places them after it.
constexpr R kSerials[] = {R::ConfigSerial, R::ConfigSerialC, R::ConfigSerialF, R::ConfigSerialNerrin, R::ConfigSerialD};
// These seven rows share the periodic rule but not the reload rule, so the reload pass divides
// them among kSonarPorts, kArraySelection, kLaybackAndSources and kExternalDevice. A row added
// here also needs a place in the reload list that matches its afterLoad rule.
constexpr R kSonarWindows[] = {R::SonarSerialConfiguration, R::SonarHeaveInversion, R::SonarOnePPS,
                               R::SonarConfigSelection, R::LaybackConfiguration, R::NavigationSourceConfiguration,
                               R::ExternalDeviceControl};
// Separate from ExternalDeviceControl because this row is only closed when done, in both passes,
// while the other is refreshed and reloaded.
constexpr R kExternalDevice1[] = {R::ExternalDeviceControl1};
constexpr R kReadoutsTick[] = {R::FloatingAltitude, R::FloatingIce, R::FloatingWaterDepth, R::FloatingDepth,
                               R::FloatingPitchRoll};
constexpr R kAlertsAndBathymetry[] = {R::ConfigAlerts, R::BathyBasicConfiguration, R::BathyAdvancedConfiguration,
                                      R::ConfigMotionTolerance, R::SituationDisplaysAndOptions};
// Each of these rows names its own bathyField, the open field that the display rules clear when
// they close the window. A display added here needs a field of its own, or closing it would leave
// no field to clear.
constexpr R kBathyDisplays[] = {R::BathyInterferometryDisplay, R::BathyBinningDisplay, R::SeafloorDisplay,
                                R::BathyUncertaintyDisplay};
// One step here, two in the reload pass: the engineering dialog follows the bathymetry displays
// there, and the heave offsets wait for the step they share with the printers.
constexpr R kEngineeringAndHeave[] = {R::BathyEngineeringConfiguration, R::HeaveSensorOffsets};

using S = ChildPassStep;
// Each step holds a span, which only points at its rows, so the lists above are named constants
// and not temporaries. The calibration, advanced control and image capture rows appear in no step
// here, although their records name a perTick rule.
constexpr ChildPassStep kPeriodic[] = {
    {S::Each, U::RefreshOrClose, kPrinters},
    {S::FirstOpen, U::RefreshOrClose, kRecordings},
    {S::FirstOpen, U::RefreshOrClose, kDisplaysTick},
    {S::Each, U::RefreshOrClose, kConfigurations},
    {S::Each, U::CloseWhenDone, kWarnings},
    {S::FirstOpen, U::RefreshOrClose, kConnections},
    {S::Each, U::RefreshIfShown, kDiagnosticRows},
    {S::Each, U::ReadoutRefresh, kCableCounter},
    {S::FirstOpen, U::RefreshOrClose, kSerials},
    {S::Each, U::RefreshOrClose, kSonarWindows},
    {S::Each, U::CloseWhenDone, kExternalDevice1},
    {S::Each, U::ReadoutRefresh, kReadoutsTick},
    {S::Each, U::RefreshOrClose, kAlertsAndBathymetry},
    {S::Each, U::DisplayPaint, kBathyDisplays},
    {S::Each, U::RefreshOrClose, kEngineeringAndHeave},
};

// The reload pass after Load Configuration.
constexpr R kDisplaysLoad[] = {R::ConfigDisplaySB, R::ConfigDisplaySS, R::ConfigDisplayUlvainA, R::ConfigDisplayUlvain,
                               R::ConfigDisplayZVL, R::ConfigDisplayTesmir, R::ConfigDisplayVYR, R::ConfigDisplayNerrin,
                               R::ConfigDisplayWendrik3, R::ConfigDisplayNemtor3, R::ConfigDisplayGantor};
// Only the reload pass lists these rows, and it reloads or closes just the first one found open.
// An advanced controls row left out of this list would not be visited after a configuration is
// loaded.
constexpr R kAdvancedControls[] = {R::ControlDialogs, R::AdvancedSSControls, R::AdvancedLumiroControls,
                                   R::AdvancedVKRControls, R::AdvancedNemtor3Controls, R::AdvancedZVLControls,
                                   R::AdvancedTesmirControls, R::AdvancedUlvainControls, R::AdvancedSLMPDFControls,
                                   R::AdvancedAUVControls};
constexpr R kExternalDevice[] = {R::ExternalDeviceControl};
// The same five rows as kReadoutsTick with water depth ahead of ice. Each open row is visited, so
// the order changes only the sequence and not which windows are reached.
constexpr R kReadoutsLoad[] = {R::FloatingAltitude, R::FloatingWaterDepth, R::FloatingIce, R::FloatingDepth,
                               R::FloatingPitchRoll};
constexpr R kAlertsAndBathymetryLoad[] = {R::ConfigAlerts, R::BathyBasicConfiguration, R::SituationDisplaysAndOptions,
                                          R::BathyAdvancedConfiguration, R::ConfigMotionTolerance};
constexpr R kEngineering[] = {R::BathyEngineeringConfiguration};
// These are closed when their flag is clear and are not reloaded, so one that is still wanted
// stays open through the reload pass without having its controls refilled by it.
constexpr R kSonarPorts[] = {R::SonarSerialConfiguration, R::SonarHeaveInversion, R::SonarOnePPS};
// Alone in its step because it is the one row with CloseAlways: it is closed after a load even
// while its keep-open flag is set.
constexpr R kArraySelection[] = {R::SonarConfigSelection};
constexpr R kLaybackAndSources[] = {R::LaybackConfiguration, R::NavigationSourceConfiguration};
constexpr R kPulseCalibrations[] = {R::MultiPulseCalibration, R::PulseCalibrationMardis};
constexpr R kPrinterAndHeave[] = {R::ConfigPrintMP, R::HeaveSensorOffsets};

// The last step has an empty row list because its selection, ImageCaptures, stands for one row
// with a window per channel; a walker must test the selection before it looks at the rows, or it
// would visit nothing. The steps with FirstOpen serve at most one window of their list in a pass.
constexpr ChildPassStep kAfterLoad[] = {
    {S::FirstOpen, U::ReloadOrClose, kDisplaysLoad},
    {S::FirstOpen, U::ReloadOrClose, kRecordings},
    {S::Each, U::ReloadOrClose, kConfigurations},
    {S::Each, U::CloseWhenDone, kWarnings},
    {S::FirstOpen, U::CloseWhenDone, kConnections},
    {S::FirstOpen, U::ReloadOrClose, kAdvancedControls},
    {S::Each, U::ReloadOrClose, kExternalDevice},
    {S::Each, U::CloseWhenDone, kExternalDevice1},
    {S::Each, U::ReadoutReload, kReadoutsLoad},
    {S::Each, U::ReloadOrClose, kAlertsAndBathymetryLoad},
    {S::Each, U::DisplayReload, kBathyDisplays},
    {S::Each, U::ReloadOrClose, kEngineering},
    {S::Each, U::ReadoutReload, kCableCounter},
    {S::FirstOpen, U::ReloadOrClose, kSerials},
    {S::Each, U::CloseWhenDone, kSonarPorts},
    {S::Each, U::CloseAlways, kArraySelection},
    {S::Each, U::ReloadOrClose, kLaybackAndSources},
    {S::FirstOpen, U::ReloadOrClose, kPulseCalibrations},
    {S::Each, U::ReloadOrClose, kPrinterAndHeave},
    {S::ImageCaptures, U::ReloadOrClose, {}},
};

// Restored in this order; the layout keeps them as cable counter, altitude, depth, ice,
// water depth, pitch/roll.
constexpr ReadoutSpec kReadouts[] = {
    {R::CableCounter, 0, cmd::kCableCounter, 0},
    {R::FloatingAltitude, 1, cmd::kAltitudeReadout, cmd::kIceClearanceReadout},
    {R::FloatingIce, 3, cmd::kIceDraftReadout, 0},
    {R::FloatingWaterDepth, 4, cmd::kWaterDepthReadout, 0},
    {R::FloatingDepth, 2, cmd::kDepthReadout, 0},
    {R::FloatingPitchRoll, 5, cmd::kPitchRollReadout, 0},
};
// clang-format on

constexpr bool rowsInOrder() {
    // This also catches a record missing from the end: the array has kChildRowCount places and the
    // unfilled ones are zeroed. Without the ConfigMotionTolerance record, kRows[77].row would be 0
    // instead of 77 and the check would fail.
    for (int i = 0; i < kChildRowCount; ++i)
        if (static_cast<int>(kRows[i].row) != i) return false;
    return true;
}
// Stops the build when a record is out of place. With the FloatingDepth and FloatingIce records
// exchanged, for example, index 53 would hold 54, and a lookup of one readout would return the
// other's caption and dialog id.
static_assert(rowsInOrder(), "the table is indexed by row");

}  // namespace

// Looks the record up by position: ConfigRecord has the value 14 and gets kRows[14]. There is no
// range check, so the row must be one of the enum's values. The reference stays valid for the
// whole run, and so do the class name and caption in it, which view string literals.
const ChildRowSpec& childRowSpec(ChildRow row) {
    return kRows[static_cast<size_t>(row)];
}

// The records come in enum order, so a position in the span is also the ChildRow value.
std::span<const ChildRowSpec> childRowSpecs() {
    return kRows;
}

std::span<const ChildPassStep> periodicChildPass() {
    return kPeriodic;
}

std::span<const ChildPassStep> loadConfigurationChildPass() {
    return kAfterLoad;
}

// Positions in this span are the opening order and not the saved layout's: FloatingIce is third
// here but has layoutIndex 3, the fourth place. Saved positions must be matched through
// layoutIndex.
std::span<const ReadoutSpec> floatingReadouts() {
    return kReadouts;
}

// Searches because kReadouts is not ordered by row. FloatingDepth is found as the fifth entry,
// with layoutIndex 2. A row that is no floating readout gives null, so the caller can also use
// this to ask whether a row is one, and must test the result before reading it.
const ReadoutSpec* readoutOf(ChildRow row) {
    // The loop variable has to be a reference: the address returned is then that of the table's
    // entry, not of a copy that ends with the loop.
    for (const ReadoutSpec& r : kReadouts)
        if (r.row == row) return &r;
    return nullptr;
}

}  // namespace qv
