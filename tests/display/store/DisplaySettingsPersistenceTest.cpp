/*
 * Checks how display settings travel between an ini profile and memory. The first tests drive one
 * channel record or the bathymetry record directly: they write a section, load it and compare
 * fields, or save and read the raw text back. The last two go through the DisplaySettings store,
 * which handles all channels together and must load before it may save. Loading and saving are
 * deliberately not mirror images: some keys are written but ignored on load, and the second side's
 * values then come from the first side's keys. Change counts are checked throughout, because
 * readers use them to notice new values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// Members are built in the order written, after the base class that provides tmp: path needs tmp,
// basics needs path, and profile refers into basics. Reordering them would use objects that do not
// exist yet.
class DisplaySettingsPersistenceTest : public test::TempDirTest {
protected:
    std::string stored(const char* section, const char* key) {
        // The marker makes a key that was not written distinguishable from one stored with an
        // empty value.
        return settings::IniStore::global().read(path, section, key).value_or("<absent>");
    }
    const std::string path = tmp.file("settings.ini");
    // The program whose application profile is that file.
    test::ProgramBasics basics{path};
    const settings::Profile& profile = basics.app.profile();
};

// One row of the load table: the ini lines to load, and the single field to check afterwards.
struct LoadCase {
    const char* name;
    int channel;
    int systemType;
    const char* lines;  // section body of "DisplayProcessing<channel>"
    // Returning double lets integer, float and double fields share one table. The fractional
    // values used, such as 0.25 and -12.5, are exact in float, so widening them does not disturb
    // the comparison.
    std::function<double(const DisplayChannelSettings&)> field;
    double expected;
};

TEST_F(DisplaySettingsPersistenceTest, LoadAppliesDefaultsClampsAndSpecialKeys) {
    using S = DisplayChannelSettings;
    // The threshold's unit depends on the channel. Channels 0 and 1 use decibels, limited to
    // -18..-8 with -10 as default, so -25 loads as -18 and -2 as -8. Channels 3 to 5 use percent,
    // limited to 0..100 with 0 as default, so 150 loads as 100. Second-side rows give both keys
    // different values, for instance TVG=3 and TVG2=5, and expect 3: this proves that the second
    // key is ignored and not just missing. Heave inputs as large as 1e20 must end at a limit, not
    // at an overflowed integer.
    const LoadCase cases[] = {
        {"threshold default in dB", 0, 1, "", [](const S& s) { return s.TrackThreshold; }, -10},
        {"threshold default in percent", 3, 1, "", [](const S& s) { return s.TrackThreshold; }, 0},
        {"threshold below dB range", 0, 1, "TrackThreshold=-25", [](const S& s) { return s.TrackThreshold; }, -18},
        {"threshold above dB range", 1, 1, "TrackThreshold=-2", [](const S& s) { return s.TrackThreshold; }, -8},
        {"threshold in dB range", 1, 1, "TrackThreshold=-12.5", [](const S& s) { return s.TrackThreshold; }, -12.5},
        {"threshold above percent range", 4, 1, "TrackThreshold=150", [](const S& s) { return s.TrackThreshold; }, 100},
        {"threshold below percent range", 5, 1, "TrackThreshold=-3", [](const S& s) { return s.TrackThreshold; }, 0},
        {"holdoff read", 2, 1, "Holdoff=3.5", [](const S& s) { return s.Holdoff; }, 3.5},
        {"holdoff fixed for type 62", 2, 62, "Holdoff=3.5", [](const S& s) { return s.Holdoff; }, 1.0},
        {"TVG2 key never read", 2, 1, "TVG=3\nTVG2=5", [](const S& s) { return s.TVG2; }, 3},
        {"TVG side 0", 2, 1, "TVG=3\nTVG2=5", [](const S& s) { return s.TVG; }, 3},
        {"TVGLimit default both sides", 2, 1, "", [](const S& s) { return s.TVGLimit2; }, 60},
        {"TVGLimit2 key never read", 2, 1, "TVGLimit=40\nTVGLimit2=50", [](const S& s) { return s.TVGLimit2; }, 40},
        {"Gain2 key never read", 2, 1, "Gain=7\nGain2=9", [](const S& s) { return s.Gain2; }, 7},
        {"gain offset cleared", 2, 1, "Gain=7", [](const S& s) { return s.gainOffset2; }, 0},
        {"RefGain0 both sides", 2, 1, "RefGain0=4.5", [](const S& s) { return s.RefGain1; }, 4.5},
        {"Compression2 key never read", 2, 1, "Compression=10\nCompression2=20",
         [](const S& s) { return s.Compression2; }, 10},
        {"Compression below the range", 2, 1, "Compression=-5", [](const S& s) { return s.Compression; }, 0},
        {"Compression above the range", 0, 1, "Compression=35", [](const S& s) { return s.Compression; }, 30},
        {"Compression2 takes the clamped value", 2, 1, "Compression=-40",
         [](const S& s) { return s.Compression2; }, 0},
        {"Compression at the top of the range", 2, 1, "Compression=30",
         [](const S& s) { return s.Compression; }, 30},
        {"AutoTvgOn any non-zero is 1", 2, 1, "AutoTvgOn=5", [](const S& s) { return s.AutoTvgOn; }, 1},
        {"AutoNormalizeOn any non-zero is 1", 2, 1, "AutoNormalizeOn=-4",
         [](const S& s) { return s.AutoNormalizeOn; }, 1},
        {"AutoNormalizeOn asks for one normalisation", 2, 1, "AutoNormalizeOn=1",
         [](const S& s) { return s.normalizeRequest; }, 1},
        {"no normalisation asked when off", 2, 1, "AutoNormalizeOn=0",
         [](const S& s) { return s.normalizeRequest; }, 0},
        {"TrackEnable key never read", 2, 1, "TrackEnable=0", [](const S& s) { return s.TrackEnable; }, 1},
        {"zoom default", 2, 1, "", [](const S& s) { return s.Zoom; }, 1.0},
        {"zoom read", 2, 1, "Zoom=2.5", [](const S& s) { return s.Zoom; }, 2.5},
        {"HeaveTimeConst integer part", 0, 1, "HeaveTimeConst=12.9", [](const S& s) { return s.HeaveTimeConst; }, 12},
        // The swell filter's weight of the last return is a percentage, 0..99: beyond it the
        // nearest end.
        {"HeaveTimeConst at the top of its range", 0, 1, "HeaveTimeConst=99.5",
         [](const S& s) { return s.HeaveTimeConst; }, 99},
        {"HeaveTimeConst above its range", 0, 1, "HeaveTimeConst=100", [](const S& s) { return s.HeaveTimeConst; }, 99},
        {"HeaveTimeConst beyond 32 bits", 0, 1, "HeaveTimeConst=1e20", [](const S& s) { return s.HeaveTimeConst; }, 99},
        {"HeaveTimeConst below its range", 0, 1, "HeaveTimeConst=-1e20",
         [](const S& s) { return s.HeaveTimeConst; }, 0},
        {"DirectPathTraces written as float reads", 2, 1, "DirectPathTraces=8.000000",
         [](const S& s) { return s.DirectPathTraces; }, 8},
        {"DirectPathTraces2 key never read", 2, 1, "DirectPathTraces=8\nDirectPathTraces2=3",
         [](const S& s) { return s.DirectPathTraces2; }, 8},
        {"DirectPathFreeze2 key never read", 2, 1, "DirectPathFreeze=1\nDirectPathFreeze2=0",
         [](const S& s) { return s.DirectPathFreeze2; }, 1},
        {"DirectPathEnable2 key never read", 2, 1, "DirectPathEnable=1\nDirectPathEnable2=0",
         [](const S& s) { return s.DirectPathEnable2; }, 1},
        {"DirectPath02 read", 2, 1, "DirectPath02=6.5", [](const S& s) { return s.DirectPath02; }, 6.5},
        {"tvg from bottom on sub-bottom", 1, 1, "", [](const S& s) { return s.tvgFromFirstSample; }, 0},
        {"tvg from first sample on side-scan", 2, 1, "", [](const S& s) { return s.tvgFromFirstSample; }, 1},
        {"layer settings", 0, 1, "LayerEnable=1\nLayerThreshold=0.25", [](const S& s) { return s.LayerThreshold; }, 0.25},
        {"reflection calibration", 0, 1, "rcCalValue=-3.5", [](const S& s) { return s.rcCalValue; }, -3.5},
        {"not a number gives the default", 2, 1, "TVGLimit=abc", [](const S& s) { return s.TVGLimit; }, 60},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Section names end in the channel number, so the row's channel selects both the section
        // written here and the one loaded below.
        tmp.write("settings.ini", "[DisplayProcessing" + std::to_string(c.channel) + "]\n" + c.lines + "\n");
        DisplayChannelSettings settings;
        // Taken before the load, so the check below demands exactly one step per load however many
        // keys the section holds.
        const int32_t count = settings.changeCount;
        // The system type matters to the result: with type 62 the holdoff stays 1.0 even though
        // the file says 3.5.
        settings.loadSettings(profile, c.channel, SystemType{c.systemType});
        EXPECT_DOUBLE_EQ(c.field(settings), c.expected);
        EXPECT_EQ(settings.changeCount, count + 1);
    }
}

TEST_F(DisplaySettingsPersistenceTest, SaveWritesEveryKeyAndLoadsBack) {
    DisplayChannelSettings out;
    out.Holdoff = 2.5f;
    out.TVG = 3;
    // Differs from TVG on purpose: saving must write 5 under its own key, while loading must then
    // ignore that key and give 3.
    out.TVG2 = 5;
    out.TVGLimit2 = 44;
    out.AutoNormalizeOn = 1;
    out.Gain2 = -6;
    // Channel 4 measures the threshold in percent, so 55 is inside its range and survives the
    // round trip unclamped.
    out.TrackThreshold = 55;
    out.TrackEnable = 0;
    out.Zoom = 1.5;
    out.HeaveTimeConst = 25;
    out.DirectPathTraces = 8;
    out.DirectPathTraces2 = 3;
    out.rcCalValue = 1.25f;
    const int32_t count = out.changeCount;
    out.saveSettings(profile, 4);
    // Saving counts as a change as well, so readers holding a copy will take a fresh one.
    EXPECT_EQ(out.changeCount, count + 1);

    const char* section = "DisplayProcessing4";
    EXPECT_EQ(stored(section, "Holdoff"), "2.500000");
    EXPECT_EQ(stored(section, "TVG"), "3");
    EXPECT_EQ(stored(section, "TVG2"), "5");
    EXPECT_EQ(stored(section, "TVGLimit2"), "44");
    EXPECT_EQ(stored(section, "Gain2"), "-6");
    EXPECT_EQ(stored(section, "TrackEnable"), "0");
    EXPECT_EQ(stored(section, "Zoom"), "1.500000");
    // Some whole-number fields are stored as float text with six decimals: 25 becomes 25.000000.
    // The loader has to accept that form, which the check of the reloaded value confirms.
    EXPECT_EQ(stored(section, "HeaveTimeConst"), "25.000000");
    EXPECT_EQ(stored(section, "DirectPathTraces"), "8.000000");
    EXPECT_EQ(stored(section, "DirectPathTraces2"), "3.000000");
    // The remaining keys only need to be present; their values are not compared here.
    for (const char* key : {"RefTVG", "TVGLimit", "AutoTvgOn", "AutoNormalizeOn", "Gain", "RefGain0", "Compression",
                            "Compression2", "TVGStart", "TrackRange", "TrackThreshold", "LayerStart", "LayerRange",
                            "LayerThreshold", "LayerEnable", "LayerHoldOff", "HeaveSource", "ZoomAverage",
                            "DirectPath0", "DirectPathn", "DirectPathFreeze", "DirectPathEnable", "DirectPath02",
                            "DirectPathn2", "DirectPathFreeze2", "DirectPathEnable2", "rcTimeConst", "rcCalValue"}) {
        EXPECT_NE(stored(section, key), "<absent>") << key;
    }

    // A fresh record, so matching values can only have come from the file or from defaults, not
    // from out.
    DisplayChannelSettings in;
    in.loadSettings(profile, 4, SystemType{1});
    EXPECT_FLOAT_EQ(in.Holdoff, 2.5f);
    EXPECT_EQ(in.TVG2, 3) << "side 1 follows side 0's key";
    EXPECT_EQ(in.AutoNormalizeOn, 1);
    EXPECT_FLOAT_EQ(in.TrackThreshold, 55);
    EXPECT_DOUBLE_EQ(in.Zoom, 1.5);
    EXPECT_EQ(in.HeaveTimeConst, 25);
    EXPECT_EQ(in.DirectPathTraces, 8);
    EXPECT_FLOAT_EQ(in.rcCalValue, 1.25f);
}

// Covers the defaults, plain values and out-of-range values of the bathymetry section.
TEST_F(DisplaySettingsPersistenceTest, BathyDisplayKeys) {
    struct Case {
        const char* lines;
        uint8_t blanking, unfiltered, filterFlags;
    };
    // An empty section gives 1, 1 and 0. The two switches turn any non-zero number into 1, as 7
    // and -1 show. The flags accept hexadecimal, and 0x1FF (511) ends as 0xFF (255), the largest
    // value the byte can hold.
    const Case cases[] = {
        {"", 1, 1, 0},
        {"DisplayBlankingIndicator=0\nDisplayUnfilteredPoints=0\nDisplayFilterFlags=3", 0, 0, 3},
        {"DisplayBlankingIndicator=7\nDisplayUnfilteredPoints=-1\nDisplayFilterFlags=0x1FF", 1, 1, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        tmp.write("settings.ini", std::string("[BathyDisplayProcessing]\n") + c.lines + "\n");
        BathyDisplaySettings bathy;
        bathy.loadSettings(profile);
        EXPECT_EQ(bathy.DisplayBlankingIndicator, c.blanking);
        EXPECT_EQ(bathy.DisplayUnfilteredPoints, c.unfiltered);
        EXPECT_EQ(bathy.DisplayFilterFlags, c.filterFlags);
        // The count of a new bathymetry record reaches 1 after one load, whereas a channel record
        // starts at -1 and reaches 0.
        EXPECT_EQ(bathy.changeCount, 1);
        bathy.saveSettings(profile);
        EXPECT_EQ(bathy.changeCount, 2);
        // The flags are written back in decimal, so 0xFF is stored as 255. std::to_string promotes
        // the byte to int and therefore gives digits, not a character.
        EXPECT_EQ(stored("BathyDisplayProcessing", "DisplayFilterFlags"), std::to_string(c.filterFlags));
    }
}

TEST_F(DisplaySettingsPersistenceTest, StoreLoadsAllChannelsAndSecondSideScanFollowsTheFirst) {
    // The thresholds lie outside their ranges so that the store is seen to apply each channel's
    // own limits: decibels for channel 0, percent for channel 4.
    tmp.write("settings.ini",
              "[DisplayProcessing0]\nTrackThreshold=-25\n"
              "[DisplayProcessing4]\nTrackThreshold=150\n"
              "[DisplayProcessing5]\nGain=11\n"
              "[BathyDisplayProcessing]\nDisplayFilterFlags=2\n");
    DisplaySettings store(basics.app, basics.general);
    // updateChannel does not raise the change count, which is why channel 3 can still be expected
    // at 0 after the load.
    store.updateChannel(3, [](DisplayChannelSettings& ch3) {
        ch3.TrackEnable = 0;
        ch3.subsystemCode = 21;  // routing is not a setting: a load keeps it
    });
    store.loadSettings(SystemType{1});
    EXPECT_TRUE(store.flags() & DisplaySettings::kSettingsLoaded);
    EXPECT_FLOAT_EQ(store.getChannel(0).TrackThreshold, -18);
    EXPECT_FLOAT_EQ(store.getChannel(4).TrackThreshold, 100);
    EXPECT_EQ(store.getChannel(5).Gain, 11);
    // Channel 3 was set to 0 before the load, so equality shows that the load replaced that value
    // with one matching channel 2.
    EXPECT_EQ(store.getChannel(3).TrackEnable, store.getChannel(2).TrackEnable);
    EXPECT_EQ(store.getChannel(3).subsystemCode, 21);
    EXPECT_EQ(store.getBathyDisplay().DisplayFilterFlags, 2);
    for (int channel = 0; channel < DisplaySettings::kChannelCount; ++channel) {
        EXPECT_EQ(store.getChannel(channel).changeCount, 0) << "-1 plus one load";
    }
}

TEST_F(DisplaySettingsPersistenceTest, StoreSavesNothingBeforeItLoadedThenEverything) {
    DisplaySettings store(basics.app, basics.general);
    // Gives the store a value worth saving, so the absent keys below show that the save was
    // withheld and not that there was nothing to write.
    store.updateChannel(1, [](DisplayChannelSettings& c) { c.Gain = 9; });
    store.saveSettings();
    // If an unloaded store could save, its initial values would replace whatever the profile held.
    EXPECT_EQ(stored("DisplayProcessing1", "Gain"), "<absent>");
    EXPECT_EQ(stored("BathyDisplayProcessing", "DisplayFilterFlags"), "<absent>");

    // Loading replaces the gain set above, as the file has no such key; that is why the gain is
    // set again below.
    store.loadSettings(SystemType{1});
    {
        store.changeChannel(1, [&](DisplayChannelSettings& ch1) {
            ch1.Gain = 9;
        });
    }
    // Read after the change, which raised the count itself, so that only the save's own step is
    // measured.
    const int32_t count = store.getChannel(1).changeCount;
    store.saveSettings();
    EXPECT_EQ(stored("DisplayProcessing1", "Gain"), "9");
    for (int channel = 0; channel < DisplaySettings::kChannelCount; ++channel) {
        // The joined section name is a temporary that lives until the end of this statement, so
        // its c_str() stays valid during the call.
        EXPECT_NE(stored(("DisplayProcessing" + std::to_string(channel)).c_str(), "rcCalValue"), "<absent>");
    }
    EXPECT_EQ(stored("BathyDisplayProcessing", "DisplayBlankingIndicator"), "1");
    EXPECT_EQ(store.getChannel(1).changeCount, count + 1) << "saving raises the count";
}

}  // namespace
}  // namespace qv
