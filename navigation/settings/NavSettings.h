#pragma once
// The navigation settings block: the four navigation serial ports, the sensor offsets and
// the sentence options. A value record, copied in and out whole; the navigation input
// object holds the one in force.

#include <array>
#include <cstdint>

namespace qv {

struct NavPortEntry {
    int32_t baud = 4800;
    int32_t port = 0;    // COM port 1..255, 0 none
    int32_t enable = 0;  // for the time port: 1 exactly when the port is valid
};

enum NavOffset : int {
    kOffsetX = 0,
    kOffsetY = 1,
    kOffsetLatitude = 2,
    kOffsetLongitude = 3,
    kOffsetAft = 4,  // layback
    kOffsetStarboard = 5,
    kOffsetDepth = 6,
    kOffsetHeading = 8,
    kOffsetPitch = 9,
    kOffsetRoll = 10,
    kOffsetYaw = 11,
    kOffsetHeight = 12,
    kNavOffsetCount = 16,
};

inline constexpr int kNavSerialPortCount = 3;  // Nav0..Nav2
inline constexpr int kNavTimePortIndex = 3;    // NavTime
inline constexpr int kNavPortEntryCount = 4;

struct NavSettings {
    std::array<NavPortEntry, kNavPortEntryCount> ports{};  // Nav0, Nav1, Nav2, NavTime
    std::array<float, kNavOffsetCount> activeOffsets{};
    int32_t changeCount = 0;
    std::array<float, kNavOffsetCount> configuredOffsets{};
    int32_t configuredChangeCount = 0;
    std::array<float, kNavOffsetCount> recordedOffsets{};
    uint8_t keepConfiguredOffsets = 0;
    uint8_t anyPortEnabled = 0;
    int32_t blockChangeCount = 0;
    int32_t GXYasGGU = 0;

    const NavPortEntry& navTimePort() const { return ports[kNavTimePortIndex]; }
};

// Ports 1..255 are valid; anything else is no port.
bool isValidNavPort(int32_t port);

}  // namespace qv
