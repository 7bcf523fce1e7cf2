// The floating frame's toolbar on a display channel: the gain and TVG steps and limits, the box
// commits (total gain in the box, user gain in the settings), the per-tick refresh and the
// channel and kind rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "display/frames/FloatingFrameControls.h"
#include "display/store/ChannelGains.h"
#include "display/store/DisplaySettings.h"
#include "display/views/DisplayState.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

using Kind = FloatingFrameControls::Kind;

// Drives a FloatingFrameControls against a real settings store and checks both sides of each
// command: the text returned for the toolbar box and the values left in the channel. The fixture
// works on display channel 3 with view channel 4; tests change the settings through set(), issue a
// command, and read a fresh copy through channel(). The gain box shows a total, the stored user
// gain plus the reference gain, whereas TVG is shown as stored. The tests outside the fixture
// build their own controls, to cover other channels, kinds and extreme reference gains.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() { controls.assignChannels(3, 4); }
    DisplayChannelSettings channel() const { return store.getChannel(3); }
    // Takes a plain function pointer, so the lambdas passed in cannot capture; values must be
    // written as constants inside them.
    void set(void (*change)(DisplayChannelSettings&)) {
        store.changeChannel(3, [&](DisplayChannelSettings& c) {
            change(c);
        });
    }

    // The order matters: the store is built from basics and the controls from the store. All three
    // exist before the constructor body assigns the channels.
    test::ProgramBasics basics;
    DisplaySettings store{basics.app, basics.general};
    FloatingFrameControls controls{store, Kind::SideScan};
};

TEST_F(ControlsTest, GainStepsStopAtTheLimits) {
    set([](DisplayChannelSettings& s) { s.Gain = 699; s.RefGain0 = 1.0f; });
    // The limit of 699 applies to the user gain, so with a reference of 1 the box reads 700. Gain
    // text keeps a leading blank in place of a minus sign, which TVG text does not.
    EXPECT_EQ(controls.increaseGain(), " 700");
    EXPECT_EQ(channel().Gain, 699);
    // The setup wrote just Gain, so the command fills Gain2 even when the step is stopped at the
    // limit.
    EXPECT_EQ(channel().Gain2, 699);
    set([](DisplayChannelSettings& s) { s.Gain = -699; });
    controls.decreaseGain();
    EXPECT_EQ(channel().Gain, -699);
    set([](DisplayChannelSettings& s) { s.TVG = 600; });
    EXPECT_EQ(controls.increaseTvg(), "600");
    EXPECT_EQ(channel().TVG2, 600);
    EXPECT_EQ(controls.decreaseTvg(), "599");
}

// The limit applies to the typed total, before the reference is taken off. What is shown is
// computed back from the stored gain: 686 + 12.5 is 698.5, printed as 698, so the box can differ
// from what was typed.
TEST_F(ControlsTest, GainCommitStoresTheUserGainAndShowsTheTotal) {
    set([](DisplayChannelSettings& s) { s.RefGain0 = 12.5f; });
    const int32_t before = store.getChannel(3).changeCount;
    // 800 is clamped to 699; the settings hold 699 - 12.5 truncated.
    EXPECT_EQ(controls.commitGain(800), " 698");
    EXPECT_EQ(channel().Gain, 686);
    EXPECT_EQ(channel().Gain2, 686);
    EXPECT_GT(store.getChannel(3).changeCount, before);
    // Not a number: nothing changes, the box shows the value in force again.
    EXPECT_EQ(controls.commitGain(std::nullopt), " 698");
    EXPECT_EQ(channel().Gain, 686);
}

// The reference gain comes from the settings file as any finite float, or NaN from the
// processing: the commit saturates the stored gain to the int32 range (a NaN reference counts
// as 0) and the frame's box prints the total in force as a whole number.
TEST(FloatingFrameControlsTest, AGainCommitWithAnyReferenceGainStoresASaturatedGain) {
    struct Case {
        float reference;
        int32_t stored;
        const char* shown;
    };
    // Row 1: 20 - 12.25 is 7.75, stored as 7, and 7 + 12.25 prints as 19. Row 2: 20 - 3e9 lies
    // below the int32 range, so INT32_MIN is stored and the total is -2147483648 + 3000000000 =
    // 852516352. Row 3 is the mirror case.
    const Case cases[] = {
        {12.25f, 7, " 19"},
        {3.0e9f, INT32_MIN, " 852516352"},
        {-3.0e9f, INT32_MAX, "-852516352"},
        {std::nanf(""), 20, " 20"},
    };
    for (const Case& c : cases) {
        test::ProgramBasics basics;
        DisplaySettings store(basics.app, basics.general);
        {
            store.changeChannel(2, [&](DisplayChannelSettings& s) {
                s.RefGain0 = c.reference;
            });
        }
        const DisplayChannelSettings s = ChannelGains(store, 2, true).commitTotalGain(20);
        EXPECT_EQ(s.Gain, c.stored) << c.reference;
        EXPECT_EQ(s.Gain2, c.stored) << c.reference;
        EXPECT_EQ(store.getChannel(2).Gain, c.stored) << c.reference;

        FloatingFrameControls frame(store, Kind::SideScan);
        frame.assignChannels(2, 0);
        // Repeats the commit through the frame on a channel that already holds the result; the
        // same total must come out, so committing again does not drift.
        EXPECT_EQ(frame.commitGain(20), c.shown) << c.reference;
        EXPECT_EQ(frame.commitGain(std::nullopt), c.shown) << c.reference;
    }
}

