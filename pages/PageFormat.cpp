/*
 * Turns numbers into the texts of the pages' boxes and meters through one helper with a fixed
 * 64-byte buffer. The field widths in the formats are minimums, so a number wider than its field
 * lengthens the text and is not cut.
 */
#include "pages/PageFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/numeric/SaturatingInt.h"

namespace qv {
namespace {

// The arguments reach snprintf as C varargs, which convert nothing to fit the format, so the
// callers cast to the int or double their format names.
template <class... Args>
std::string print(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the whole text would have had; the min with 63 keeps the copy
    // inside the buffer.
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace

std::string formatLevel(int32_t level) {
    return print("%5d   ", static_cast<int>(level));
}

std::string formatFrequency(float kHz) {
    return print("%5.1f ", static_cast<double>(kHz));
}

std::string formatPulseCount(int32_t count) {
    return print("%1d", static_cast<int>(count));
}

std::string formatPulses(int32_t count) {
    return count == 0 ? std::string() : print("%1d Pulses", static_cast<int>(count));
}

std::string formatRange(float value) {
    return print("%.0f", static_cast<double>(value));
}

std::string formatRate(float hertz) {
    return print("%.2f", static_cast<double>(hertz));
}

std::string formatMetres6(float metres) {
    return print("%6.0f", static_cast<double>(metres));
}

std::string formatPercent3(float percent) {
    return print("%3.0f", static_cast<double>(percent));
}

std::string formatDuration(float milliseconds) {
    return print("%5.2f ", static_cast<double>(milliseconds));
}

std::string formatInt3(int32_t value) {
    return print("%3i", static_cast<int>(value));
}

std::string formatGain(float totalGain) {
    return print("%3.0f", static_cast<double>(totalGain));
}

// The stars take width and precision as ints ahead of the value: 2.345 with 6 and 1 gives "
// 2.3".
std::string formatReal(double value, int width, int precision) {
    return print("%*.*f", width, precision, value);
}

std::string formatGainTotal(float totalGain) {
    return print("%6.1f ", static_cast<double>(totalGain));
}

std::string formatWhole(float value) {
    // A value a whole number cannot hold prints as the nearest limit, never as an overflow.
    return print("%d", saturatingInt(static_cast<double>(value) + 0.5));
}

}  // namespace qv
