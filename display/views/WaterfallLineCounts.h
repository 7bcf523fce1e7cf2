#pragma once
// What the waterfalls drew over a run, for the closing report: the lines (side-scan) and
// traces (sub-bottom) taken, and of them those taken while their view could not be seen (a
// hidden or minimised window, a pane of no size). The rest were shown.

#include <cstdint>

namespace qv {

struct WaterfallLineCounts {
    int64_t drawn = 0;
    int64_t offScreen = 0;

    int64_t shown() const { return drawn - offScreen; }
};

}  // namespace qv
