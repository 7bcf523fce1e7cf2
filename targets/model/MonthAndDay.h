#pragma once

namespace qv::glimmark {

// The month 1..12 of dayOfYear (1-based) in year, and the day of that month in day; 0 (day
// untouched) when dayOfYear is below 1 or beyond the last day of the year.
int monthAndDay(int dayOfYear, int year, int& day);

}  // namespace qv::glimmark
