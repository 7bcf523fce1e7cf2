/*
 * Turns a day of the year into month and day by taking off month lengths until the rest fits: day
 * 60 is 29 February in 2024 and 1 March in 2023.
 */
#include "targets/model/MonthAndDay.h"

namespace qv::glimmark {

int monthAndDay(int dayOfYear, int year, int& day) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (dayOfYear < 1) return 0;
    int rest = dayOfYear;
    for (int month = 0; month < 12; ++month) {
        const int length = kDays[month] + (month == 1 && leap ? 1 : 0);
        if (rest <= length) {
            day = rest;
            return month + 1;
        }
        rest -= length;
    }
    return 0;
}

}  // namespace qv::glimmark
