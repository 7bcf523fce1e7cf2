/*
 * Formats a coordinate pair as two display strings, with kind choosing millimetres, tenths of a
 * metre, or latitude and longitude. The caller's formats are used only for the angular kind, and
 * an unlisted kind yields "NA" texts.
 */
#include "mainframe/FormatPosition.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

constexpr int64_t kUnitsPerDegree = 600000;  // 1/10000 arc minute
constexpr double kUnitsPerMinute = 10000.0;

std::string printed(const char* format, auto... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// One angle: the caller's format with the hemisphere letter, or the default with the letter
// written into it.
std::string angleText(int32_t value, const char* format, const char* positiveDefault,
                      const char* negativeDefault, const char* positiveLetter, const char* negativeLetter) {
    // Widened before taking the magnitude, because the lowest int32_t has no positive counterpart
    // in 32 bits.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    const int degrees = static_cast<int>(magnitude / kUnitsPerDegree);
    // The remainder is at most 599999, or 59.9999 minutes, so four decimals never round up to 60.
    // A latitude of -31530000 gives 52 degrees, 33.0000 minutes and S.
    const double minutes = static_cast<double>(magnitude % kUnitsPerDegree) / kUnitsPerMinute;
    const bool negative = value < 0;
    // A caller's format must take an int, a double and a string, in that order.
    if (format) return printed(format, degrees, minutes, negative ? negativeLetter : positiveLetter);
    return printed(negative ? negativeDefault : positiveDefault, degrees, minutes);
}

}  // namespace

PositionTexts formatPosition(int kind, int32_t x, int32_t y, const char* firstFormat, const char* secondFormat) {
    PositionTexts t;
    switch (kind) {
        case 1:
            t.first = printed("X %ld mm", static_cast<long>(x));
            t.second = printed("Y %ld mm", static_cast<long>(y));
            break;
        case 2:
            // x is the longitude and y the latitude, so the latitude goes into second.
            t.second = angleText(y, secondFormat, "Lat: %4d : %07.4f N", "Lat: %4d : %07.4f S", "N", "S");
            t.first = angleText(x, firstFormat, "Lon: %4d : %07.4f E", "Lon: %4d : %07.4f W", "E", "W");
            break;
        case 3:
            t.first = printed("X %.1f M", x / 10.0);
            t.second = printed("Y %.1f M", y / 10.0);
            break;
        default:
            t.second = "Lat NA";
            t.first = "Lon NA";
            break;
    }
    return t;
}

}  // namespace qv
