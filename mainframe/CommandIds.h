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

// The bathymetry displays.
inline constexpr int kBathymetryDisplay = 32896;
inline constexpr int kBinnedDataDisplay = 32911;
inline constexpr int kSeafloorDisplay = 32912;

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

}  // namespace qv::cmd
