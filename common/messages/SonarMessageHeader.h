#pragma once
// The 16-byte header that starts every message on every link, bus and data file.
// The struct is the wire layout itself: every field sits at its wire offset with natural
// alignment, and the byte order is little-endian (the build refuses other targets).

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qv {

static_assert(std::endian::native == std::endian::little,
              "message and data headers are stored little-endian and used in place");

inline constexpr uint16_t kMessageMarker = 0x1601;
inline constexpr uint8_t kMessageVersion = 16;  // what Quorvane writes; readers never check it
inline constexpr uint32_t kMessageHeaderSize = 16;

struct SonarMessageHeader {
    uint16_t marker;       // always kMessageMarker; readers search for it to resynchronise
    uint8_t version;       // 16 from Quorvane, 0x90 from Sondrel, 14 from Glimmark
    uint8_t session;       // origin tag (see Session in MessageTypes.h)
    uint16_t type;         // MessageType
    uint8_t commandType;   // CommandType
    uint8_t subsystem;     // SubsystemNumber
    uint8_t channel;       // channel within the subsystem
    uint8_t sequence;      // free use by the writer; 0 unless its message says otherwise
    uint16_t reserved;     // 0
    uint32_t bodySize;     // body bytes after the header; the wire length is bodySize + 16
};

static_assert(sizeof(SonarMessageHeader) == kMessageHeaderSize);
static_assert(offsetof(SonarMessageHeader, marker) == 0);
static_assert(offsetof(SonarMessageHeader, version) == 2);
static_assert(offsetof(SonarMessageHeader, session) == 3);
static_assert(offsetof(SonarMessageHeader, type) == 4);
static_assert(offsetof(SonarMessageHeader, commandType) == 6);
static_assert(offsetof(SonarMessageHeader, subsystem) == 7);
static_assert(offsetof(SonarMessageHeader, channel) == 8);
static_assert(offsetof(SonarMessageHeader, sequence) == 9);
static_assert(offsetof(SonarMessageHeader, reserved) == 10);
static_assert(offsetof(SonarMessageHeader, bodySize) == 12);

// Zeroes all 16 bytes, then sets the marker and version 16. Returns the same pointer.
// Every writer starts from it and then fills type, commandType, subsystem, channel,
// bodySize and, where its message asks for them, session and sequence.
SonarMessageHeader* initMessageHeader(SonarMessageHeader* header);

}  // namespace qv
