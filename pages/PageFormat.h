#pragma once
// How the pages print what they show: the meters and the ranges.

#include <cstdint>
#include <string>

namespace qv {

// A signal level, "%5d   " (three trailing blanks).
std::string formatLevel(int32_t level);
// A frequency in kHz between the labels "KHz  --   " and "KHz", "%5.1f ".
std::string formatFrequency(float kHz);
// A pulse count, "%1d".
std::string formatPulseCount(int32_t count);
// A pulse count on the one-frequency multi-pulse page: "%1d Pulses", empty for 0.
std::string formatPulses(int32_t count);
// A range as "%.0f".
std::string formatRange(float value);
// The value boxes of the display pages: a whole number "%3i"; the total gain "%3.0f"; the
// total gain of a side beside the boxes "%6.1f " (a blank follows the number).
std::string formatInt3(int32_t value);
std::string formatGain(float totalGain);
std::string formatGainTotal(float totalGain);
// The sub-bottom pages: a ping rate "%.2f", a start delay or data size "%6.0f", a transmit
// level "%3.0f", a pulse duration in ms "%5.2f ".
std::string formatRate(float hertz);
std::string formatMetres6(float metres);
std::string formatPercent3(float percent);
std::string formatDuration(float milliseconds);
// A real number as "%<width>.<precision>f" (the bottom-track, heave and printer boxes).
std::string formatReal(double value, int width, int precision);
// A whole number, "%d" of the value + 0.5 cut toward zero.
std::string formatWhole(float value);

}  // namespace qv
