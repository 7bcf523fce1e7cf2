#pragma once
// The 288-byte bathymetry parameter record as the bathymetry state keeps it, and the body of
// the BathyProcessingStateMessage (7002) that goes to a remote topside: the auxiliary sensor
// selection (the 3034 body), the processing parameter block (the 3031 body) and what the
// topside keeps beside them. Little-endian, laid out as it travels; the static asserts pin
// every offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/engineparams/ParameterBounds.h"
#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/MessageTypes.h"

namespace qv {

struct SonarTraits;

struct BathyParameters {
    AuxSensorSelection aux;          // 0   the AuxSensorSelection
    ProcessingParameterBlock block;  // 128 the ProcessingParameterBlock
    float MaxSwath;              // 260 full swath width, metres (10..800)
    float arrayFrequency;        // 264 kHz of the last accepted calibration or ping
    int32_t tvgSource;           // 268 0 none, 1 by band, 2 display channel, 3 manual
    uint8_t manualTvg;           // 272 dB per 100 m
    uint8_t manualTvgLimit;      // 273 dB
    uint8_t OutputFilters;       // 274 bit 0 outlier, 1 water column, 2 echo, 3 quality, 4 SNR
    uint8_t arrayInfoFromFiles;  // 275 1: array information from the folder's files
    uint16_t processingCopy;     // 276 the mode restored when processing is switched on again
    uint16_t reserved278;        // 278
    int32_t frequencyBand;       // 280 120, 230 or 540 kHz; 0 until loaded
    uint8_t flag284;             // 284 1 from start-up
    uint8_t reserved285[3];      // 285

    // Source values of tvgSource.
    static constexpr int32_t kTvgNone = 0;
    static constexpr int32_t kTvgByBand = 1;
    static constexpr int32_t kTvgDisplayChannel = 2;
    static constexpr int32_t kTvgManual = 3;

    using Bytes = std::array<uint8_t, kBathyProcessingStateBodySize>;

    Bytes bytes() const {
        Bytes out;
        std::memcpy(out.data(), this, sizeof *this);
        return out;
    }
    static BathyParameters fromBytes(std::span<const uint8_t, kBathyProcessingStateBodySize> raw) {
        BathyParameters p;
        std::memcpy(&p, raw.data(), sizeof p);
        return p;
    }
    bool operator==(const BathyParameters& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

static_assert(sizeof(BathyParameters) == kBathyProcessingStateBodySize);
static_assert(offsetof(BathyParameters, block) == 128);
static_assert(offsetof(BathyParameters, MaxSwath) == 260);
static_assert(offsetof(BathyParameters, arrayFrequency) == 264);
static_assert(offsetof(BathyParameters, tvgSource) == 268);
static_assert(offsetof(BathyParameters, manualTvg) == 272);
static_assert(offsetof(BathyParameters, OutputFilters) == 274);
static_assert(offsetof(BathyParameters, arrayInfoFromFiles) == 275);
static_assert(offsetof(BathyParameters, processingCopy) == 276);
static_assert(offsetof(BathyParameters, frequencyBand) == 280);
static_assert(offsetof(BathyParameters, flag284) == 284);

// Holds every number of a record that arrived from a peer to its range (ParameterBounds.h):
// the selection, the block, and the fields beside them; a field outside keeps its value of
// inForce. Returns the fields outside.
std::vector<OutsideField> holdBathyParameters(BathyParameters& incoming, const BathyParameters& inForce);

// The frequency bands and the TVG value (dB per 100 m) that goes with each.
struct FrequencyBand {
    int32_t band;       // kHz: 120, 230 or 540
    uint8_t tvgValue;   // 14, 20 or 50
};
// Above 400 kHz band 540, below 150 kHz band 120, otherwise 230.
FrequencyBand bandOfFrequency(double kHz);
// A band number as the settings hold it: 120 and 230 as they are, anything else 540.
FrequencyBand bandOfSetting(int32_t band);

// The slant range the engine processes to (the block's maxProcessRange): the swath's edge at
// the maximum depth with a fifth more for margin, at most 500 m. The blanking range
// (MinProcessingRange) starts the same range, and must lie before its end.
double processingRangeEnd(double maxDepth, double maxSwath);

// The arrays' horizontal offset from the reference point in metres, where neither the settings
// nor the array information give one: 0.111252 for the eight-element arrays, 0.0808511 for
// the ten-element ones.
inline constexpr float kEightElementHorizontalOffset = 0.111252f;
inline constexpr float kTenElementHorizontalOffset = 0.0808511f;
float defaultHorizontalOffset(const SonarTraits& traits);

}  // namespace qv
