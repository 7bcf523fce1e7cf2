// What the display configuration dialogs write, without their windows: sound speed (metres
// and feet), mark number, manual values, the display flags of the document, the automatic
// gain switches of the display channels, and the values a refresh watches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/display/ConfigDisplay.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// Works a ConfigDisplay directly through its methods. Its effects are read from the document's
// state, from parts.general and parts.store, from the log written by the fake views, and from
// resets, which collects the marks given to the restart callback.
class ConfigDisplayTest : public test::TempDirTest {
protected:
    // The general settings are loaded, as start-up leaves them.
    void SetUp() override { parts.general.start(); }
    // A dialog of the class on a document of one of its system types.
    ConfigDisplay& open(DisplayDialog kind, int systemType) {
        document = std::make_unique<CSubBottomData>(bank.table, parts.setup(systemType));
        dialog = std::make_unique<ConfigDisplay>(
            *displayDialogSpec(kind),
            DisplayDialogServices{parts.general, parts.store,
                                  [this](uint32_t mark) { resets.push_back(mark); }});
        dialog->setDocument(document.get());
        // Drops what the set-up logged, so a test sees only the entries its own calls cause.
        log.clear();
        // A second open() in the same test replaces both document and dialog, so a reference
        // returned earlier must not be used afterwards.
        return *dialog;
    }
    size_t settingsHints() const {
        // Only the end of an entry is compared; what stands before the colon does not matter.
        return static_cast<size_t>(
            std::ranges::count_if(log, [](const std::string& e) { return e.ends_with(":1002"); }));
    }
    // The hints one re-application of the display settings logs.
    size_t hintsOfOneApply() {
        // The count is measured instead of written down as a number, so the tests hold however
        // many views the bank has. The log is emptied before and after, and the count is taken in
        // between.
        log.clear();
        document->applyDisplaySettings();
        const size_t hints = settingsHints();
        log.clear();
        return hints;
    }

    // Members are destroyed in reverse order: the dialog goes before the document it points to,
    // and the document before the parts, bank and log it was built on.
    test::CallLog log;
    test::ViewBank bank{log};
    test::DocumentBasics parts{tmp.file("settings.ini")};
    std::unique_ptr<CSubBottomData> document;
    std::unique_ptr<ConfigDisplay> dialog;
    std::vector<uint32_t> resets;
};

TEST_F(ConfigDisplayTest, SoundSpeedBoxClampsStoresAndAppliesOnce) {
    ConfigDisplay& d = open(DisplayDialog::Tesmir, 27);
    const size_t perApply = hintsOfOneApply();
    // Without this, the comparisons with perApply could pass with no hint logged at all.
    ASSERT_GT(perApply, 0u);
    const float sediment = parts.general.getSedimentSoundSpeed();
    d.commitSoundSpeed(1399);
    EXPECT_EQ(document->state().waterSoundSpeed, 1400.0f);
    EXPECT_EQ(parts.general.WaterSoundSpeed.load(), 1400.0f);
    EXPECT_EQ(d.soundSpeedText, " 1400");
    // Equal to the hints of one application: applying twice would log twice as many.
    EXPECT_EQ(settingsHints(), perApply);
    EXPECT_EQ(parts.general.SedimentSoundSpeed.load(), sediment)
        << "typing leaves the sediment sound speed";

    // No number: the stored value is shown again and nothing is applied.
    log.clear();
    // Stands for text typed into the box; nullopt then tells the commit that no number could be
    // read from it.
    d.soundSpeedText = "abc";
    d.commitSoundSpeed(std::nullopt);
    EXPECT_EQ(d.soundSpeedText, " 1400");
    EXPECT_EQ(settingsHints(), 0u);
    // A value that is no number is refused.
    d.commitSoundSpeed(std::numeric_limits<double>::quiet_NaN());
    // NaN compares false with both limits, so clamping alone would let it through; it has to be
    // refused before anything is stored.
    EXPECT_EQ(parts.general.WaterSoundSpeed.load(), 1400.0f);
    EXPECT_EQ(settingsHints(), 0u);
}

