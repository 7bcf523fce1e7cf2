#pragma once
// The bottom reflection level of one sub-bottom ping (type 2071), built from the ping's
// message header and data header. It travels on the displayBus, where recording and the
// topside outputs see it.

#include <cstdint>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {

// The 36-byte body, laid out as it travels.
struct ReflectionCoefficientBody {
    int32_t pingSeconds;        // 0  ping time, seconds since 1970
    int32_t milliseconds;       // 4  milliseconds of day modulo 1000
    uint16_t recordTag;         // 8  259
    uint16_t reserved10;        // 10 0
    int32_t pingNumber;         // 12
    float levelDb;              // 16 after calibration, unsmoothed
    float timeMs;               // 20 two-way time of the level's sample
    float headerValue;          // 24 the ping header's reflection tenths / 10
    float calibrationDb;        // 28 the channel's calibration
    uint32_t reserved32;        // 32 0
};
static_assert(sizeof(ReflectionCoefficientBody) == 36);

// Header fields from the ping's message (session, command type, subsystem, channel,
// sequence); null when the memory cannot be had.
SonarMessagePtr makeReflectionCoefficientMessage(const SonarMessageHeader& ping,
                                                 const SonarDataHeader& header, float levelDb,
                                                 float timeMs, float calibrationDb);

}  // namespace qv
