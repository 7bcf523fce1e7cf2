#pragma once
// Time stamps of the program clock and the calendar arithmetic used with them.
//
// A TimeStamp is exposed as two signed 32-bit words (it is also the body of the time
// messages); everything that computes with it works in 64 bits.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>

namespace qv {

struct TimeStamp {
    int32_t seconds = 0;       // since 1970-01-01 00:00:00 UTC
    int32_t milliseconds = 0;  // 0..999
    bool operator==(const TimeStamp&) const = default;

    // Milliseconds since 1970, for arithmetic that must not wrap.
    int64_t toUnixMs() const { return int64_t{seconds} * 1000 + milliseconds; }
    static TimeStamp fromUnixMs(int64_t unixMs);
};

// The 8-byte little-endian wire form (seconds, then milliseconds).
inline constexpr std::size_t kTimeStampBytes = 8;
void encodeTimeStamp(const TimeStamp& t, std::span<uint8_t, kTimeStampBytes> out);
// Reads the first 8 bytes of a body; nothing when the body is shorter.
std::optional<TimeStamp> decodeTimeStamp(std::span<const uint8_t> body);

bool isLeapYear(int year);
int daysInYear(int year);
// Days of month (1..12) in the given year; 0 for a month outside 1..12.
int daysInMonth(int month, int year);

// Day of the year (1 = 1 January) of the given date; 0 for a month outside 1..12.
int dayOfYear(int month, int day, int year);

// Month (1..12) holding the given day of the year, in the low 32 bits of the result, with
// the leap-year flag (1 or 0) in the high 32 bits; dayOfMonth receives the day of the
// month. A day of the year outside 1..last day returns 0 and leaves dayOfMonth alone.
int64_t monthFromDayOfYear(int dayOfYear, int year, int& dayOfMonth);

// seconds + floor(milliseconds / 1000), with the milliseconds brought into 0..999.
TimeStamp normalizeTimeStamp(int64_t seconds, int64_t milliseconds);

// a - b in milliseconds, clamped to -2147483647 .. 2147483647.
int32_t timeStampDiffMs(const TimeStamp& a, const TimeStamp& b);

// Broken-down UTC time of the given seconds since 1970. Returns 0 on success, else an
// errno value with out.tm_sec set to 0.
int gmtimeFromSeconds(std::tm& out, int64_t seconds);

// Seconds since 1970 of a UTC calendar date and time (proleptic Gregorian, no time zone).
int64_t utcSecondsFromCivil(int year, int month, int day, int hour, int minute, int second);

}  // namespace qv
