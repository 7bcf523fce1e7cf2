/*
 * Finds a rate in kSerialBaudRates by one linear search, on which the validity test, the fallback
 * rule and the list index all rest.
 */
#include "common/serial/SerialBaudRates.h"

#include <algorithm>

namespace qv {

namespace {
int indexOf(int baud) {
    auto it = std::find(kSerialBaudRates.begin(), kSerialBaudRates.end(), baud);
    return it == kSerialBaudRates.end() ? -1 : static_cast<int>(it - kSerialBaudRates.begin());
}
}  // namespace

bool isSerialBaudRate(int baud) { return indexOf(baud) >= 0; }

int normalizeSerialBaudRate(int baud, int fallback) {
    return isSerialBaudRate(baud) ? baud : fallback;
}

// The result is also -1 when a non-zero fallback is itself not in the list.
int serialBaudRateIndex(int current, int fallback) {
    int i = indexOf(current);
    if (i < 0 && fallback != 0) i = indexOf(fallback);
    return i;
}

}  // namespace qv
