/*
 * Splits one UTC instant into the date and time fields of a ping header with chrono's calendar
 * types, so that they all agree.
 */
#include "standins/track/PingClock.h"

#include <chrono>

#include "common/messages/SonarDataHeader.h"

namespace qv::standin {

void stampPingTime(SonarDataHeader& h, int64_t unixMs) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{unixMs}};
    // Flooring rounds toward the past, so the time of day stays non-negative even before 1970.
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    const milliseconds ofDay = t - day;
    const hh_mm_ss<milliseconds> clock{ofDay};
    const sys_days firstOfYear{date.year() / January / 1};
    h.pingTime = static_cast<int32_t>(floor<seconds>(t).time_since_epoch().count());
    h.millisecondsToday = static_cast<uint32_t>(ofDay.count());
    h.year = static_cast<int16_t>(static_cast<int>(date.year()));
    // Counted from 1: 1 January differs from itself by 0 days and gives 1.
    h.dayOfYear = static_cast<int16_t>((day - firstOfYear).count() + 1);
    h.hour = static_cast<int16_t>(clock.hours().count());
    h.minute = static_cast<int16_t>(clock.minutes().count());
    h.second = static_cast<int16_t>(clock.seconds().count());
}

}  // namespace qv::standin
