#pragma once
// The value boxes' reading of a number with a scan format: the format's literal text must
// lead the text (blanks in the format match any run of blanks, also none), then its one
// conversion reads the number with the edit boxes' own scanner (ClampedParse.h), limited to
// the range. Text after the number is ignored. Integer conversions: %d, %i, %u; real ones:
// %f, %e, %g (also with l). A text the format does not fit, a format without exactly one such
// conversion, and "nan" give an invalid result: a value that is no number never reaches a
// setting.

#include <string_view>

namespace qv {

struct IntInRange {
    int value = 0;  // set only when valid
    bool valid = false;
};

struct FloatInRange {
    float value = 0;  // set only when valid
    bool valid = false;
};

IntInRange parseIntInRange(std::string_view text, std::string_view format, int min, int max);
FloatInRange parseFloatInRange(std::string_view text, std::string_view format, float min, float max);

}  // namespace qv
