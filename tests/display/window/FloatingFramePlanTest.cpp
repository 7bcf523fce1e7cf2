// The displays the window makes for an arrangement: pane frame or floating frames, in the
// order made, with their channels and titles.

#include <gtest/gtest.h>

#include <string>

#include "display/window/FloatingFramePlan.h"

namespace qv {
namespace {

// Flattens a plan's frames into one string, each title followed by "; " and, for a frame that
// starts hidden, " (hidden)" before it, so a single comparison covers titles, order, number and
// hidden state. The test runs a table of system type, waterfall, sub-bottom and layout values
// through floatingFramePlan and compares that string and the pane flag. It then walks the frames
// of one more plan and checks channels and window name by slot.
std::string titles(const FloatingFramePlan& plan) {
    std::string out;
    for (const auto& f : plan.frames)
        out += std::string(f.title) + (f.startHidden ? " (hidden)" : "") + "; ";
    return out;
}

TEST(FloatingFramePlan, ArrangementsAndTypes) {
    struct Case {
        int type, waterfall, subBottom, layout;
        bool pane;
        const char* frames;
    };
    const Case cases[] = {
        {4, 0, 0, 0, true, ""},
        {4, 0, 0, 8, false, ""},  // no waterfall window
        {4, 1, 0, 0, false, "Low Frequency Sidescan; "},
        {4, 2, 0, 0, false, "High Frequency Sidescan; Low Frequency Sidescan; "},
        {57, 3, 1, 0, false,
         "Very High Frequency Sidescan; High Frequency Sidescan; Low Frequency Sidescan; "
         "Sub-Bottom; "
         "Motion Tolerant Sidescan (hidden); "},
        {48, 0, 2, 0, true, "Sub-Bottom second channel; Sub-Bottom; "},
        {5, 7, 1, 0, false, "Sub-Bottom; "},  // any other arrangement: no side-scan display
        {27, 0, 0, 0, true, "Motion Tolerant Sidescan (hidden); "},
    };
    for (const Case& c : cases) {
        const FloatingFramePlan plan =
            floatingFramePlan(SystemType{c.type}, c.waterfall, c.subBottom, c.layout);
        EXPECT_EQ(plan.paneFrame, c.pane) << c.type << "/" << c.waterfall;
        EXPECT_EQ(titles(plan), c.frames) << c.type << "/" << c.waterfall;
    }
    // Waterfall 3 with type 57 gave the side-scan and motion tolerant frames above; sub-bottom 2
    // brings in the second sub-bottom channel too.
    const FloatingFramePlan plan = floatingFramePlan(SystemType{57}, 3, 2, 0);
    for (const auto& f : plan.frames) {
        switch (f.slot) {
            case FloatingFrameSlot::VeryHighFrequency:
                // Both channels are packed into one number, display channel in the tens and view
                // channel in the units: 4 * 10 + 5 = 45 is display channel 4 on view channel 5.
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 45);
                break;
            case FloatingFrameSlot::HighFrequency:
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 34);
                break;
            case FloatingFrameSlot::LowFrequency:
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 23);
                break;
            case FloatingFrameSlot::SubBottom2:
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 11);
                break;
            case FloatingFrameSlot::SubBottom:
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 0);
                break;
            case FloatingFrameSlot::MotionTolerant:
                EXPECT_EQ(f.displayChannel * 10 + f.viewChannel, 52);
                break;
        }
        EXPECT_EQ(f.windowName, f.subBottom ? "Sub-Bottom Waterfall" : "Sidescan Waterfall");
    }
}

}  // namespace
}  // namespace qv
