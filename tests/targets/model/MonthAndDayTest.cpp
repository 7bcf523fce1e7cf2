/*
 * Checks the conversion from day of the year to month and day, including the century rule for leap
 * years: 1900 has none, 2000 has one.
 */
#include <gtest/gtest.h>

#include "targets/model/MonthAndDay.h"

namespace qv::glimmark {
namespace {

TEST(MonthAndDay, LeapYearsAndTheEndOfTheYear) {
    struct Case {
        int dayOfYear, year, month, day;
    };
    const Case cases[] = {
        {1, 2015, 1, 1},   {31, 2015, 1, 31}, {59, 2015, 2, 28},  {60, 2015, 3, 1},   {60, 2016, 2, 29},
        {365, 2015, 12, 31}, {366, 2016, 12, 31}, {366, 2015, 0, -7}, {60, 1900, 3, 1}, {60, 2000, 2, 29},
        {0, 2016, 0, -7},
    };
    for (const Case& c : cases) {
        // Preset to -7, which must survive when the day does not exist and month 0 is returned.
        int day = -7;
        EXPECT_EQ(monthAndDay(c.dayOfYear, c.year, day), c.month) << c.dayOfYear << "/" << c.year;
        EXPECT_EQ(day, c.day) << c.dayOfYear << "/" << c.year;
    }
}

}  // namespace
}  // namespace qv::glimmark
