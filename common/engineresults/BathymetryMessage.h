#pragma once
// The BathymetryMessage (type 3000): the soundings of one side of one ping as the bathymetry
// engine returns them. The 16-byte message header (version 0x90, command type 2, channel =
// side: 0 port, 1 starboard) is followed by an 80-byte head and 8 bytes per sounding,
// little-endian. Binned pairs keep the same layout with 400 soundings and a head whose
// bytes 68..79 describe the bins.
//
// Every body is untrusted: readers go through BathymetryBody::parse, which accepts a body
// only when it holds the whole head and every sounding its count announces, so nothing
// built on it can read or write past the body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/messages/SonarMessage.h"

namespace qv {

inline constexpr uint8_t kEngineMessageVersion = 0x90;

// The 80-byte head, laid out as it travels.
struct BathymetryHead {
    uint32_t pingSeconds = 0;        // 0  ping time, seconds since 1970
    int32_t nanoseconds = 0;         // 4  within that second
    uint32_t pingNumber = 0;         // 8
    uint16_t soundingCount = 0;      // 12
    uint8_t side = 0;                // 14 0 port, 1 starboard
    uint8_t headFormat = 2;          // 15
    uint8_t pingsPerCycle = 1;       // 16
    uint8_t pingIndex = 0;           // 17
    uint16_t sweepLengthUs = 0;      // 18
    float transmitLevel = 0;         // 20
    float startFrequency = 0;        // 24 Hz
    float endFrequency = 0;          // 28 Hz
    float centreFrequency = 0;       // 32 Hz
    float sampleRate = 0;            // 36 Hz
    uint32_t timeOffsetNs = 0;       // 40 two-way time of sample index 0
    float bandValue = 0;             // 44
    float secondsPerSampleIndex = 0; // 48
    float value52 = 0.01f;           // 52
    float degreesPerAngleUnit = 0;   // 56
    uint32_t reserved60 = 0;         // 60
    uint32_t altitudeTimeNs = 0;     // 64 two-way travel time to the altitude
    uint8_t flagIndicator = 5;       // 68 5 or more: bytes 69 and 76 are meaningful
    uint8_t gridKind = 0;            // 69 1: the float at 76 is a grid step (distance bins)
    uint8_t tvgPer100m = 0;          // 70
    uint8_t reserved71 = 0;          // 71
    float maxRangeOrExtent = 0;      // 72 processing range; for binned sides bin size x 400
    float gridStep = 0;              // 76 metres (binned sides: the bin size)
};
static_assert(sizeof(BathymetryHead) == 80);

struct BathymetrySounding {
    uint16_t sampleIndex = 0;  // 0
    int16_t angle = 0;         // 2 angle units, positive outward
    uint8_t amplitude = 0;     // 4
    uint8_t uncertainty = 0;   // 5 the quality value the uncertainty display shows
    uint8_t flags = 0;         // 6 0 = not filtered
    uint8_t quality = 0;       // 7
};
static_assert(sizeof(BathymetrySounding) == 8);

inline constexpr uint32_t kBathymetryHeadSize = 80;
inline constexpr uint32_t kBathymetryBytesPerSounding = 8;
inline constexpr uint32_t kBinnedSoundings = 400;
inline constexpr uint32_t kBinnedBodySize = kBathymetryHeadSize + kBinnedSoundings * kBathymetryBytesPerSounding;

// A checked view of one body. The span stays the caller's; the view must not outlive it.
class BathymetryBody {
public:
    // The body when it holds the head and all soundings its count announces (trailing bytes
    // are allowed); nothing otherwise.
    static std::optional<BathymetryBody> parse(std::span<const uint8_t> body);

    const BathymetryHead& head() const { return head_; }
    uint32_t count() const { return head_.soundingCount; }
    // Sounding i < count().
    BathymetrySounding sounding(uint32_t i) const;
    // Two-way time of a sample index in ns.
    double twoWayTimeNs(uint16_t sampleIndex) const {
        return sampleIndex * static_cast<double>(head_.secondsPerSampleIndex) * 1e9 + head_.timeOffsetNs;
    }
    // Slant range of a sample index in metres at sound speed c.
    double rangeMetres(uint16_t sampleIndex, double c) const { return twoWayTimeNs(sampleIndex) * c / 2e9; }

private:
    BathymetryBody(std::span<const uint8_t> body, const BathymetryHead& head) : body_(body), head_(head) {}
    std::span<const uint8_t> body_;
    BathymetryHead head_;
};

// The flags byte of sounding i of a body that parse() accepted; false (nothing written) when
// i lies outside the body.
bool setSoundingFlags(std::span<uint8_t> body, uint32_t i, uint8_t flags);
uint8_t soundingFlags(std::span<const uint8_t> body, uint32_t i);

// Bytes of a whole BathymetryMessage (header and body) with `count` soundings.
constexpr size_t bathymetryMessageSize(size_t count) {
    return kMessageHeaderSize + kBathymetryHeadSize + count * kBathymetryBytesPerSounding;
}

// Writes a whole BathymetryMessage into `out`: header with version 0x90, command type 2, the
// given session and sequence, the subsystem and the side as channel; the head's count and
// side taken from the arguments. The engine writes session 0 and the sequence byte of the
// ping's first port element message. Returns the bytes written, or 0 (nothing written) when
// `out` is shorter than bathymetryMessageSize or there are more than 65535 soundings.
size_t writeBathymetryMessage(std::span<uint8_t> out, const BathymetryHead& head,
                              std::span<const BathymetrySounding> soundings, uint8_t subsystem,
                              uint8_t side, uint8_t session, uint8_t sequence);

// The same as a message of its own, with session 1 and sequence 0 (how the program's own
// tests and tools make one; the engine's messages come from writeBathymetryMessage). Null
// when the memory cannot be had or there are more than 65535 soundings.
SonarMessagePtr makeBathymetryMessage(const BathymetryHead& head,
                                      std::span<const BathymetrySounding> soundings,
                                      uint8_t subsystem, uint8_t side);

}  // namespace qv
