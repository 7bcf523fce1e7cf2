#pragma once
// One processed bin of one side of a ping: where the echo came from and how far it can be
// trusted.

#include <cstdint>

namespace qv::engine {

// Sounding::flags: which screening test a sounding failed.
enum SoundingFlag : uint32_t {
    FlagSpike = 1,         // height differs from the local median by the spike limit or more
    FlagWaterColumn = 2,   // slant range inside the water-column gate
    FlagShadow = 4,        // in an acoustic shadow, or below the amplitude threshold
    FlagQuality = 8,       // quality too low, or too little power near nadir
    FlagRatio = 16,        // eigenvalue ratio below its limit
    FlagAngle = 32,        // at or beyond the maximum output angle
    FlagDepth = 64,        // height outside the depth limits
};

struct Sounding {
    float range = 0;        // slant range in samples (fractional) from the start of the trace
    float angle = 0;        // radians from the sonar's downward vertical, positive outward
    float amplitude = 0;
    float quality = 0;      // 0..1
    float ratio = 0;        // eigenvalue ratio, dB
    float power = 0;
    float height = 0;       // metres, negative below the reference point
    float acrossTrack = 0;  // metres, positive outward
    uint8_t spikePassed = 0;
    uint32_t flags = 0;     // SoundingFlag bits
    int32_t index = 0;      // position in the side's soundings
};

}  // namespace qv::engine
