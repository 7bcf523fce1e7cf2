/*
 * Converts UTC calendar dates and Unix times to and from the two-word stamp, and measures the
 * distance between stamps. The functions share no state; the leap-year test feeds the month
 * lengths, which both day-of-year conversions walk. Narrowing to 32 bits comes last, after the
 * wider arithmetic.
 */
#include "core/clock/TimeStamp.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "platform/Clock.h"

namespace qv {

namespace {

// February stands at 28; daysInMonth adds the leap day.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Floor division for a positive divisor.
constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }

}  // namespace

TimeStamp TimeStamp::fromUnixMs(int64_t unixMs) { return normalizeTimeStamp(0, unixMs); }

void encodeTimeStamp(const TimeStamp& t, std::span<uint8_t, kTimeStampBytes> out) {
    // Shifting unsigned words fixes the byte order whatever the host uses, and negative seconds
    // keep their bit pattern.
    const uint32_t words[2] = {static_cast<uint32_t>(t.seconds), static_cast<uint32_t>(t.milliseconds)};
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b) out[static_cast<std::size_t>(w * 4 + b)] = static_cast<uint8_t>(words[w] >> (8 * b));
}

std::optional<TimeStamp> decodeTimeStamp(std::span<const uint8_t> body) {
    if (body.size() < kTimeStampBytes) return std::nullopt;
    uint32_t words[2] = {0, 0};
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b) words[w] |= uint32_t{body[static_cast<std::size_t>(w * 4 + b)]} << (8 * b);
    return TimeStamp{static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1])};
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }

int daysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    return kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

int dayOfYear(int month, int day, int year) {
    if (month < 1 || month > 12) return 0;
    int days = day;
    // 1 March 2024 gives 1 + 31 + 29 = 61.
    for (int m = 1; m < month; ++m) days += daysInMonth(m, year);
    return days;
}

int64_t monthFromDayOfYear(int dayOfYear, int year, int& dayOfMonth) {
    const bool leap = isLeapYear(year);
    // A day of the year below 1 is as much outside the year as one past its end.
    if (dayOfYear < 1 || dayOfYear > daysInYear(year)) return 0;
    int month = 1;
    int rest = dayOfYear;
    // The range check above ends this loop by December. Day 60 of 2023 leaves 29, then 1, so it is
    // 1 March; in 2024 the 29 fits February.
    while (rest > daysInMonth(month, year)) {
        rest -= daysInMonth(month, year);
        ++month;
    }
    dayOfMonth = rest;
    return (int64_t{leap ? 1 : 0} << 32) | month;
}

TimeStamp normalizeTimeStamp(int64_t seconds, int64_t milliseconds) {
    // Rounding down keeps the remainder in 0..999 for negative input too: -1 ms carries -1 second
    // and leaves 999.
    const int64_t carry = floorDiv(milliseconds, 1000);
    return TimeStamp{static_cast<int32_t>(seconds + carry), static_cast<int32_t>(milliseconds - carry * 1000)};
}

int32_t timeStampDiffMs(const TimeStamp& a, const TimeStamp& b) {
    const double d = (double(a.seconds) - double(b.seconds)) * 1000.0 + (double(a.milliseconds) - double(b.milliseconds));
    constexpr double kLimit = std::numeric_limits<int32_t>::max();
    if (d >= kLimit) return std::numeric_limits<int32_t>::max();
    // The lower limit is -2147483647, so callers can take std::abs of the result without overflow.
    if (d <= -kLimit) return -std::numeric_limits<int32_t>::max();
    return saturatingInt<int32_t>(d);
}

int gmtimeFromSeconds(std::tm& out, int64_t seconds) {
    std::memset(&out, 0, sizeof out);
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max()) {
        out.tm_sec = 0;
        return EOVERFLOW;
    }
    const time_t t = static_cast<time_t>(seconds);
    // Cleared first, so that an old errno is not reported as the reason for this failure.
    errno = 0;
    if (::gmtime_r(&t, &out) == nullptr) {
        const int err = errno != 0 ? errno : EOVERFLOW;
        out.tm_sec = 0;
        return err;
    }
    return 0;
}

int64_t utcSecondsFromCivil(int year, int month, int day, int hour, int minute, int second) {
    platform::WallTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    // The time of day is added linearly, so second 60 runs on into the next minute.
    return floorDiv(t.toUnixMs(), 1000) + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

}  // namespace qv
