#pragma once
// Which displays the window makes at its creation for the application's arrangement: the
// classic pane frame, or floating side-scan and sub-bottom frames with their channels and
// titles. The frames themselves are the floating-frame windows'; this is the table they are
// made from, in the order they are made.

#include <string_view>
#include <vector>

#include "core/app/SystemType.h"

namespace qv {

// The window's frame pointers in their order: the side-scan frames, then the sub-bottom ones.
// The tick refreshes frames in this order.
enum class FloatingFrameSlot : int {
    MotionTolerant,
    LowFrequency,
    HighFrequency,
    VeryHighFrequency,
    SubBottom,
    SubBottom2
};

struct FloatingFrameSpec {
    FloatingFrameSlot slot;
    bool subBottom;
    int displayChannel;  // the display channel whose gain and TVG its toolbar edits
    int viewChannel;     // the channel its views are configured with
    std::string_view windowName;
    std::string_view title;
    bool startHidden;  // made with its views but shown only when the main frame asks
};

struct FloatingFramePlan {
    bool paneFrame = false;                 // the classic pane frame tiles every view
    std::vector<FloatingFrameSpec> frames;  // in the order they are made
};

FloatingFramePlan floatingFramePlan(SystemType systemType, int waterfallArrangement,
                                    int subBottomArrangement, int displayLayout);

}  // namespace qv
