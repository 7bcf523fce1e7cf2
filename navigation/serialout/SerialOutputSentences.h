#pragma once
// The lines the serial output repeats depth, altitude and heading in, as outside equipment
// reads them:
//   depth             "$RKDPT,%.1f,0.0,0.0*hh\r\n"
//   depth line        "000,000.0,%05.1f,0,0,0\r\n"
//   depth below transducer (the altitude)
//                     "$RKDBT,<feet>,f,<metres>,M,<fathoms>,F*hh\r\n" (each "%.1f")
//   altitude line     "%6.3fm\r\n" (0 as "00.000m", above 99.999 as "99.999m")
//   heading           "$RKHDG,%.2f,,,,*hh\r\n"
// hh is the XOR of the characters between '$' and '*' in upper-case hexadecimal. A line is at
// most 80 characters; a value that is negative (heading: outside 0..360), not a number, or
// so large that its line would not fit gives no line.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr size_t kSerialOutputLineLimit = 80;

std::optional<std::string> depthSentence(double metres);
std::optional<std::string> depthLine(double metres);
std::optional<std::string> depthBelowTransducerSentence(double metres);
std::optional<std::string> altitudeLine(double metres);
std::optional<std::string> headingSentence(double degrees);

// The sentence with "*hh\r\n" appended; none when the result passes the line limit.
std::optional<std::string> withChecksum(std::string_view sentence);

}  // namespace qv
