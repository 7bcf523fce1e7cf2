#pragma once
// Rebuilding sonar data whose samples arrive coded into full messages with plain samples:
//   84 (compact data)        -> 80 with a 240-byte SonarDataHeader filled from the 16-byte
//                               compact header;
//   85 (compact short data)  -> 82 with an 80-byte short header;
//   80 and 82 whose format word carries a codec code in its high byte -> the same type with
//                               the samples decoded and the code cleared.
//
// The body of a compact message: the 16-byte compact header, then the coded samples.
//   offset  width  84: into the SonarDataHeader at   85: into the short header at
//   0       u16    8 (ping number, 32-bit)            4 (32-bit)
//   2       u16    4 (start depth, 32-bit)            20 (32-bit)
//   4       u16    204 (16-bit)                       28 (16-bit)
//   6       s8     168 (signed 16-bit)                24 (signed 16-bit)
//   7       u8     low 3 bits: data format to 34, high 5 bits: codec code (both types; 85: to 36)
//   8       u32    116 (sample interval)              16
//   12      u16    200 (ms of the day, 32-bit)        40 (32-bit)
//   14      u8 w   120: 2^(w / 16) rounded            -
//   15      u8     high 4 bits to 171, low 4 to 170   -
// The rebuilt header takes its date from the computer's UTC time; an 85 takes its hours,
// minutes and seconds from the value at short-header offset 40 as milliseconds of the day.
//
// Every size is checked against the bytes the message really holds before anything is read
// or allocated: a message whose coded samples are shorter than what its header (or, for 84
// and 85, its size) announces, or whose code is unknown, is not rebuilt but rejected.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

// The 80-byte short header of ShortSonarDataMessage (82), by body offset.
inline constexpr uint32_t kShortHeaderSubsystemOffset = 0;  // 16-bit
inline constexpr uint32_t kShortHeaderChannelOffset = 2;    // 16-bit
inline constexpr uint32_t kShortHeaderCountOffset = 12;     // 32-bit sample count
inline constexpr uint32_t kShortHeaderFormatOffset = 36;    // 16-bit: low byte format, high byte code
inline constexpr uint32_t kShortHeaderMsOfDayOffset = 40;   // 32-bit
inline constexpr uint32_t kShortHeaderYearOffset = 44;      // 16-bit, then day of year at 46
inline constexpr uint32_t kShortHeaderHourOffset = 48;      // 16-bit, then minute 50, second 52

inline constexpr uint32_t kSonarDataFormatOffset = 34;  // 16-bit word of the SonarDataHeader

// Bytes per sample and values per sample of a data format as the rebuild sizes them:
// formats 1 and 9 two 16-bit values, 7 two 32-bit values, 10 one 32-bit value, any other one
// 16-bit value.
uint32_t expandedSampleBytes(uint32_t dataFormat);
uint32_t valuesPerSample(uint32_t dataFormat);

struct ExpansionPlan {
    enum class Action {
        Keep,     // nothing to rebuild
        Rebuild,  // rebuild into a body of expandedBodySize bytes
        Reject,   // coded, but cannot be rebuilt safely: no observer may see it
    };
    Action action = Action::Keep;
    uint32_t expandedBodySize = 0;  // Rebuild: the new body size
    uint32_t headerSize = 0;        // 240 or 80
    uint32_t sampleCount = 0;       // for the rebuilt header's count fields
    uint32_t valueCount = 0;        // values decoded (two per sample for some formats)
    uint32_t codedOffset = 0;       // body offset of the coded samples
    uint8_t code = 0;
    uint16_t newType = 0;
};

ExpansionPlan planExpansion(const SonarMessage& message);

// The body size the message has after rebuilding; bodySize for a message that is not rebuilt.
uint32_t expandedMessageSize(const SonarMessage& message);
// True when the message is to be rebuilt.
bool needsExpansion(const SonarMessage& message);

// Rebuilds source into destination by plan (from planExpansion(source)). The destination's
// body must hold plan.expandedBodySize bytes; returns false, changing nothing, when it does
// not or when the plan is not Rebuild.
bool expandCompactMessage(const SonarMessage& source, const ExpansionPlan& plan, SonarMessage& destination);

// A ping (80) whose time at body offset 0 is 0 gets it from its date fields (year, day of
// the year, hour, minute, second) as UTC. Returns true when it stamped the message; false
// when the time was set, the body is too short, or the date fields name no valid day.
bool stampPingTimeFromDate(SonarMessage& message);

}  // namespace qv
