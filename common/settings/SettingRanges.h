#pragma once
// The ranges that a page or dialog holds a stored value to and that the table of numeric
// settings keys (NumericKeyTable.cpp) holds the same value to when it is read back. Each is
// named once here and both sides take it from here: a control never stores what its row would
// refuse at the next start, and a row never refuses what a control stores. A control that shows
// the value in other units (feet, yards, percent) converts these ends; one whose range follows
// another value takes the part of this range that value leaves.
//
// The census of the stored values (tests/apps/quorvane/StoredValuesProgramTest.cpp) walks every
// pair of a control and its row in the running program.

#include <cstdint>

namespace qv::settings {

template <class T>
struct ValueRange {
    T lo;
    T hi;
};

// ---- The display channels ("DisplayProcessing0".."DisplayProcessing5") and the displays.
// The total gain the gain boxes take (user gain plus reference gain); the stored user gain is
// that less the reference gain, so it may lie anywhere.
inline constexpr ValueRange<int32_t> kDisplayTotalGain{-699, 699};
inline constexpr ValueRange<int32_t> kDisplayTvg{-600, 600};
inline constexpr ValueRange<int32_t> kDisplayTvgLimit{0, 600};
inline constexpr ValueRange<int32_t> kDisplayCompression{0, 30};
inline constexpr ValueRange<float> kSubBottomTrackThreshold{-18, -8};  // dB
inline constexpr ValueRange<float> kBottomHoldoff{0, 6000};            // metres
inline constexpr ValueRange<int32_t> kSwellFilterPings{0, 99};         // "HeaveTimeConst"
inline constexpr ValueRange<float> kReceiveCalibrationPings{0, 99};    // "rcTimeConst"
inline constexpr ValueRange<float> kReceiveCalibrationDb{-40, 40};     // "rcCalValue"
inline constexpr ValueRange<int32_t> kGridInterval{1, 500};
inline constexpr ValueRange<int32_t> kBottomIndicatorOffset{-500, 500};  // pixels
// The heave indicator's offset box; its spin steps past it and the key holds any offset.
inline constexpr ValueRange<int32_t> kHeaveIndicatorOffsetBox{-500, 500};
inline constexpr ValueRange<float> kWaterSoundSpeed{1400, 1700};  // m/s

// ---- The general settings ("General").
inline constexpr ValueRange<float> kHeaveSensorOffset{-500, 500};  // metres
inline constexpr ValueRange<float> kManualSpeed{0, 50};            // knots
inline constexpr ValueRange<float> kManualAltitude{0, 9000};       // "ManualBottom", metres
inline constexpr ValueRange<float> kManualDepth{0, 10000};         // metres
inline constexpr ValueRange<float> kTowLength{0, 10000};           // "ManualCableOut", "ManualLayback", metres
inline constexpr ValueRange<float> kCatenaryFactor{0, 1};
inline constexpr ValueRange<float> kIceSensorOffset{0, 100};       // "arrayOffset", "pressureSensorOffset", feet
inline constexpr ValueRange<int32_t> kMarkNumber{0, 1048499};

// ---- The navigation offsets ("Nav").
inline constexpr ValueRange<float> kNavDistanceOffset{-500, 500};  // metres: aft, starboard, X, Y
inline constexpr ValueRange<float> kNavHeightOffset{-1000, 1000};  // metres: depth, height
inline constexpr ValueRange<float> kNavAngleOffset{-180, 180};     // degrees: heading, pitch, roll, yaw, longitude
inline constexpr ValueRange<float> kNavLatitudeOffset{-90, 90};    // degrees

// ---- The alarms ("Status").
inline constexpr ValueRange<float> kAltitudeWarningLevel{0, 2000};  // metres
inline constexpr ValueRange<float> kDepthWarningLevel{0, 9000};     // metres, also the minimum depth's
inline constexpr ValueRange<float> kAttitudeWarningLevel{0, 180};   // degrees, roll and pitch
// Free megabytes; the key also holds a negative number, which switches the disk alarm off.
inline constexpr ValueRange<int32_t> kMinDiskFree{1, 40000};

// ---- Recording ("Storage").
inline constexpr ValueRange<int32_t> kMaxRecordSize{1, 51200};     // MB
inline constexpr ValueRange<float> kSegyHeaveMaxMetres{1, 10};

// ---- The sonar slots ("SBSonar0".."SBSonar3" and their channels) and the responder.
inline constexpr ValueRange<float> kSubBottomPingRate{0.1f, 50};  // pings a second
inline constexpr ValueRange<float> kSideScanRange{5, 1500};       // metres
inline constexpr ValueRange<float> kRecordedDistance{0, 10000};   // "ADCDelay", "ADCDepth", metres
inline constexpr ValueRange<float> kTransmitLevel{0, 100};        // percent
inline constexpr ValueRange<float> kReceiveGain{1, 500};          // "ADCGain"
inline constexpr ValueRange<float> kCalibrationOffset{0, 350};    // metres
inline constexpr ValueRange<float> kCalibrationRegion{0, 300};    // metres
inline constexpr ValueRange<float> kResponderRate{0.125f, 5};     // pings a second

// ---- Multiple pings of the sub-bottom profilers ("MultipingSB"), metres.
inline constexpr ValueRange<float> kMultipingWaterColumn{5, 10000};
inline constexpr ValueRange<float> kMultipingSubBottom{10, 250};
inline constexpr ValueRange<float> kMultipingHysteresis{5, 100};

// ---- Bathymetry ("Bathymetric", "BathyBinning").
inline constexpr ValueRange<float> kBathyMinAltitude{-10, 100};
inline constexpr ValueRange<float> kBathyMaxAltitude{0, 500};
inline constexpr ValueRange<float> kBathyBlanking{0, 100};  // "MinProcessingRange"
inline constexpr ValueRange<float> kBathyMaxSwath{10, 800};
inline constexpr ValueRange<float> kBathySensitivity{0.5f, 5};  // "AutoAmplitudeSensitivity"
inline constexpr ValueRange<int32_t> kBathyEchoStrength{0, 1000};  // "AmplitudeThreshold", in steps
inline constexpr ValueRange<int32_t> kBathySnrThreshold{0, 31};
inline constexpr ValueRange<float> kBathyQualityFactor{0, 1};  // shown in percent
inline constexpr ValueRange<float> kBathyShadowFilter{0, 1};
inline constexpr ValueRange<float> kBathyCrossTrackAverage{0, 10};
inline constexpr ValueRange<float> kBathyMaxSwathGate{2, 24};
inline constexpr ValueRange<float> kBathyDistanceBin{0.025f, 4};
inline constexpr ValueRange<float> kBathyAngleBin{0.25f, 2};
// Fields of the engine's parameter record that are no settings key: the engineering dialog and
// the engine's rows for a record it takes (common/engineparams/ParameterBounds.cpp) take them
// from here.
inline constexpr ValueRange<float> kBathyManualAltitude{0, 500};  // metres
// "maxProcessRange": the processing range's end, derived from the maximum depth and the swath.
inline constexpr ValueRange<float> kBathyProcessRange{0, 500};    // metres

// ---- Hard copy ("Print0", "ImageCapture0".."ImageCapture5").
inline constexpr ValueRange<float> kPrinterGain{-9.9f, 9.9f};  // dB
inline constexpr ValueRange<int32_t> kCaptureTrackPerFile{0, 100000};  // metres; 0 a new file every 2200 lines
// The printer's data port; a model with a control link also takes the port above it.
inline constexpr ValueRange<int32_t> kPrinterPort{100, 65000};
inline constexpr ValueRange<int32_t> kPrinterPortWithControlLink{kPrinterPort.lo, kPrinterPort.hi - 1};

}  // namespace qv::settings