TEST_F(ControlsTest, TvgCommitClampsAndRestores) {
    EXPECT_EQ(controls.commitTvg(-700), "-600");
    EXPECT_EQ(channel().TVG, -600);
    EXPECT_EQ(channel().TVG2, -600);
    // An empty commit must not count as a change, so changeCount has to stay the same.
    const int32_t count = store.getChannel(3).changeCount;
    EXPECT_EQ(controls.commitTvg(std::nullopt), "-600");
    EXPECT_EQ(store.getChannel(3).changeCount, count);
}

// Normalizing resets both stored gains at once and raises its request; the TVG command is checked
// for its request flag.
TEST_F(ControlsTest, NormalizeAndAutoTvgRaiseRequests) {
    set([](DisplayChannelSettings& s) { s.Gain = 40; s.Gain2 = 40; });
    controls.normalizeGain();
    controls.autoSetTvg();
    const DisplayChannelSettings s = channel();
    EXPECT_EQ(s.Gain, 0);
    EXPECT_EQ(s.Gain2, 0);
    EXPECT_EQ(s.normalizeRequest, 1);
    EXPECT_EQ(s.autoTvgRequest, 1);
}

TEST_F(ControlsTest, RefreshWritesChangedValuesAndEnablesBoxes) {
    auto first = controls.refresh();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gainText, "  0");
    EXPECT_EQ(first->tvgText, "  0");
    // The result itself is still present, with the enable states; just the texts are empty,
    // because nothing changed since the last refresh.
    auto same = controls.refresh();
    EXPECT_FALSE(same->gainText.has_value());
    EXPECT_FALSE(same->tvgText.has_value());

    set([](DisplayChannelSettings& s) { s.RefGain0 = 12.6f; s.AutoNormalizeOn = 1; s.TVG = 7; });
    // Automatic normalizing locks the gain box but its text still follows the total, here 12.6
    // rounded to 13.
    auto changed = controls.refresh();
    EXPECT_EQ(changed->gainText, " 13");
    EXPECT_FALSE(changed->gainEnabled);
    EXPECT_EQ(changed->tvgText, "  7");
    EXPECT_TRUE(changed->tvgEnabled);
}

// The two channels are accepted separately, and the result follows the view channel: (1, 2)
// returns true although display channel 1 is refused, and (4, 6) returns false although 4 is
// taken, with view channel 2 kept.
TEST(FloatingFrameControlsTest, ChannelsByKind) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    FloatingFrameControls sideScan(store, Kind::SideScan);
    // Display channel 1 is not a side-scan channel: every command does nothing.
    EXPECT_TRUE(sideScan.assignChannels(1, 2));
    EXPECT_EQ(sideScan.displayChannel(), -1);
    EXPECT_EQ(sideScan.viewChannel(), 2);
    EXPECT_FALSE(sideScan.increaseGain().has_value());
    EXPECT_FALSE(sideScan.commitTvg(5).has_value());
    EXPECT_FALSE(sideScan.refresh().has_value());
    for (int c = 0; c < DisplaySettings::kChannelCount; ++c) EXPECT_EQ(store.getChannel(c).Gain, 0);
    EXPECT_FALSE(sideScan.assignChannels(4, 6));
    EXPECT_EQ(sideScan.displayChannel(), 4);
    EXPECT_EQ(sideScan.viewChannel(), 2);

    FloatingFrameControls subBottom(store, Kind::SubBottom);
    EXPECT_FALSE(subBottom.assignChannels(2, 2));
    EXPECT_EQ(subBottom.displayChannel(), -1);
    EXPECT_TRUE(subBottom.assignChannels(1, 1));
    EXPECT_EQ(subBottom.displayChannel(), 1);
}

// The view channel, not the display channel, selects the entry in the document, so (2, 1) acts on
// channels[1]. Refused calls leave speedCorrect alone.
TEST(FloatingFrameControlsTest, SpeedCorrectionOnlyForSideScanWithADocument) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    DisplayState doc;
    doc.channels[1].rowsPerLine = {3, 4};
    FloatingFrameControls subBottom(store, Kind::SubBottom);
    subBottom.assignChannels(1, 1);
    EXPECT_FALSE(subBottom.toggleSpeedCorrection(&doc));
    EXPECT_EQ(doc.channels[1].speedCorrect, 0);

    FloatingFrameControls sideScan(store, Kind::SideScan);
    EXPECT_FALSE(sideScan.toggleSpeedCorrection(&doc));  // no view channel yet
    sideScan.assignChannels(2, 1);
    EXPECT_FALSE(sideScan.toggleSpeedCorrection(nullptr));
    EXPECT_TRUE(sideScan.toggleSpeedCorrection(&doc));
    EXPECT_EQ(doc.channels[1].speedCorrect, 1);
    // Switching the correction on resets the 3 and 4 rows set above to one row per line.
    EXPECT_EQ(doc.channels[1].rowsPerLine, (std::array<int32_t, 2>{1, 1}));
    EXPECT_TRUE(sideScan.toggleSpeedCorrection(&doc));
    EXPECT_EQ(doc.channels[1].speedCorrect, 0);
}

}  // namespace
}  // namespace qv
