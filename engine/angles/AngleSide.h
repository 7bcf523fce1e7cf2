#pragma once
// What the angle estimation keeps per side (port, starboard) of the ping it works on: the
// values taken from the element messages, the soundings and the side's result lists. The
// buffers only grow, so pings of one geometry allocate nothing.

#include <array>
#include <cstdint>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "engine/angles/Sounding.h"

namespace qv::engine {

inline constexpr int kMaxElements = 16;

// AngleSide::validation: why a side was skipped (0: it passed).
enum SideValidation : int32_t {
    SideValid = 0,
    SideBadElementCount = 1,
    SideMissingElement = 2,
    SideBadMarker = 3,
    SideNotSonarData = 4,
    SideBadBodySize = 5,
    SidePingNumberDiffers = 6,
    SideSubsystemDiffers = 7,
    SideFrequencyDiffers = 8,
    SideBadSampleInterval = 9,
    SideBadSampleFormat = 10,
    // The band the element messages report cannot be the array's (engine/core/ArrayBand.h).
    SideBandNotTheArrays = 11,
};

struct AngleSide {
    int32_t validation = SideValid;
    int32_t subsystem = 0;
    int32_t groupId = 0;
    uint32_t pingTime = 0;
    uint32_t milliseconds = 0;
    uint32_t pingNumber = 0;
    int32_t pingsPerCycle = 1;
    int32_t pingIndex = 0;
    int32_t hundredthsValue = 0;
    float startFrequency = 0;   // Hz
    float endFrequency = 0;     // Hz
    int32_t sweepLengthUs = 0;
    int32_t elementCount = 0;
    std::array<const uint8_t*, kMaxElements> samples{};  // first sample of each element
    std::array<float, kMaxElements> gains{};             // 2^-weightingFactor
    float centreFrequency = 0;  // Hz
    float kd = 0;               // phase factor, radians per element
    int32_t sampleCount = 0;    // N
    int32_t firstBin = 0;       // first processed sample of the last set-up
    uint32_t sampleInterval = 0;  // ns
    int32_t bodySize = -1;
    int32_t sampleFormat = 0;
    float roll = 0;             // degrees, negated for starboard
    float soundSpeed = 1500;    // m/s
    float samplesPerMetre = 0;  // of slant range
    float altitude = 0;         // m
    uint8_t altitudeValid = 0;

    std::vector<Sounding> soundings;  // one per processed bin; soundingCount in use
    int32_t soundingCount = 0;
    std::vector<Sounding> kept;       // screening: soundings without flags
    std::vector<Sounding> output;     // screening: what the message carries; outputCount in use
    int32_t outputCount = 0;

    // The side's BathymetryMessage, header and body; messageSize bytes in use (0: none).
    std::vector<BathymetrySounding> messageSoundings;
    std::vector<uint8_t> message;
    size_t messageSize = 0;
};

}  // namespace qv::engine
