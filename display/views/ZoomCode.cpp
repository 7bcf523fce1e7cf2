/*
 * Converts a percent into a zoom code and steps codes along the ladder.
 */
#include "display/views/ZoomCode.h"

namespace qv {

int zoomCodeFromPercent(float percent) {
    const double p = percent;
    for (int code = 800; code >= 100; code -= 100) {
        if (p >= code) return code;
    }
    // N rises, so the first hit is the finest: 40 misses 49.5 but reaches 33, giving 3.
    for (int n = 2; n <= 75; ++n) {
        if (p >= 99.0 / n) return n;
    }
    return 75;
}

int stepZoomCode(int code, int direction) {
    const bool hundreds = code >= 100 && code <= 800 && code % 100 == 0;
    if (direction < 0) {
        if (code >= 2 && code <= 74) return code + 1;
        if (code == 100) return 2;
        if (hundreds) return code - 100;
        return 75;
    }
    if (code >= 3 && code <= 75) return code - 1;
    if (hundreds) return code == 800 ? 800 : code + 100;
    // Code 2 lands here to cross to 100, as does 150.
    return 100;
}

}  // namespace qv
