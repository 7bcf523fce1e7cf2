#pragma once
// The main frame's modeless child windows as one table: per row the window class, its dialog
// and caption, the commands that open it, what the periodic update and the reload after Load
// Configuration do with it, and its group; then the two passes over the table in their order
// (the periodic update's and Load Configuration's), and the floating readouts with their menu
// commands and saved positions.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

// In the order of the frame's members.
enum class ChildRow : uint8_t {
    MultiPulseCalibration,
    PulseCalibrationMardis,
    ControlDialogs,
    AdvancedSSControls,
    AdvancedLumiroControls,
    AdvancedVKRControls,
    AdvancedNemtor3Controls,
    AdvancedZVLControls,
    AdvancedTesmirControls,
    AdvancedUlvainControls,
    AdvancedSLMPDFControls,
    AdvancedAUVControls,
    ExternalDeviceControl,
    ExternalDeviceControl1,
    ConfigRecord,
    ConfigRecordSBPP,
    ConfigRecordCombined,
    ConfigNetwork,
    ConfigTimeSet,
    ConfigDisplaySS,
    ConfigDisplayZVL,
    ConfigDisplayTesmir,
    ConfigDisplayVYR,
    ConfigDisplayUlvain,
    ConfigDisplayUlvainA,
    ConfigDisplaySB,
    ConfigDisplayNerrin,
    ConfigDisplayWendrik3,
    ConfigDisplayNemtor3,
    ConfigDisplayGantor,
    CouplingConfigurationAuto,
    ConfigNav,
    ConfigNavOut,
    NavOffsetsConfig,
    VKRSensorOffsets,
    HeaveSensorOffsets,
    SBMPConfig,
    SBRCConfig,
    ConfigTarget2,
    ConfigPrintMP,
    ConfigImageCapture,  // six windows, one per capture channel
    DiagnosticInfoHalvern,
    DiagnosticInfoSonar,
    FishOutOfWater,
    SoundVelocityWarning,
    RollWarning,
    TopsideStatusInfo,
    TopsideStatusInfo2,
    TopsideStatusInfoTesmir,
    TopsideStatusInfoWendrikSB,
    TopsideStatusInfo4,
    CableCounter,
    FloatingAltitude,
    FloatingDepth,
    FloatingIce,
    FloatingWaterDepth,
    FloatingPitchRoll,
    ConfigAlerts,
    ConfigSerial,
    ConfigSerialC,
    ConfigSerialD,
    ConfigSerialF,
    ConfigSerialNerrin,
    SonarSerialConfiguration,
    SonarHeaveInversion,
    SonarOnePPS,
    SonarConfigSelection,
    LaybackConfiguration,
    NavigationSourceConfiguration,
    BathyBasicConfiguration,
    BathyEngineeringConfiguration,
    BathyInterferometryDisplay,
    BathyBinningDisplay,
    SeafloorDisplay,
    BathyUncertaintyDisplay,
    BathyAdvancedConfiguration,
    SituationDisplaysAndOptions,
    ConfigMotionTolerance,
};
inline constexpr int kChildRowCount = 78;
inline constexpr int kCaptureChannels = 6;

// What a pass does with a row's window.
enum class ChildRule : uint8_t {
    RefreshOrClose,   // flag set: refresh while visible; flag clear: close
    ReloadOrClose,    // flag set: reload the controls; flag clear: close
    CloseWhenDone,    // close only when the flag is clear
    CloseAlways,      // close whenever open
    RefreshIfShown,   // the diagnostic windows: refresh while visible, never close
    ReadoutRefresh,   // a floating readout: its check marks and position reset when done, then RefreshOrClose
    ReadoutReload,    // the same with ReloadOrClose
    DisplayPaint,     // a bathymetry display: paint while visible, or clear its open field and close
    DisplayReload,    // the same, painting visible or not
    None,             // not visited
};

// The open field of BathyDisplaySettings a bathymetry display keeps.
enum class BathyDisplayField : uint8_t { None, Interferometry, Binning, Seafloor, Uncertainty };

struct ChildRowSpec {
    ChildRow row;
    std::string_view className;
    int dialogId;
    std::string_view caption;
    ChildRule perTick;     // as the periodic pass applies it where it visits the row
    ChildRule afterLoad;   // as the Load Configuration pass applies it
    BathyDisplayField bathyField = BathyDisplayField::None;
    bool hasKeepOpenFlag = true;  // the diagnostic windows have none
    // The row whose keep-open flag this row uses (the recording dialogs share one).
    ChildRow flagRow = row;
};

const ChildRowSpec& childRowSpec(ChildRow row);
std::span<const ChildRowSpec> childRowSpecs();

// One step of a pass: the rule applied to each listed row that is open, or only to the first
// open one of the list.
struct ChildPassStep {
    enum Selection : uint8_t { Each, FirstOpen, ImageCaptures };
    Selection selection;
    ChildRule rule;
    std::span<const ChildRow> rows;
};

// Step 5 of the periodic update, in order.
std::span<const ChildPassStep> periodicChildPass();
// The reload pass after Load Configuration, in order (the last step reloads the capture
// windows of channels 0 to 5).
std::span<const ChildPassStep> loadConfigurationChildPass();

// The floating readouts. Layout index: their place in the saved layout (cable counter,
// altitude, depth, ice, water depth, pitch/roll).
struct ReadoutSpec {
    ChildRow row;
    int layoutIndex;
    int command;
    int secondCommand;  // 0: none
};
// In the order restoreFloatingReadouts opens them.
std::span<const ReadoutSpec> floatingReadouts();
const ReadoutSpec* readoutOf(ChildRow row);

inline constexpr int kReadoutResetLeft = 0;
inline constexpr int kReadoutResetTop = 43;
// How far from the screen's left edge a readout without a stored position opens.
inline constexpr int kReadoutDefaultLeft = 60;
// The room a window opened at its default place leaves around the main window's parts and the
// windows beside it.
inline constexpr int kPlacementRoom = 4;

}  // namespace qv
