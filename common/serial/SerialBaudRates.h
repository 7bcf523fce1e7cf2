#pragma once
// The baud rates the serial settings accept, and the selection rule of the baud-rate lists
// on the serial configuration pages.

#include <array>

namespace qv {

inline constexpr std::array<int, 8> kSerialBaudRates = {2400, 4800, 9600, 14400,
                                                         19200, 38400, 57600, 115200};

bool isSerialBaudRate(int baud);

// A rate the settings accept stays; any other becomes the fallback (4800 by default).
int normalizeSerialBaudRate(int baud, int fallback = 4800);

// Index into kSerialBaudRates of current, else of fallback when fallback is not 0, else -1.
int serialBaudRateIndex(int current, int fallback);

}  // namespace qv
