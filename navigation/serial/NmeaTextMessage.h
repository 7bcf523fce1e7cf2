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

#include "common/messages/SonarMessage.h"
#include "core/clock/TimeStamp.h"

namespace qv {

inline constexpr uint8_t kSerialNavSourceClass = 3;
inline constexpr uint32_t kNmeaTextOffset = 12;  // text offset in the body

struct NmeaTextFields {
    TimeStamp time;
    uint8_t sourceClass = 0;
    uint8_t sourceSubClass = 0;
    std::string_view text;  // into the message: up to the first NUL inside the body
};

// Header: type 2002, command type 2 (data), subsystem 100, channel = the low byte of the
// given channel, sequence 0, body size = text length + 13. Null when memory is short.
SonarMessagePtr makeNmeaTextMessage(std::string_view text, int channel, TimeStamp time,
                                    uint8_t sourceClass = kSerialNavSourceClass,
                                    uint8_t sourceSubClass = 0);

// Reads a message of type 2002 without trusting its contents: none for another type or a
// body too short for the fixed fields. The text ends at the first NUL or at the end of the
// body, whichever comes first.
std::optional<NmeaTextFields> readNmeaTextMessage(const SonarMessage& message);

}  // namespace qv
