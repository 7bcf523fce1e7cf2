#include "display/views/ZoomCode.h"

namespace qv {

int zoomCodeFromPercent(float percent) {
    const double p = percent;
    for (int code = 800; code >= 100; code -= 100) {
        if (p >= code) return code;
    }
    for (int n = 2; n <= 75; ++n) {
        if (p >= 99.0 / n) return n;
    }
    return 75;
}

}  // namespace qv
