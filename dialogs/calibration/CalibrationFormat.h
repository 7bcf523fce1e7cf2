#pragma once
// The printing the calibration and sub-bottom dialogs share: a number with a printf format,
// as their boxes show it.

#include <cstdio>
#include <string>

namespace qv {

template <class T>
std::string printedAs(const char* format, T value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace qv