// Unlike a typed value, a step writes the sediment sound speed along with the water sound speed.
TEST_F(ConfigDisplayTest, SoundSpeedSpinStepsWithinRangeAndSetsSediment) {
    ConfigDisplay& d = open(DisplayDialog::SS, 0);
    const size_t perApply = hintsOfOneApply();
    d.commitSoundSpeed(1700);
    log.clear();
    // The direction is inverted: -1 raises the value and 1 lowers it. At 1700 the value stays, but
    // the step still writes the sediment speed and applies the settings once.
    d.stepSoundSpeed(-1);  // the upper arrow at the top
    EXPECT_EQ(document->state().waterSoundSpeed, 1700.0f);
    EXPECT_EQ(parts.general.SedimentSoundSpeed.load(), 1700.0f);
    EXPECT_EQ(settingsHints(), perApply);
    // One step is 10 m/s, so 1700 becomes 1690.
    d.stepSoundSpeed(1);
    EXPECT_EQ(document->state().waterSoundSpeed, 1690.0f);
    EXPECT_EQ(parts.general.WaterSoundSpeed.load(), 1690.0f);
    EXPECT_EQ(parts.general.SedimentSoundSpeed.load(), 1690.0f);
    EXPECT_EQ(d.soundSpeedText, " 1690");
    d.commitSoundSpeed(1405);
    // 1405 less 10 would be 1395, which is held at the lower limit of 1400.
    d.stepSoundSpeed(1);
    EXPECT_EQ(document->state().waterSoundSpeed, 1400.0f);
}

// Feet per second, in whole feet within the sound speeds the settings hold (1400..1700 m/s are
// about 4593.2..5577.4 ft/s): what the document and the general settings take is what the next
// start reads back.
TEST_F(ConfigDisplayTest, IceProfilingSoundSpeedInFeet) {
    ConfigDisplay& d = open(DisplayDialog::VYR, 18);
    // The limits are rounded inwards: 4593 ft/s would be 1399.95 m/s and 5578 ft/s 1700.17 m/s,
    // both outside the metric range.
    EXPECT_EQ(d.find(displayctl::kSoundSpeedBox)->min, 4594);
    EXPECT_EQ(d.find(displayctl::kSoundSpeedBox)->max, 5577);
    parts.general.setWaterSoundSpeed(1500);
    // 4500 is raised to 4594 ft/s, and 4594 * 0.3048 = 1400.25 m/s is stored. The box keeps
    // showing feet while the document and the settings hold metres.
    d.commitSoundSpeed(4500);
    EXPECT_NEAR(document->state().waterSoundSpeed, 1400.25f, 0.01f);
    EXPECT_NEAR(parts.general.WaterSoundSpeed.load(), 1400.25f, 0.01f);
    EXPECT_EQ(d.soundSpeedText, " 4594");
    d.commitSoundSpeed(4650);
    EXPECT_NEAR(document->state().waterSoundSpeed, 1417.32f, 0.01f);
    EXPECT_NEAR(parts.general.WaterSoundSpeed.load(), 1417.32f, 0.01f);
    d.commitSoundSpeed(6000);
    EXPECT_EQ(d.soundSpeedText, " 5577");
    // The upper arrow at the top: 5577 ft/s is 1699.87 m/s, and a further step must not carry the
    // stored value past 1700.
    d.stepSoundSpeed(-1);
    EXPECT_EQ(d.soundSpeedText, " 5577");
    EXPECT_LE(document->state().waterSoundSpeed, 1700.0f);
}

TEST_F(ConfigDisplayTest, MarkNumberOutsideItsRangeIsZeroAndRestartsEventNumbers) {
    ConfigDisplay& d = open(DisplayDialog::Tesmir, 27);
    struct Case {
        int64_t typed;
        int32_t stored;
    };
    // The highest mark is 1048499. One more gives 0, not the nearest limit as with the other
    // boxes, and so does a negative number.
    for (const Case c :
         {Case{1048500, 0}, Case{10, 10}, Case{9, 9}, Case{1048499, 1048499}, Case{-5, 0}}) {
        resets.clear();
        d.commitMark(c.typed);
        EXPECT_EQ(parts.general.MarkNumber.load(), c.stored) << c.typed;
        EXPECT_EQ(parts.general.lastMarkNumber.load(), c.stored) << c.typed;
        // The callback runs exactly once for each commit and gets the stored mark, not the typed
        // one: 1048500 reports 0.
        EXPECT_EQ(resets, std::vector<uint32_t>{static_cast<uint32_t>(c.stored)}) << c.typed;
    }
    resets.clear();
    d.commitMark(std::nullopt);
    // Without a number there is no commit, so the event numbers must not restart.
    EXPECT_TRUE(resets.empty());
    EXPECT_EQ(d.markText, "      0") << "the stored number, printed again";
}

