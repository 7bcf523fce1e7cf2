/*
 * Computes fixed window rectangles from the screen size alone, with a second layout for screens
 * whose top band cannot hold both of its frames; negative sizes count as 0.
 */
#include "common/settings/ScreenArrangement.h"

#include <algorithm>

namespace qv::settings {

ScreenArrangement screenArrangement(int32_t width, int32_t height) {
    const int32_t w = std::max(width, 0);
    const int32_t h = std::max(height, 0);
    const int32_t half = w / 2;
    const int32_t band = kTopBandHeight;
    // Halves what lies between band and bottom margin: a height of 1080 gives 740 / 2 + 300 = 670.
    const int32_t middle = (h - band - kBottomMargin) / 2 + band;
    const int32_t last = h - kBottomMargin;
    ScreenArrangement a;
    a.veryHighFrequency = {0, band, half, middle};
    a.highFrequency = {half, band, w, middle};
    a.lowFrequency = {half, middle, w, last};
    a.motionTolerant = {0, middle, half, last};
    // True from a width of 1500 up.
    if (w - kMainFrameWidth >= kLeastSubBottomWidth) {
        a.mainFrame = {0, 0, kMainFrameWidth, band};
        a.subBottom = {kMainFrameWidth, 0, w, band};
        a.leastUsed = {0, band, half, h - kStatusBand};
    } else {
        a.mainFrame = {0, 0, std::min(kMainFrameWidth, w), band};
        // The bottom-left quarter is shared side by side: no frame opens on another.
        const int32_t quarter = half / 2;
        a.subBottom = {0, middle, quarter, last};
        a.motionTolerant = {quarter, middle, half, last};
        // Copies the rectangle set above, so it must follow that assignment.
        a.leastUsed = a.veryHighFrequency;
    }
    return a;
}

}  // namespace qv::settings
