#pragma once
// The two records Quorvane sends the bathymetry engine, shared by both programs:
//   ProcessingParameterBlock, the 132-byte body of BathyParametersMessage (3031);
//   AuxSensorSelection, the 128-byte body of BathyOptionsMessage (3034).
// Each struct is the wire layout itself (little-endian, natural alignment puts every field at
// its offset; the static asserts pin them), so a body can be copied in and out byte for byte.
// The field names are those of the records' definition, capitals included.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/messages/MessageTypes.h"

namespace qv {

struct ProcessingParameterBlock {
    // Processing: 0 disabled, 1 original, 2 the faster estimator, any other value the
    // eigenvector estimator.
    uint16_t Processing;               // 0
    // Bit 0 heave positive up, bit 3 keep the messages' own time stamps, bit 4 manual
    // altitude, bit 5 automatic amplitude threshold.
    uint16_t ProcessingFlags;          // 2
    float PortInstallAngle;            // 4   degrees below the horizontal
    float StbdInstallAngle;            // 8
    float maxProcessRange;             // 12  metres
    float MinProcessingRange;          // 16  metres
    float MaxAltitude;                 // 20  metres
    float MinAltitude;                 // 24  metres
    float PortElementSpacing;          // 28  metres
    float StbdElementSpacing;          // 32  metres
    float manualAltitude;              // 36  metres
    uint8_t PortArrayElements;         // 40
    uint8_t StbdArrayElements;         // 41
    uint8_t PortMountingDirection;     // 42
    uint8_t StbdMountingDirection;     // 43
    float PortHorizontalOffset;        // 44  metres
    float StbdHorizontalOffset;        // 48  metres
    float ShadowFilterSensitivity;     // 52
    float IntensityFilterFactor;       // 56
    uint8_t reserved60[12];            // 60
    float AutoAmplitudeSensitivity;    // 72
    int32_t SNRImprovementLevels;      // 76
    float MaxCrossTrackAverage;        // 80  metres
    int32_t AmplitudeThreshold;        // 84  counts
    float MinQualityFactor;            // 88
    float MaxOutputAngle;              // 92  degrees
    int32_t DecimationFactor;          // 96
    uint8_t reserved100[4];            // 100
    float SpikeFilterZDelta;           // 104 metres
    float UncertaintyScaler;           // 108
    float AveragingStartAngle;         // 112 degrees
    float CovarianceMinRegionSize;     // 116 metres
    float SmoothedDataShadingFactor;   // 120
    float BoxcarFilterLength;          // 124 metres
    uint8_t AltitudeDataSource;        // 128 0 port, 1 starboard, 2 sum, 3 product, 4 minimum
    uint8_t tvgPer100m;                // 129 dB per 100 m
    uint8_t tvgLimit;                  // 130 dB
    uint8_t SNRThreshold;              // 131 dB

    static constexpr uint16_t kFlagHeaveUp = 0x01;
    static constexpr uint16_t kFlagMessageTime = 0x08;
    static constexpr uint16_t kFlagManualAltitude = 0x10;
    static constexpr uint16_t kFlagAutoThreshold = 0x20;

    std::span<uint8_t, kBathyParametersBodySize> bytes() {
        return std::span<uint8_t, kBathyParametersBodySize>(reinterpret_cast<uint8_t*>(this), kBathyParametersBodySize);
    }
    std::span<const uint8_t, kBathyParametersBodySize> bytes() const {
        return std::span<const uint8_t, kBathyParametersBodySize>(reinterpret_cast<const uint8_t*>(this),
                                                                  kBathyParametersBodySize);
    }
    // The block from a body's first 132 bytes (the span type makes the caller check the size).
    static ProcessingParameterBlock fromBytes(std::span<const uint8_t, kBathyParametersBodySize> raw) {
        ProcessingParameterBlock block;
        std::memcpy(&block, raw.data(), sizeof block);
        return block;
    }
    bool operator==(const ProcessingParameterBlock& o) const {
        return std::memcmp(this, &o, sizeof *this) == 0;
    }
};

static_assert(sizeof(ProcessingParameterBlock) == kBathyParametersBodySize);
static_assert(offsetof(ProcessingParameterBlock, ProcessingFlags) == 2);
static_assert(offsetof(ProcessingParameterBlock, maxProcessRange) == 12);
static_assert(offsetof(ProcessingParameterBlock, manualAltitude) == 36);
static_assert(offsetof(ProcessingParameterBlock, PortArrayElements) == 40);
static_assert(offsetof(ProcessingParameterBlock, StbdMountingDirection) == 43);
static_assert(offsetof(ProcessingParameterBlock, PortHorizontalOffset) == 44);
static_assert(offsetof(ProcessingParameterBlock, IntensityFilterFactor) == 56);
static_assert(offsetof(ProcessingParameterBlock, AutoAmplitudeSensitivity) == 72);
static_assert(offsetof(ProcessingParameterBlock, DecimationFactor) == 96);
static_assert(offsetof(ProcessingParameterBlock, SpikeFilterZDelta) == 104);
static_assert(offsetof(ProcessingParameterBlock, BoxcarFilterLength) == 124);
static_assert(offsetof(ProcessingParameterBlock, AltitudeDataSource) == 128);
static_assert(offsetof(ProcessingParameterBlock, SNRThreshold) == 131);

// The entries of AuxSensorSelection, in body order. The switches (PitchRoll .. SV and
// Comprehensive) are on when non-zero; the sentence entries hold a source: 0 off, 1..255 the
// serial port, 256 any source.
enum AuxEntry : int {
    AuxPitchRoll = 0,
    AuxPressure = 1,
    AuxAltitude = 2,
    AuxNMEA = 3,
    AuxSV = 4,
    AuxRMC = 5,
    AuxRMA = 6,
    AuxGLL = 7,
    AuxGGA = 8,
    AuxVTG = 9,
    AuxGXY = 10,
    AuxGGU = 11,
    AuxHDG = 12,
    AuxDPT = 13,
    AuxDBT = 14,
    AuxOSD = 15,
    AuxMTW = 16,
    AuxHDT = 17,
    AuxGGK = 18,
    AuxRKC = 19,
    AuxHydro = 20,
    AuxPashr = 21,
    AuxHeavea = 22,
    AuxComprehensive = 23,
    kAuxEntryCount = 32,
};

struct AuxSensorSelection {
    std::array<int32_t, kAuxEntryCount> entries;

    int32_t operator[](AuxEntry e) const { return entries[static_cast<size_t>(e)]; }
    int32_t& operator[](AuxEntry e) { return entries[static_cast<size_t>(e)]; }

    std::span<const uint8_t, kBathyOptionsBodySize> bytes() const {
        return std::span<const uint8_t, kBathyOptionsBodySize>(reinterpret_cast<const uint8_t*>(this),
                                                               kBathyOptionsBodySize);
    }
    static AuxSensorSelection fromBytes(std::span<const uint8_t, kBathyOptionsBodySize> raw) {
        AuxSensorSelection s;
        std::memcpy(&s, raw.data(), sizeof s);
        return s;
    }
    bool operator==(const AuxSensorSelection&) const = default;
};

static_assert(sizeof(AuxSensorSelection) == kBathyOptionsBodySize);

}  // namespace qv
