/*
 * Checks the calendar and timestamp helpers against fixed tables and known instants. No clock or
 * fixture takes part and nothing is shared, so each test stands alone. The calendar tests turn a
 * date into a day of the year and back, then feed in days that do not exist. The others cover
 * carrying milliseconds into seconds, differences held within 32 bits, conversion to and from
 * civil UTC, and the eight-byte wire form.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include "core/clock/TimeStamp.h"

namespace qv {
namespace {

TEST(Calendar, LeapYearsDayOfYearAndMonthFromDayOfYear) {
    struct Case {
        int year, month, day;
        int dayOfYear;  // 0: no such day
        bool leap;
    };
    const Case cases[] = {
        {2024, 1, 1, 1, true},
        {2024, 2, 29, 60, true},    // day 60 of a leap year is 29 February
        {2023, 3, 1, 60, false},    // ... and 1 March otherwise
        {2024, 12, 31, 366, true},
        {2023, 12, 31, 365, false},
        {2000, 3, 1, 61, true},     // divisible by 400: leap
        {1900, 3, 1, 60, false},    // divisible by 100 only: not leap
        {2100, 12, 31, 365, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(isLeapYear(c.year), c.leap);
        EXPECT_EQ(dayOfYear(c.month, c.day, c.year), c.dayOfYear);
        int dom = -1;
        // The result packs two values, the month in the low 32 bits and the leap flag above them.
        // Day 60 of 2024 gives month 2, flag 1 and dom 29; day 60 of 2023 gives month 3, flag 0
        // and dom 1.
        const int64_t r = monthFromDayOfYear(c.dayOfYear, c.year, dom);
        EXPECT_EQ(r & 0xffffffff, c.month);
        EXPECT_EQ(r >> 32, c.leap ? 1 : 0);
        EXPECT_EQ(dom, c.day);
    }
}

TEST(Calendar, OutOfRangeDaysAndMonthsGiveZeroAndWriteNothing) {
    // The upper limit depends on the year: 366 is already too large for 2023, while 2024 needs
    // 367. A refused day returns plain 0, without the leap flag that 2024 would otherwise set.
    const std::array<std::array<int, 2>, 5> days = {{{366, 2023}, {367, 2024}, {0, 2024}, {-5, 2024}, {100000, 2024}}};
    for (const auto& [doy, year] : days) {
        int dom = 77;
        EXPECT_EQ(monthFromDayOfYear(doy, year, dom), 0) << doy << " " << year;
        EXPECT_EQ(dom, 77);
    }
    EXPECT_EQ(dayOfYear(0, 1, 2024), 0);
    EXPECT_EQ(dayOfYear(13, 1, 2024), 0);
}

TEST(TimeStampArithmetic, NormalisesAndClampsDifferences) {
    struct Norm {
        int64_t seconds, ms;
        TimeStamp expected;
    };
    // Seconds are rounded down so that the remainder stays within 0 to 999 for negative input too:
    // 100 s and -1001 ms make 98,999 ms, hence 98 s and 999 ms.
    const Norm norms[] = {
        {100, 2500, {102, 500}},
        {100, -1, {99, 999}},
        {100, -1000, {99, 0}},
        {100, -1001, {98, 999}},
        {100, 999, {100, 999}},
        {0, 5'184'000'000, {5'184'000, 0}},  // 60 days of milliseconds
    };
    for (const auto& n : norms) EXPECT_EQ(normalizeTimeStamp(n.seconds, n.ms), n.expected) << n.seconds << " " << n.ms;

    struct Diff {
        TimeStamp a, b;
        int32_t expected;
    };
    const int32_t kMax = 2147483647;
    // The limits are symmetric, with -kMax at the bottom. 2'147'483 s and 647 ms is exactly kMax,
    // and one millisecond less must come back unchanged.
    const Diff diffs[] = {
        {{10, 0}, {9, 999}, 1},
        {{9, 999}, {10, 0}, -1},
        {{30 * 86400, 0}, {0, 0}, kMax},            // 30 days: clamped, not wrapped
        {{0, 0}, {30 * 86400, 0}, -kMax},
        {{2'000'000'000, 0}, {-2'000'000'000, 0}, kMax},
        {{2'147'483, 647}, {0, 0}, kMax},
        {{2'147'483, 646}, {0, 0}, kMax - 1},
    };
    for (const auto& d : diffs) EXPECT_EQ(timeStampDiffMs(d.a, d.b), d.expected) << d.a.seconds << " " << d.b.seconds;
}

TEST(TimeStampArithmetic, GmtimeAndCivilSecondsAgree) {
    std::tm t{};
    ASSERT_EQ(gmtimeFromSeconds(t, 951'782'400), 0);  // 2000-02-29
    EXPECT_EQ(t.tm_year + 1900, 2000);
    EXPECT_EQ(t.tm_mon + 1, 2);
    EXPECT_EQ(t.tm_mday, 29);
    EXPECT_EQ(utcSecondsFromCivil(2000, 2, 29, 0, 0, 0), 951'782'400);
    // Here -1 is a real time, the second before 1970, so it cannot be read as an error.
    EXPECT_EQ(utcSecondsFromCivil(1969, 12, 31, 23, 59, 59), -1);
    EXPECT_EQ(utcSecondsFromCivil(2024, 12, 31, 23, 59, 30), 1'735'689'570);

    std::tm bad{};
    // A value set beforehand shows that a failed conversion clears the field instead of leaving
    // old contents behind.
    bad.tm_sec = 42;
    EXPECT_NE(gmtimeFromSeconds(bad, INT64_MAX), 0);
    EXPECT_EQ(bad.tm_sec, 0);
}

TEST(TimeStampWire, RoundTripsAndRefusesShortBodies) {
    // Both fields travel as 32-bit little-endian numbers, seconds first: -2 becomes fe ff ff ff,
    // and 999 (0x3e7) becomes e7 03 00 00.
    const TimeStamp t{-2, 999};
    std::array<uint8_t, 8> bytes{};
    encodeTimeStamp(t, bytes);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0xfe, 0xff, 0xff, 0xff, 0xe7, 0x03, 0, 0}));
    EXPECT_EQ(decodeTimeStamp(bytes), t);
    EXPECT_FALSE(decodeTimeStamp(std::span<const uint8_t>(bytes.data(), 7)).has_value());
    EXPECT_FALSE(decodeTimeStamp({}).has_value());
}

}  // namespace
}  // namespace qv