TEST_F(ConfigDisplayTest, ManualValuesClampAndStep) {
    ConfigDisplay& d = open(DisplayDialog::Tesmir, 27);
    d.commitAltitude(12000);
    EXPECT_EQ(parts.general.ManualBottom.load(), 9000.0f);
    EXPECT_EQ(d.altitudeText, "9000.0");
    d.commitAltitude(std::numeric_limits<double>::infinity());
    EXPECT_EQ(parts.general.ManualBottom.load(), 9000.0f);
    // Steps count downwards here too: 1 takes 9000 to 8999. A stepped altitude prints two
    // decimals, a typed one prints one.
    d.stepAltitude(1);
    EXPECT_EQ(d.altitudeText, "8999.00");
    d.commitSpeed(25);
    EXPECT_EQ(parts.general.ManualSpeed.load(), 20.0f) << "the class's maximum";
    // The upper arrow at the class's maximum changes nothing.
    d.stepSpeed(-1);
    EXPECT_EQ(parts.general.ManualSpeed.load(), 20.0f);
    d.setAltitudeOverride(1);
    d.setSpeedOverride(1);
    EXPECT_EQ(parts.general.AltitudeOverride.load(), 1);
    EXPECT_EQ(parts.general.SpeedOverride.load(), 1);

    // Replaces the dialog behind d; only v may be used from here on.
    ConfigDisplay& v = open(DisplayDialog::VYR, 18);
    v.commitDepth(100);
    // The depth is typed and shown in feet but stored in metres: 100 * 0.3048 = 30.48.
    EXPECT_NEAR(parts.general.ManualDepth.load(), 30.48f, 0.001f);
    EXPECT_EQ(v.depthText, "  100");
    v.stepDepth(-1);
    EXPECT_EQ(v.depthText, "  101");
    // The depth override is stored inverted, 1 as source 0 and 0 as source 1, whereas the altitude
    // and speed overrides above are stored as given.
    v.setDepthOverride(1);
    EXPECT_EQ(parts.general.DepthSource.load(), 0);
    v.setDepthOverride(0);
    EXPECT_EQ(parts.general.DepthSource.load(), 1);
    // Above the 20 that limits the Tesmir dialog: the speed limit belongs to the dialog class.
    v.commitSpeed(45);
    EXPECT_EQ(parts.general.ManualSpeed.load(), 45.0f);
}

TEST_F(ConfigDisplayTest, StatusChoiceStoresThePressureSource) {
    ConfigDisplay& d = open(DisplayDialog::SS, 0);
    // The button index is not the stored code: buttons 0, 1 and 2 store 1, 2 and 0.
    for (auto [choice, source] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
        d.setStatusChoice(choice);
        EXPECT_EQ(parts.general.PressureSource.load(), source);
    }
    parts.general.PressureSource = 7;  // no button: the group is left as it was
    d.loadSettings();
    // Still the last choice of the loop, since 7 matches no button.
    EXPECT_EQ(d.statusChoice, 2);
}

