#pragma once
// The NMEA text message (type 2002): one line of navigation or sensor text as received, with
// the time it arrived. Serial navigation readers, the sonar and the other sentence readers
// produce it; the navigation merge reads it.
//
// Body: int32 seconds since 1970 UTC, int32 milliseconds 0..999, uint8 source class,
// uint8 source sub-class, 2 bytes zero, then the text and a NUL.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr uint16_t kNmeaTextMessageType = 2002;
inline constexpr uint8_t kNmeaTextSubsystem = 100;
inline constexpr uint8_t kSerialNavSourceClass = 3;
inline constexpr size_t kMessageHeaderSize = 16;
inline constexpr size_t kNmeaTextOffset = 12;  // text offset in the body

struct NmeaTimeStamp {
    int32_t seconds = 0;       // since 1970-01-01 UTC
    int32_t milliseconds = 0;  // 0..999
};

struct NmeaTextFields {
    NmeaTimeStamp time;
    uint8_t sourceClass = 0;
    uint8_t sourceSubClass = 0;
    uint8_t channel = 0;
    std::string_view text;  // up to the first NUL inside the body
};

// A whole message (16-byte header and body): marker 0x1601, version 16, type 2002, command
// type 2 (data), subsystem 100, the given channel (low byte), sequence 0,
// body size = text length + 13.
std::vector<uint8_t> makeNmeaTextMessage(std::string_view text, int channel, NmeaTimeStamp time,
                                         uint8_t sourceClass = kSerialNavSourceClass,
                                         uint8_t sourceSubClass = 0);

// Reads a whole message of type 2002 without trusting its contents: none when the bytes are
// shorter than the header, the body size disagrees with the length, or the type differs.
// The text ends at the first NUL or at the end of the body, whichever comes first.
std::optional<NmeaTextFields> readNmeaTextMessage(const uint8_t* bytes, size_t length);

}  // namespace qv
