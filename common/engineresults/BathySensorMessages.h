#pragma once
// The small sensor results of the bathymetry engine, read from untrusted bodies: each reader
// checks the body size and the field's valid bit and returns nothing otherwise.
//   BathyAttitudeMessage (3001): flags at 8 (bit 3 roll valid), roll in degrees at 24.
//   BathyEnvironmentMessage (3002): flags at 8 (bit 4 sound speed valid), m/s at 28.
//   BathyAltitudeMessage (3003): seconds at 0, nanoseconds at 4, flags at 8 (bit 0 altitude
//   valid), altitude in metres at 12.

#include <cstdint>
#include <optional>
#include <span>

namespace qv {

inline constexpr uint32_t kBathyRollValid = 0x08;
inline constexpr uint32_t kBathySoundSpeedValid = 0x10;
inline constexpr uint32_t kBathyAltitudeValid = 0x01;

std::optional<float> bathyAttitudeRoll(std::span<const uint8_t> body);
std::optional<float> bathyEnvironmentSoundSpeed(std::span<const uint8_t> body);

struct BathyAltitude {
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    float metres = 0;
};
std::optional<BathyAltitude> bathyAltitude(std::span<const uint8_t> body);

}  // namespace qv
