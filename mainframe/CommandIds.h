#pragma once
// The main frame's command ids that its own code names; the menus, toolbars and tests trigger
// commands by these numbers.

namespace qv::cmd {

// File.
inline constexpr int kLoadConfiguration = 1031;
inline constexpr int kSaveConfiguration = 1032;
inline constexpr int kExitWithoutSaving = 1033;  // "Exit / &Don't Save Settings"
inline constexpr int kExit = 32960;              // "E&xit" (survey edition)
inline constexpr int kExitSaveSettings = 57665;  // "E&xit / Save Settings"
inline constexpr int kAbout = 57664;

// View.
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kControls = 32852;
inline constexpr int kResetWindows = 32834;
inline constexpr int kResetDisplays = 32855;
inline constexpr int kShowPortOnly = 32958;
inline constexpr int kShowStarboardOnly = 32959;

// Floating readouts.
inline constexpr int kCableCounter = 32864;
inline constexpr int kAltitudeReadout = 32865;
inline constexpr int kIceClearanceReadout = 32984;
inline constexpr int kDepthReadout = 32875;
inline constexpr int kIceDraftReadout = 32887;
inline constexpr int kWaterDepthReadout = 32895;
inline constexpr int kPitchRollReadout = 32876;

// Configuration.
inline constexpr int kDisplayConfiguration = 32776;  // "&Display"
inline constexpr int kTrigger = 32835;
inline constexpr int kHydrophoneSelection = 32925;
inline constexpr int kConnectionInformation = 32878;  // "&Connection Information"
inline constexpr int kRecordConfiguration = 32869;   // "&Record"
inline constexpr int kPrinterConfiguration = 32833;  // "&Printer"
inline constexpr int kNmeaNavigation = 32778;        // "&NMEA Navigation"
inline constexpr int kNavigationOffsets = 32848;     // "Navigation &Offsets"
inline constexpr int kNavigationOutputs = 32874;     // "Navigation O&utputs"
inline constexpr int kNavigationSources = 32870;     // no menu item
inline constexpr int kNetwork = 32836;               // "Net&work"
inline constexpr int kSerialPorts = 32867;           // "&Serial Ports"
inline constexpr int kAlerts = 32866;                // "&Alerts"
inline constexpr int kLayback = 32868;               // "&Layback"
inline constexpr int kApps = 32853;                  // "Quorvane Apps"
inline constexpr int kSystemTimeSet = 32923;         // "S&ystem Time Set"
inline constexpr int kHeaveSensorOffsets = 32957;    // "&Heave Sensor Offsets"
inline constexpr int kSensorPlacement = 32888;       // "Sensor Placement"
inline constexpr int kMultipulse = 32951;            // "&Multipulse"
inline constexpr int kReflectionCoefficient = 32956; // "Reflection &Coefficient"
inline constexpr int kMotionTolerantControl = 32967; // "MotionTolerant Control"
inline constexpr int kSonarPorts = 32926;            // "&Ports"
inline constexpr int kHeaveSensor = 32962;           // "&Heave Sensor"
inline constexpr int kOnePps = 32963;                // "&One PPS"

// The sonar's own controls.
inline constexpr int kAdvancedSonarControls = 32773;  // the multi-pulse model's
inline constexpr int kAdvancedControlsA = 32815;      // "&Advanced Sonar Controls", "&Advanced Sidescan Controls"
inline constexpr int kAdvancedControlsB = 32849;      // "&Advanced Sonar Controls"
inline constexpr int kExternalDeviceControls = 32860;
inline constexpr int kMultiPulseCalibration = 32772;  // "&MultiPulse Calibration"

// The bathymetry displays.
inline constexpr int kBathymetryDisplay = 32896;
inline constexpr int kBinnedDataDisplay = 32911;
inline constexpr int kSeafloorDisplay = 32912;
inline constexpr int kAngleUncertaintyDisplay = 32924;  // no menu item
// The bathymetry configuration dialogs.
inline constexpr int kBathyBasicControls = 32893;     // "Basic &Controls"
inline constexpr int kBathyAdvancedControls = 32903;  // "&Advanced Controls"
inline constexpr int kBathyEngineeringControls = 32894;  // "&Engineering Controls"
inline constexpr int kAuxiliarySensors = 32907;     // "Auxiliary &Sensors"

// The floating waterfall frames: each switches between normal and minimised.
inline constexpr int kLowFrequencyWaterfall = 32985;
inline constexpr int kHighFrequencyWaterfall = 32981;
inline constexpr int kVeryHighFrequencyWaterfall = 32982;
inline constexpr int kMotionTolerantWaterfall = 32983;
inline constexpr int kSubBottomWaterfall = 32987;

// The Disk page's transport, from the toolbar.
inline constexpr int kPlayback = 32799;
inline constexpr int kPausePlayback = 32800;
inline constexpr int kStopPlayback = 32801;
inline constexpr int kFastForward = 32802;
inline constexpr int kRecord = 32795;
inline constexpr int kStopRecord = 32797;
inline constexpr int kNewFile = 32950;

// The sonar's health.
inline constexpr int kDiagnosticInformation = 32840;

// Image capture, by capture channel.
inline constexpr int kImageCapture0 = 32930;
inline constexpr int kImageCaptureSubBottom0 = 32991;
inline constexpr int kImageCaptureSubBottom1 = 32992;
inline constexpr int kImageCaptureSidescanLow = 32933;
inline constexpr int kImageCapture = 32943;
inline constexpr int kImageCaptureSidescanHigh = 32932;
inline constexpr int kImageCaptureSidescanVeryHigh = 32988;
inline constexpr int kImageCaptureMotionTolerant = 32990;

// The frequency toolbar's on/off buttons.
inline constexpr int kSubBottomOnOff = 32976;
inline constexpr int kLowFrequencyOnOff = 32968;
inline constexpr int kHighFrequencyOnOff = 32979;
inline constexpr int kVeryHighFrequencyOnOff = 32973;

// Transmitting.
inline constexpr int kTransmitOn = 32786;
inline constexpr int kTransmitOff = 32787;
inline constexpr int kSonarOn = 32816;  // the second (high) frequency
inline constexpr int kSonarOff = 32817;

// Range and rate steps: the first and second frequency's ladders of the type ...
inline constexpr int kIncreaseRange = 32788;
inline constexpr int kDecreaseRange = 32789;
inline constexpr int kIncreaseRange2 = 32818;
inline constexpr int kDecreaseRange2 = 32819;
// ... the frequency toolbar's ladders ...
inline constexpr int kIncreaseLowFrequencyRange = 32969;
inline constexpr int kDecreaseLowFrequencyRange = 32970;
inline constexpr int kIncreaseHighFrequencyRange = 32971;
inline constexpr int kDecreaseHighFrequencyRange = 32972;
inline constexpr int kIncreaseVeryHighFrequencyRange = 32974;
inline constexpr int kDecreaseVeryHighFrequencyRange = 32975;
// ... and the sub-bottom rate, with its box on the frequency toolbar and without one.
inline constexpr int kIncreaseSubBottomRate = 32977;
inline constexpr int kDecreaseSubBottomRate = 32978;
inline constexpr int kIncreaseRate = 32945;
inline constexpr int kDecreaseRate = 32946;

// Display gain and TVG of the three gain sets (A: the first channel's buttons, B: the
// second's, C: the single-channel set of the interface model).
inline constexpr int kNormalizeGainA = 32790;
inline constexpr int kIncreaseGainA = 32791;
inline constexpr int kDecreaseGainA = 32792;
inline constexpr int kAutoSetTvgA = 32858;
inline constexpr int kIncreaseTvgA = 32793;
inline constexpr int kDecreaseTvgA = 32794;
inline constexpr int kNormalizeGainB = 32820;
inline constexpr int kIncreaseGainB = 32821;
inline constexpr int kDecreaseGainB = 32822;
inline constexpr int kAutoSetTvgB = 32859;
inline constexpr int kIncreaseTvgB = 32823;
inline constexpr int kDecreaseTvgB = 32824;
inline constexpr int kNormalizeGainC = 32880;
inline constexpr int kIncreaseGainC = 32881;
inline constexpr int kDecreaseGainC = 32882;
inline constexpr int kIncreaseTvgC = 32883;
inline constexpr int kDecreaseTvgC = 32884;

// Manual depth and speed (the ice-profiling model), the event mark, speed correction.
inline constexpr int kDecreaseManualDepth = 32891;
inline constexpr int kIncreaseManualDepth = 32892;
inline constexpr int kDecreaseManualSpeed = 32889;
inline constexpr int kIncreaseManualSpeed = 32890;
inline constexpr int kMark = 32798;
inline constexpr int kToggleBottomSpeedCorrection = 32856;
inline constexpr int kToggleSpeedCorrection = 32873;
inline constexpr int kToggleTopSpeedCorrection = 32857;

}  // namespace qv::cmd
