#pragma once
// The time fields of a ping as a sonar fills them: whole seconds since 1970, milliseconds of
// the day, and the civil date and time (year, day of the year, hour, minute, second), all UTC,
// from one instant.

#include <cstdint>

namespace qv {
struct SonarDataHeader;
}

namespace qv::standin {

void stampPingTime(SonarDataHeader& header, int64_t unixMs);

}  // namespace qv::standin
