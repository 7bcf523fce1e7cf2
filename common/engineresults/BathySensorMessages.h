#pragma once
// The small sensor results of the bathymetry engine (3001..3005): their bodies as the engine
// writes them, and readers of untrusted bodies: each reader checks the body size and the
// field's valid bit and returns nothing otherwise.
//   BathyAttitudeMessage (3001): flags at 8 (bit 3 roll valid), roll in degrees at 24.
//   BathyEnvironmentMessage (3002): flags at 8 (bit 4 sound speed valid), m/s at 28.
//   BathyAltitudeMessage (3003): seconds at 0, nanoseconds at 4, flags at 8 (bit 0 altitude
//   valid), altitude in metres at 12.

#include <cstdint>
#include <optional>
#include <span>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"

namespace qv {

// The bodies as the engine writes them: every one starts with the time of its input (seconds
// since 1970, nanoseconds) and the validity bits of its values; a value whose bit is clear
// was written but failed its range check.
struct BathyAttitudeBody {  // 3001
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint32_t flags = 0;   // 1 heading, 2 heave, 4 pitch, 8 roll
    float heading = 0;    // degrees
    float heave = 0;      // metres
    float pitch = 0;      // degrees
    float roll = 0;       // degrees
    uint32_t reserved = 0;
};
static_assert(sizeof(BathyAttitudeBody) == kBathyAttitudeBodySize);

struct BathyEnvironmentBody {  // 3002
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint32_t flags = 0;       // 1 pressure, 2 temperature, 4 value A, 8 value B, 0x10 sound speed, 0x20 depth
    float pressure = 0;       // psi
    float temperature = 0;    // degrees C
    float valueA = 0;
    float valueB = 0;
    float soundSpeed = 0;     // m/s
    float depth = 0;          // metres
};
static_assert(sizeof(BathyEnvironmentBody) == kBathyEnvironmentBodySize);

struct BathyAltitudeBody {  // 3003
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint32_t flags = 0;    // 1 altitude, 2 speed, 4 heading
    float altitude = 0;    // metres
    float speed = 0;       // knots
    float heading = 0;     // degrees
};
static_assert(sizeof(BathyAltitudeBody) == kBathyAltitudeBodySize);

#pragma pack(push, 1)
struct BathyPositionBody {  // 3004: the doubles sit at offsets that are not multiples of 8
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint16_t flags = 0;     // 2 grid X, 4 grid Y, 8 latitude, 0x10 longitude, 0x20 speed, 0x40 heading, 0x80 height
    uint16_t reserved = 0;
    double gridX = 0;       // metres
    double gridY = 0;       // metres
    double latitude = 0;    // degrees, south negative
    double longitude = 0;   // degrees, west negative
    float speed = 0;        // knots
    float heading = 0;      // degrees
    float height = 0;       // metres
};
#pragma pack(pop)
static_assert(sizeof(BathyPositionBody) == kBathyPositionBodySize);

// 3005. The validity bits sit in byte 8, the low byte of a 32-bit flags word whose top byte
// (offset 11) carries the GGA fix quality character.
struct BathyFixQualityBody {
    uint32_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint8_t flags = 0;         // 1 GGA quality, 2 GGK quality, 4 satellites, 8 dilution
    uint8_t reserved9[2] = {};
    uint8_t ggaQuality = 0;    // 11 the fix quality character
    uint8_t ggkQuality = 0;    // 12
    uint8_t satellites = 0;    // 13
    uint8_t reserved14[2] = {};
    float dilution = 0;        // 16 dilution of precision
    uint8_t reserved20[44] = {};
};
static_assert(sizeof(BathyFixQualityBody) == kBathyFixQualityBodySize);

// An engine result message: version 0x90, session 1, command type 2, subsystem and channel
// 0, the given sequence byte, and a copy of body. Null when out of memory.
SonarMessagePtr makeEngineResult(uint16_t type, std::span<const uint8_t> body, uint8_t sequence);
template <class Body>
SonarMessagePtr makeEngineResult(uint16_t type, const Body& body, uint8_t sequence) {
    return makeEngineResult(type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&body), sizeof body),
                            sequence);
}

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