TEST_F(ConfigDisplayTest, DisplayFlagsOfTheGroupsIndex) {
    ConfigDisplay& d = open(DisplayDialog::UlvainA, 41);
    // Group 1 ("Low Frequency") is display index 0, group 2 ("Motion Tolerant") index 2.
    document->state().channels[0].rowsPerLine = {3, 4};
    // Speed correction is already off, so switching it off again must leave the rows per line
    // alone.
    d.setSpeedCorrection(1, 0);
    EXPECT_EQ(document->state().channels[0].rowsPerLine, (std::array<int32_t, 2>{3, 4}));
    // Switching on is what sets both rows per line to 1.
    d.setSpeedCorrection(1, 1);
    EXPECT_EQ(document->state().channels[0].speedCorrect, 1);
    EXPECT_EQ(document->state().channels[0].rowsPerLine, (std::array<int32_t, 2>{1, 1}));
    // Other values are put back so that the next call can show that switching off clears the flag
    // without touching them.
    document->state().channels[0].rowsPerLine = {3, 4};
    d.setSpeedCorrection(1, 0);
    EXPECT_EQ(document->state().channels[0].rowsPerLine, (std::array<int32_t, 2>{3, 4}));
    EXPECT_EQ(document->state().channels[0].speedCorrect, 0);

    d.setSlantRange(2, 1);
    EXPECT_EQ(document->state().channels[2].slantRange, 1);
    EXPECT_TRUE(log.empty()) << "the flags are not applied";
    d.selectSubsample(2, 3);
    EXPECT_EQ(document->state().channels[2].pixelDisplay, 3);
    // The codes run from 0 to 3; 4 is ignored and the earlier choice stays.
    d.selectSubsample(2, 4);
    EXPECT_EQ(document->state().channels[2].pixelDisplay, 3);
    EXPECT_EQ(d.subsampleCode(2), 3);
}

TEST_F(ConfigDisplayTest, WithoutADocumentItsControlsDoNothing) {
    // The restart callback is left empty, and commitMark below has to work without it.
    ConfigDisplay d(*displayDialogSpec(DisplayDialog::Tesmir), {parts.general, parts.store, {}});
    const float before = parts.general.getWaterSoundSpeed();
    d.commitSoundSpeed(1450);
    d.stepSoundSpeed(-1);
    d.setSlantRange(0, 1);
    d.selectSubsample(0, 1);
    EXPECT_EQ(parts.general.WaterSoundSpeed.load(), before);
    // nullopt, because 0 would be a valid subsample code.
    EXPECT_EQ(d.subsampleCode(0), std::nullopt);
    // The general values still load and change.
    d.commitMark(12);
    EXPECT_EQ(parts.general.MarkNumber.load(), 12);
}

TEST_F(ConfigDisplayTest, AutomaticGainSwitchesRequestOnceWhenSwitchedOn) {
    ConfigDisplay& d = open(DisplayDialog::Tesmir, 27);
    // The counters are compared with this snapshot, so the test does not depend on where they
    // start.
    const DisplayChannelSettings before = parts.store.getChannel(2);  // "Sidescan" group 0
    d.setAutoNormalize(0, 1);
    DisplayChannelSettings after = parts.store.getChannel(2);
    EXPECT_EQ(after.AutoNormalizeOn, 1);
    // The request is a counter, not a flag: switching on adds one, and switching off further down
    // clears AutoNormalizeOn but leaves the counter as it is.
    EXPECT_EQ(after.normalizeRequest, before.normalizeRequest + 1);
    EXPECT_GT(after.changeCount, before.changeCount);
    d.setAutoNormalize(0, 0);
    EXPECT_EQ(parts.store.getChannel(2).AutoNormalizeOn, 0);
    EXPECT_EQ(parts.store.getChannel(2).normalizeRequest, before.normalizeRequest + 1);
    d.setAutoTvg(1, 1);  // "Motion Tolerant" is channel 5
    EXPECT_EQ(parts.store.getChannel(5).AutoTvgOn, 1);
    EXPECT_EQ(parts.store.getChannel(5).autoTvgRequest, 1);
    d.setAutoTvg(1, 0);
    // Still 1 after switching off, as with the normalize request.
    EXPECT_EQ(parts.store.getChannel(5).autoTvgRequest, 1);
}

// One group drives channels 0 and 1: a switch writes both and raises the request counter of each,
// but what is shown and watched comes from channel 0.
TEST_F(ConfigDisplayTest, SubBottomSwitchesActOnBothChannelsAndShowTheFirst) {
    ConfigDisplay& d = open(DisplayDialog::SB, 5);
    d.setAutoNormalize(0, 1);
    EXPECT_EQ(parts.store.getChannel(0).AutoNormalizeOn, 1);
    EXPECT_EQ(parts.store.getChannel(1).AutoNormalizeOn, 1);
    EXPECT_EQ(parts.store.getChannel(0).normalizeRequest, 1);
    EXPECT_EQ(parts.store.getChannel(1).normalizeRequest, 1);
    // The two channels now differ: channel 0 still has the switch on, so the group must go on
    // showing 1 after the reload.
    parts.store.updateChannel(1, [](DisplayChannelSettings& c) { c.AutoNormalizeOn = 0; });
    d.loadSettings();
    EXPECT_EQ(d.groups[0].autoNormalize, 1);
    EXPECT_FALSE(d.changed()) << "channel 1 is not shown";
    parts.store.updateChannel(0, [](DisplayChannelSettings& c) { c.AutoNormalizeOn = 0; });
    EXPECT_TRUE(d.changed());
}

