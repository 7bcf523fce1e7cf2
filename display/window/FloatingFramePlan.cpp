/*
 * Builds the list of windows to create from the application's arrangement codes and the sonar
 * type. Fixed specs supply the channels and titles, and one function selects among them by
 * appending. The append order is the creation order, which differs from the slot order the tick
 * uses.
 */
#include "display/window/FloatingFramePlan.h"

#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

using S = FloatingFrameSlot;

constexpr FloatingFrameSpec kVeryHigh{
    S::VeryHighFrequency, false, 4, 5, "Sidescan Waterfall", "Very High Frequency Sidescan", false};
constexpr FloatingFrameSpec kHigh{S::HighFrequency,          false, 3, 4, "Sidescan Waterfall",
                                  "High Frequency Sidescan", false};
constexpr FloatingFrameSpec kLow{S::LowFrequency,          false, 2, 3, "Sidescan Waterfall",
                                 "Low Frequency Sidescan", false};
constexpr FloatingFrameSpec kSubBottom2{
    S::SubBottom2, true, 1, 1, "Sub-Bottom Waterfall", "Sub-Bottom second channel", false};
constexpr FloatingFrameSpec kSubBottom{S::SubBottom,           true,         0,    0,
                                       "Sub-Bottom Waterfall", "Sub-Bottom", false};
constexpr FloatingFrameSpec kMotionTolerant{
    S::MotionTolerant, false, 5, 2, "Sidescan Waterfall", "Motion Tolerant Sidescan", true};

// Layout code of the systems without a waterfall window.
constexpr int kNoWaterfallLayout = 8;

}  // namespace

// An arrangement code that matches none of the tests adds nothing, so a plan can come back with no
// frames and no pane frame.
FloatingFramePlan floatingFramePlan(SystemType systemType, int waterfallArrangement,
                                    int subBottomArrangement, int displayLayout) {
    FloatingFramePlan plan;
    // The larger arrangements include the smaller ones.
    if (waterfallArrangement >= 3) plan.frames.push_back(kVeryHigh);
    if (waterfallArrangement >= 2) plan.frames.push_back(kHigh);
    if (waterfallArrangement >= 1 && waterfallArrangement <= 3) plan.frames.push_back(kLow);
    // The first two tests have no upper bound, so codes above 3 undo them here. This must stay
    // ahead of the sub-bottom and motion-tolerant pushes, which the clear would otherwise remove
    // too.
    if (waterfallArrangement > 3) plan.frames.clear();
    if (waterfallArrangement == 0) plan.paneFrame = displayLayout != kNoWaterfallLayout;
    if (subBottomArrangement == 2) plan.frames.push_back(kSubBottom2);
    // Code 2 yields the second channel's frame followed by this one, code 1 this one alone.
    if (subBottomArrangement == 1 || subBottomArrangement == 2) plan.frames.push_back(kSubBottom);
    if (systemTypeTraits(systemType).motionTolerantSideScan) plan.frames.push_back(kMotionTolerant);
    return plan;
}

}  // namespace qv
