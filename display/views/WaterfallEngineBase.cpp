/*
 * Converts a mark interval and a towing speed into the milliseconds between two marks.
 */
#include "display/views/WaterfallEngineBase.h"

namespace qv {

double markPeriodMs(int units, int interval, double knots) {
    if (units == 1) return interval * 1000.0;
    const double k = units == 2 ? 0.16878 : units == 4 ? 0.05626 : 0.05144;
    return interval / (knots * k) * 1000.0;
}

}  // namespace qv