struct WatchCase {
    DisplayDialog kind;
    int systemType;
    int channel;  // a shown channel
    // Whether changed() reports a gain switch that was altered outside the dialog.
    bool followsGains;
};

class WatchTest : public ConfigDisplayTest, public ::testing::WithParamInterface<WatchCase> {};

// A gain switch changed elsewhere is seen by every class but configDisplayVYR, which sees a
// change only of its own watched values; a byte neither 0 nor 1 is never a change.
TEST_P(WatchTest, AGainSwitchChangedElsewhere) {
    const WatchCase c = GetParam();
    ConfigDisplay& d = open(c.kind, c.systemType);
    EXPECT_FALSE(d.changed());
    // The lambda's parameter hides the test case c inside its body; c.channel, outside it, is
    // still the case's channel.
    parts.store.updateChannel(c.channel, [](DisplayChannelSettings& c) { c.AutoNormalizeOn = 1; });
    EXPECT_EQ(d.changed(), c.followsGains);
    // Loading takes the current values as the new point of comparison, so the same change is not
    // reported again.
    d.loadSettings();
    EXPECT_FALSE(d.changed());
    // The loaded value is 1, so 2 does differ; it goes unreported because it is neither 0 nor 1.
    parts.store.updateChannel(c.channel, [](DisplayChannelSettings& c) { c.AutoNormalizeOn = 2; });
    EXPECT_FALSE(d.changed());
    parts.general.MarkNumber = 77;
    // The mark number is watched by each class in the list except Nerrin, and so also by VYR,
    // which ignores the gain switches.
    EXPECT_EQ(d.changed(), c.kind != DisplayDialog::Nerrin) << "the mark number";
}

INSTANTIATE_TEST_SUITE_P(Classes, WatchTest,
                         ::testing::Values(WatchCase{DisplayDialog::Wendrik3, 57, 4, true},
                                           WatchCase{DisplayDialog::Gantor, 75, 0, true},
                                           WatchCase{DisplayDialog::Nemtor3, 66, 3, true},
                                           WatchCase{DisplayDialog::UlvainA, 41, 5, true},
                                           WatchCase{DisplayDialog::Ulvain, 50, 3, true},
                                           WatchCase{DisplayDialog::Tesmir, 27, 5, true},
                                           WatchCase{DisplayDialog::SS, 0, 2, true},
                                           WatchCase{DisplayDialog::ZVL, 1, 2, true},
                                           WatchCase{DisplayDialog::Nerrin, 62, 3, true},
                                           WatchCase{DisplayDialog::SB, 5, 0, true},
                                           WatchCase{DisplayDialog::VYR, 18, 2, false}));

// The dialog remembers the general sound speed it last saw and copies it into the document only
// when that value has moved.
TEST_F(ConfigDisplayTest, ThreeFrequencyDialogFollowsTheGeneralSoundSpeed) {
    parts.general.setWaterSoundSpeed(1450);
    ConfigDisplay& d = open(DisplayDialog::Wendrik3, 57);
    EXPECT_EQ(document->state().waterSoundSpeed, 1450.0f);
    // The document now differs from the general 1450. Reloading must not undo this, because the
    // general value is still the one seen at opening.
    document->state().waterSoundSpeed = 1500;
    d.loadSettings();
    EXPECT_EQ(document->state().waterSoundSpeed, 1500.0f) << "the general value did not move";
    parts.general.setWaterSoundSpeed(1480);
    // 1480 differs from the remembered 1450, so a refresh is due; the load then overwrites the
    // document's own 1500.
    EXPECT_TRUE(d.changed());
    d.loadSettings();
    EXPECT_EQ(document->state().waterSoundSpeed, 1480.0f);
    EXPECT_EQ(d.soundSpeedText, " 1480");
}

}  // namespace
}  // namespace qv
