/*
 * Checks how the settings store hands channel records to readers that keep their own copy. A
 * writer changes the shared record through changeChannel, which marks it, or through
 * updateChannel, which does not. A reader calls copyChannelIfChanged with its previous copy and
 * gets a new one only if the change count, the subsystem or the general settings count differs.
 * The last tests cover that link to the general settings and the one-time load in start.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(DisplaySettingsTest, ChannelOutsideZeroToFiveMeansChannelZero) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    for (int channel : {7, 6, -1, 1000}) {
        // Out-of-range numbers fall back to channel 0 and are not clamped to the nearest one, so 6
        // gives 0 and not 5.
        EXPECT_EQ(DisplaySettings::channelIndex(channel), 0) << channel;
        store.changeChannel(channel, [&](DisplayChannelSettings& locked) { locked.Gain = channel; });
        EXPECT_EQ(store.getChannel(0).Gain, channel);
        // Reading with the bad number must follow the same fallback, so the writer and the reader
        // meet on one record.
        EXPECT_EQ(store.getChannel(channel).Gain, channel);
    }
    EXPECT_EQ(DisplaySettings::channelIndex(5), 5);
}

TEST(DisplaySettingsTest, ReaderCopiesOnlyWhenTheCountMoved) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    DisplayChannelSettings copy;
    copy.changeCount = -2;  // never equal to the shared record's count at first
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2)) << "nothing changed since the copy";

    // A callback that returns nothing counts as a change.
    store.changeChannel(2, [](DisplayChannelSettings& locked) { locked.TVG = 17; });
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.TVG, 17);
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2));

    // A change that says it changed nothing is not counted; one that says it did is.
    EXPECT_FALSE(store.changeChannel(2, [](DisplayChannelSettings&) { return false; }));
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2));
    // The gain starts at 0, so the callback raises it to 1 and returns true, which marks the
    // record.
    EXPECT_TRUE(store.changeChannel(2, [](DisplayChannelSettings& c) { return ++c.Gain > 0; }));
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.Gain, 1);

    // Re-mapped without markChanged: the subsystem differs, so it is copied all the same.
    store.updateChannel(2, [](DisplayChannelSettings& c) { c.subsystemCode = 21; });
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.subsystemCode, 21);

    // A write without markChanged and with the same routing is not seen: writers must mark.
    store.updateChannel(2, [](DisplayChannelSettings& c) { c.TVG = 30; });
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2));
    // The reader still holds 17 although the shared record now says 30; it would see 30 only after
    // some later change is noticed.
    EXPECT_EQ(copy.TVG, 17);
}

TEST(DisplaySettingsTest, MarkChangedTakesTheGeneralCountInForce) {
    test::ProgramBasics basics;
    std::atomic<int32_t>& generalCount = basics.general.changeCount;
    // Set before the store exists, so 9 is the general count in force when the store is built.
    generalCount = 9;
    DisplaySettings store(basics.app, basics.general);
    DisplayChannelSettings copy;
    store.copyChannelIfChanged(copy, 1);
    {
        // The general count goes from 9 to 10 inside the callback. The epoch of 10 found below
        // shows that the mark is made after the callback has run, not before it.
        store.changeChannel(1, [&](DisplayChannelSettings& locked) {
            locked.Gain = 3;
            ++generalCount;
        });
    }
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 1));
    EXPECT_EQ(copy.generalEpoch, 10);
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 1)) << "the general change was taken with the mark";
}

// A program's basics whose settings profile is a file of the test's own folder.
class DisplaySettingsStartTest : public test::TempDirTest {
protected:
    test::ProgramBasics basics{tmp.file("settings.ini")};
};

TEST_F(DisplaySettingsStartTest, WaterSoundSpeedChangeMakesEveryChannelCopyOnce) {
    GeneralSettings& general = basics.general;
    DisplaySettings store(basics.app, general);
    // One copy per channel, as a reader would keep: the epoch lives in the copy, so taking the
    // news for one channel must not use it up for the others.
    std::array<DisplayChannelSettings, DisplaySettings::kChannelCount> copies;
    for (int channel = 0; channel < DisplaySettings::kChannelCount; ++channel) {
        store.copyChannelIfChanged(copies[channel], channel);
        EXPECT_FALSE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
    }

    general.setWaterSoundSpeed(1490.0f);
    // Setting the sound speed is followed by an explicit mark, which moves the general count that
    // the channel copies are compared with.
    general.markChanged();

    for (int channel = 0; channel < DisplaySettings::kChannelCount; ++channel) {
        EXPECT_TRUE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
        EXPECT_FALSE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
        // The copy carries the new general count, and this is what makes the second call above
        // return false.
        EXPECT_EQ(copies[channel].generalEpoch, general.changeCount.load());
    }
}

TEST_F(DisplaySettingsStartTest, ChannelsFollowTheGeneralSettingsTheyWereGiven) {
    // A second, independent set of basics with its own file shows that the store uses the general
    // settings passed to it and no shared global ones.
    test::ProgramBasics other{tmp.file("other.ini")};
    DisplaySettings store(basics.app, basics.general);
    DisplayChannelSettings copy;
    store.copyChannelIfChanged(copy, 4);
    EXPECT_EQ(copy.generalEpoch, basics.general.changeCount.load());
    other.general.markChanged();
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 4)) << "another program's general settings changed";
    basics.general.markChanged();
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 4));
    EXPECT_EQ(copy.generalEpoch, basics.general.changeCount.load());
}

TEST_F(DisplaySettingsStartTest, StartLoadsOnce) {
    tmp.write("settings.ini", "[DisplayProcessing2]\nGain=12\n");
    DisplaySettings store(basics.app, basics.general);
    store.start();
    EXPECT_EQ(store.flags(), DisplaySettings::kStarted | DisplaySettings::kSettingsLoaded);
    EXPECT_EQ(store.getChannel(2).Gain, 12);
    // Makes memory (20) differ from the file (12), so a second load would be visible as a return
    // to 12.
    store.updateChannel(2, [](DisplayChannelSettings& c) { c.Gain = 20; });
    store.start();
    EXPECT_EQ(store.getChannel(2).Gain, 20) << "a second start loads nothing";
}

}  // namespace
}  // namespace qv
