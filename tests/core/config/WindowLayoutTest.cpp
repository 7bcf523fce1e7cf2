/*
 * Checks how the window layout gets its defaults and how it is saved and restored. The fixture
 * tests go through the manager: they either read an empty configuration file, so that the defaults
 * for a system type show, or save the front end's live layout and restore it from that same file.
 * The plain tests call the default functions directly with chosen screen sizes. Screen size and
 * live layout have to be set before the read or save that uses them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app/SystemTypeTable.h"
#include "core/config/WindowLayout.h"
#include "tests/core/config/ConfigFixture.h"

namespace qv::config::test {
namespace {

// The key names of one section of an INI text, in order.
std::vector<std::string> keysOf(const std::string& text, const std::string& section) {
    std::vector<std::string> keys;
    // With the brackets included, a section name cannot match inside a longer section name.
    const std::string header = "[" + section + "]";
    size_t at = text.find(header);
    if (at == std::string::npos) return keys;
    at = text.find('\n', at);
    // Here `at` is the line break before the line to look at, and the size test must come before
    // text[at + 1] is read. The next '[' ends the section, so "[A]\nx=1\ny=2\n[B]" gives x and y
    // for A.
    while (at != std::string::npos && at + 1 < text.size() && text[at + 1] != '[') {
        const size_t end = text.find('\n', at + 1);
        // On a last line without a line break `end` is npos; substr then takes the rest of the
        // text, and the loop stops because `at` becomes npos.
        const std::string line = text.substr(at + 1, end - at - 1);
        if (auto eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
        at = end;
    }
    return keys;
}

class WindowLayoutFiles : public ConfigTest {
protected:
    // The system type row is applied first, then the current file is pointed at an empty one. With
    // no key to read, the layout consists of defaults for that type and for the screen size
    // already set in app.
    WindowLayout readFromEmptyConfiguration(int systemType) {
        app.applySystemTypeRow(systemTypeRow(SystemType{systemType}), tmp.path().string());
        manager.currentConfigurationFile().path = tmp.write("Empty.Okg", "");
        return manager.restoreWindowLayout();
    }
};

TEST_F(WindowLayoutFiles, DefaultsOfAScreenArrangedTypeFitTheScreen) {
    app.screenWidth = 1920;
    app.screenHeight = 1080;
    const WindowLayout layout = readFromEmptyConfiguration(57);

    auto rectOf = [](const WindowPlacementRecord& r) {
        return LayoutRect{r.left, r.top, r.right, r.bottom};
    };
    const auto& frames = layout.floatingFrames;
    // The expected numbers follow from 1920 x 1080: the halves meet at 960, the top band ends at
    // 300, and the frames end at 1040, 40 above the screen's bottom. The 740 between are split
    // into two rows of 370, so the lower row starts at 670.
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::MT)]), (LayoutRect{0, 670, 960, 1040}));
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::L)]), (LayoutRect{960, 670, 1920, 1040}));
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::H)]), (LayoutRect{960, 300, 1920, 670}));
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::VH)]), (LayoutRect{0, 300, 960, 670}));
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::SB0)]), (LayoutRect{1100, 0, 1920, 300}));
    // Unlike the frames above, this rectangle is the fixed one that an unknown frame number also
    // gets in a later test.
    EXPECT_EQ(rectOf(frames[int(FloatingFrame::SB1)]), (LayoutRect{25, 50, 1125, 350}));
    EXPECT_EQ(frames[int(FloatingFrame::MT)].status, 0);
    EXPECT_EQ(frames[int(FloatingFrame::L)].status, 1);
    EXPECT_EQ(layout.mainFrame.status, 1);
    EXPECT_EQ(rectOf(layout.mainFrame), (LayoutRect{0, 0, 1100, 300}));
    EXPECT_FALSE(layout.maximized);  // a bathymetry type
}

TEST_F(WindowLayoutFiles, DefaultsOfTypeZeroAreMaximisedWithUnsetRectangles) {
    const WindowLayout layout = readFromEmptyConfiguration(0);
    EXPECT_TRUE(layout.maximized);
    // The whole record is compared, so apart from status 3 each member has to keep its
    // default-constructed value.
    WindowPlacementRecord expected;
    expected.status = 3;
    EXPECT_EQ(layout.mainFrame, expected);
    EXPECT_EQ(layout.floatingFrames[int(FloatingFrame::L)].left, 30);  // fixed default
    EXPECT_EQ(layout.readouts[1], (FloatingReadoutPlacement{false, 0, 43}));
    EXPECT_TRUE(layout.popupKavrin);
}

TEST(WindowLayoutDefaults, MainFrameByLayoutAndOddScreenSizesRoundTowardZero) {
    // Odd sizes show where the halves are cut: 1921 / 2 gives 960, while the right edge stays at
    // 1921. The bottom is 1081 - 40 = 1041, and 741 / 2 gives 370, so the lower row starts at 300
    // + 370 = 670.
    LayoutInputs compact{0, 8, 3, 1921, 1081};
    const WindowPlacementRecord main = defaultMainFramePlacement(compact);
    EXPECT_EQ(main.status, 2);
    EXPECT_EQ((LayoutRect{main.left, main.top, main.right, main.bottom}),
              (LayoutRect{0, 0, 1040, 257}));
    EXPECT_EQ(defaultFloatingRect(FloatingFrame::L, compact), (LayoutRect{960, 670, 1921, 1041}));
    // Without an arrangement the screen size is not used.
    compact.waterfallArrangement = 0;
    EXPECT_EQ(defaultFloatingRect(FloatingFrame::L, compact), (LayoutRect{30, 60, 1130, 360}));
    // A frame number from outside the enumeration never reads past the table.
    for (const int stray : {-1, 6, 1000}) {
        EXPECT_EQ(defaultFloatingRect(static_cast<FloatingFrame>(stray), compact), (LayoutRect{25, 50, 1125, 350}));
    }
}

// On a screen wide enough for the main frame's 1100 pixels and the sub-bottom frame's least 400
// beside it, the two share the screen's top band; on a narrower one the main frame takes the
// band, as wide as the screen allows (its toolbars and status lines were cut at four fifths of
// a 1024-pixel screen), and the sub-bottom frame the left half of the bottom-left quarter,
// beside the low frequency and the motion tolerant frame, under the very high one.
TEST(WindowLayoutDefaults, TheTopBandFitsANarrowScreen) {
    // The switch is at 1100 + 400 = 1500, hence the pair 1500 and 1499. Below it the sub-bottom
    // frame is a quarter of the screen wide: 1499 / 4 gives 374. With height 768 the bottom is 728
    // and the lower row starts at 300 + 428 / 2 = 514.
    const struct {
        int width;
        int32_t mainRight;
        LayoutRect subBottom;
    } cases[] = {{1920, 1100, {1100, 0, 1920, 300}}, {1680, 1100, {1100, 0, 1680, 300}},
                 {1500, 1100, {1100, 0, 1500, 300}}, {1499, 1100, {0, 514, 374, 728}},
                 {1280, 1100, {0, 514, 320, 728}},   {1024, 1024, {0, 514, 256, 728}},
                 {800, 800, {0, 514, 200, 728}}};
    for (const auto& c : cases) {
        const LayoutInputs inputs{0, 0, 1, c.width, 768};
        const WindowPlacementRecord main = defaultMainFramePlacement(inputs);
        EXPECT_EQ((LayoutRect{main.left, main.top, main.right, main.bottom}), (LayoutRect{0, 0, c.mainRight, 300})) << c.width;
        EXPECT_EQ(defaultFloatingRect(FloatingFrame::SB0, inputs), c.subBottom) << c.width;
        // The sub-bottom frame meets none of the side-scan frames.
        for (const FloatingFrame f : {FloatingFrame::L, FloatingFrame::H, FloatingFrame::VH, FloatingFrame::MT}) {
            const LayoutRect r = defaultFloatingRect(f, inputs);
            // One separating side is enough, and shared edges count as apart: at width 1920 the
            // sub-bottom frame ends at 300, just where the H frame starts.
            const bool apart = r.right <= c.subBottom.left || c.subBottom.right <= r.left || r.bottom <= c.subBottom.top ||
                               c.subBottom.bottom <= r.top;
            EXPECT_TRUE(apart) << c.width << ": frame " << int(f);
        }
    }
}

TEST_F(WindowLayoutFiles, AbsentWindowsWriteOnlyVisibleZeroAndClosedReadoutsTheirDefaults) {
    LiveLayout& live = frontEnd.live;
    // Maximized is set although the main frame's status is 1, so the round trip shows that both
    // values survive independently.
    live.maximized = true;
    live.mainFrame = {44, 2, 1, -1, -1, -1, -1, 10, 20, 1010, 720};
    const WindowPlacementRecord placed{44, 0, 1, -1, -1, -1, -1, 5, 6, 705, 506};
    // Just one bathymetry window and one floating frame are placed; the others stay absent, which
    // is what the single-key sections below rely on.
    live.bathyWindows[int(BathyWindow::AdvBathyParameters)] = placed;
    live.floatingFrames[int(FloatingFrame::L)] = placed;
    live.readouts[0] = FloatingReadoutPlacement{true, 300, 400};
    live.externalKavrin = true;

    const std::string path = tmp.file("Saved.Okg");
    manager.saveConfigurationFile(path);
    const std::string text = qv::test::TempDir::read(path);

    // An absent window leaves no rectangle behind in the file, just the flag that says it is not
    // shown.
    EXPECT_EQ(keysOf(text, "MTFloatingWaterfallPosition"), std::vector<std::string>{"visible"});
    EXPECT_EQ(readInt(path, "MTFloatingWaterfallPosition", "visible"), 0);
    EXPECT_EQ(keysOf(text, "InterferometryPosition"), std::vector<std::string>{"visible"});
    // A placed window writes its flag and then the eleven values of its record. The vectors are
    // compared in order, so moving a key in the file fails here too.
    const std::vector<std::string> placedKeys = {"visible", "length", "flags", "status", "maxX",
                                                 "maxY",    "minX",   "minY",  "left",   "top",
                                                 "right",   "bottom"};
    EXPECT_EQ(keysOf(text, "AdvBathyParametersPosition"), placedKeys);
    EXPECT_EQ(readInt(path, "AdvBathyParametersPosition", "visible"), 1);
    EXPECT_EQ(keysOf(text, "LFloatingWaterfallPosition"), placedKeys);
    EXPECT_EQ(readInt(path, "FloatingDataWindowPosition", "floatingAltitudeActive"), 0);
    // This readout was not opened in the live layout, so its position is written as the default 0,
    // 43 instead of being left out.
    EXPECT_EQ(readInt(path, "FloatingDataWindowPosition", "floatingAltitudeRectLeft"), 0);
    EXPECT_EQ(readInt(path, "FloatingDataWindowPosition", "floatingAltitudeRectTop"), 43);

    // What was written reads back into the same placements.
    manager.currentConfigurationFile().path = path;
    const WindowLayout back = manager.restoreWindowLayout();
    EXPECT_TRUE(back.maximized);
    EXPECT_EQ(back.mainFrame, live.mainFrame);
    EXPECT_TRUE(back.bathyVisible[int(BathyWindow::AdvBathyParameters)]);
    EXPECT_FALSE(back.bathyVisible[int(BathyWindow::Binning)]);
    EXPECT_EQ(back.bathyWindows[int(BathyWindow::AdvBathyParameters)], placed);
    EXPECT_EQ(back.floatingFrames[int(FloatingFrame::L)], placed);
    EXPECT_EQ(back.readouts[0], (FloatingReadoutPlacement{true, 300, 400}));
    EXPECT_TRUE(back.externalKavrin);
}

}  // namespace
}  // namespace qv::config::test
