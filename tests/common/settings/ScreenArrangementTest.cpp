// The default arrangement of Quorvane's windows on screens from the narrow 1024 x 768 to wide
// ones: every rectangle on the screen, no two windows on each other, and
// the part used least (where Glimmark opens) clear of the main window and of every waterfall
// that transmits (low and high frequency, sub-bottom).

#include <gtest/gtest.h>

#include <string>

#include "common/settings/ScreenArrangement.h"

namespace qv::settings {
namespace {

bool apart(const ScreenRect& a, const ScreenRect& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

bool within(const ScreenRect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.width() > 0 && r.height() > 0;
}

TEST(ScreenArrangement, TheLeastUsedPartCoversNeitherTheMainWindowNorATransmittingWaterfall) {
    const struct {
        int32_t width, height;
        bool subBottomBesideMain;
    } screens[] = {{1024, 768, false}, {1280, 1024, false}, {1499, 900, false},
                   {1500, 900, true},  {1680, 1050, true},  {1920, 1080, true}};
    for (const auto& s : screens) {
        const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height);
        const ScreenArrangement a = screenArrangement(s.width, s.height);
        const struct {
            const char* what;
            ScreenRect rect;
        } shown[] = {{"main window", a.mainFrame},
                     {"sub-bottom", a.subBottom},
                     {"low frequency", a.lowFrequency},
                     {"high frequency", a.highFrequency},
                     {"very high frequency", a.veryHighFrequency},
                     {"motion tolerant", a.motionTolerant}};
        for (size_t i = 0; i < std::size(shown); ++i) {
            EXPECT_TRUE(within(shown[i].rect, s.width, s.height)) << name << ": " << shown[i].what;
            for (size_t j = i + 1; j < std::size(shown); ++j)
                EXPECT_TRUE(apart(shown[i].rect, shown[j].rect)) << name << ": " << shown[i].what << " over " << shown[j].what;
        }
        EXPECT_EQ(a.subBottom.top == 0, s.subBottomBesideMain) << name;
        EXPECT_TRUE(within(a.leastUsed, s.width, s.height)) << name;
        for (const ScreenRect& busy : {a.mainFrame, a.subBottom, a.lowFrequency, a.highFrequency})
            EXPECT_TRUE(apart(a.leastUsed, busy)) << name;
        // Above the rows a maximised main window's status lines take.
        EXPECT_LE(a.leastUsed.bottom, s.height - kStatusBand) << name;
    }
}

}  // namespace
}  // namespace qv::settings
