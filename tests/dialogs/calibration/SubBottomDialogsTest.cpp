// The sub-bottom multi-ping and reflection coefficient dialogs without their windows: the mode
// list by alternate pulse, what a mode choice does to the sub-bottom slot, the clamped
// distances stored through the multi-ping settings, the reflection display's offset and
// smoothing on both sub-bottom channels, the calibration values in tenths of a dB, and what
// "Apply Calibration to Current Pulse" asks of the sonar.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/calibration/SB_RC_Config.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/multiping/MultipingFixture.h"
#include "tests/pages/PageFakes.h"

namespace qv {
namespace {

class SubBottomDialogsTest : public test::TempDirTest {
protected:
    SB_RC_Config openReflection(bool twoPulses) {
        return SB_RC_Config(ReflectionDialogServices{sonar, store, [this](int32_t value, int channel) {
                                                         applied.emplace_back(value, channel);
                                                     }},
                            twoPulses);
    }
    int32_t channelCount(int channel) { return store.getChannel(channel).changeCount; }

    test::ProgramBasics basics{tmp.file("settings.ini"), 5};
    MessageProcessor bus{"displayBus"};
    test::RecordingSonar pingSonar;
    MultipingSettings multiping{basics.app, bus, pingSonar, basics.general};
    test::MemorySonar sonar;
    DisplaySettings store{basics.app, basics.general};
    std::vector<std::pair<int32_t, int>> applied;
};

TEST_F(SubBottomDialogsTest, ModeListOffersMultiplePingsOnlyWithoutAnAlternatePulse) {
    multiping.set(MultipingRecord{.Algorithm = 1});
    SB_MP_Config dialog(multiping, sonar);
    dialog.refresh();
    const ui::FormControl* list = dialog.find(sbmpctl::kModeList);
    ASSERT_EQ(list->items, (std::vector<std::string>{SB_MP_Config::kDisabledItem, SB_MP_Config::kActiveItem}));
    EXPECT_EQ(list->value, 1);

    // An alternate pulse configured: only the single-ping item, and a stored Algorithm 1 shows it.
    setFixedText(sonar.slot(0).AlternatePulse, "Chirp 1-4 kHz");
    dialog.refresh();
    EXPECT_EQ(list->items, (std::vector<std::string>{SB_MP_Config::kDisabledItem}));
    EXPECT_EQ(list->value, 0);
    EXPECT_EQ(multiping.get().Algorithm, 1) << "showing the item changes nothing stored";

    // An Algorithm outside 0..1 leaves the list without a selection.
    setFixedText(sonar.slot(0).AlternatePulse, "");
    multiping.set(MultipingRecord{.Algorithm = 7});
    dialog.refresh();
    EXPECT_EQ(list->value, -1);
}

TEST_F(SubBottomDialogsTest, ModeChoiceSetsThePulseModeOfTheSubBottomSlot) {
    SubsystemConfig& slot = sonar.slot(0);
    slot.ADCDelay = 12.5f;
    slot.ADCDepth = 40;
    SB_MP_Config dialog(multiping, sonar);
    dialog.refresh();
    const int32_t count = multiping.changeCount();

    dialog.selectItem(sbmpctl::kModeList, 1);  // multiple pings
    EXPECT_EQ(multiping.get().Algorithm, 1);
    EXPECT_EQ(multiping.changeCount(), count + 1);
    EXPECT_EQ(slot.PulseMode, 1);
    EXPECT_EQ(slot.ADCDelay, 12.5f) << "multiple pings keep the recorded window";
    EXPECT_EQ(slot.ADCDepth, 40.0f);
    ASSERT_EQ(sonar.asks.size(), 1u);
    EXPECT_EQ(sonar.asks.back(), std::vector<int>{0});

    dialog.selectItem(sbmpctl::kModeList, 0);  // single ping
    EXPECT_EQ(multiping.get().Algorithm, 0);
    EXPECT_EQ(multiping.changeCount(), count + 2);
    EXPECT_EQ(slot.PulseMode, 0);
    EXPECT_EQ(slot.ADCDelay, 0.0f);
    EXPECT_EQ(slot.ADCDepth, 0.0f);

    // The mode in force chosen again, or an item beyond the list: nothing.
    dialog.selectItem(sbmpctl::kModeList, 0);
    dialog.selectItem(sbmpctl::kModeList, 5);
    dialog.chooseMode(3);
    EXPECT_EQ(multiping.changeCount(), count + 2);
    EXPECT_EQ(sonar.asks.size(), 2u);
}

TEST_F(SubBottomDialogsTest, DistancesAreClampedStoredOnceAndShown) {
    SB_MP_Config dialog(multiping, sonar);
    dialog.refresh();
    struct Case {
        int box;
        double typed;
        float MultipingRecord::*field;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {sbmpctl::kHysteresisBox, 2, &MultipingRecord::Hysteresis, 5, "    5"},
        {sbmpctl::kWatercolumnBox, 15000, &MultipingRecord::WatercolumnPerPing, 10000, "10000"},
        {sbmpctl::kSubBottomBox, 300, &MultipingRecord::SBPerPing, 250, "  250"},
        {sbmpctl::kSubBottomBox, 42.4, &MultipingRecord::SBPerPing, 42.4f, "   42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int32_t count = multiping.changeCount();
        // The form clamps to the box's range before the handler sees the value.
        const ui::FormControl* box = dialog.find(c.box);
        EXPECT_EQ(dialog.commitBox(c.box, std::clamp(c.typed, box->min, box->max)), c.shown);
        EXPECT_EQ(multiping.get().*c.field, c.stored);
        EXPECT_EQ(multiping.changeCount(), count + 1);
        // The same value again is not stored again; no number shows the value in force.
        dialog.commitBox(c.box, c.stored);
        EXPECT_EQ(dialog.commitBox(c.box, std::nullopt), c.shown);
        EXPECT_EQ(multiping.changeCount(), count + 1);
    }
    // A distance changed elsewhere is shown at the next refresh.
    MultipingRecord record = multiping.get();
    record.Hysteresis = 60;
    multiping.set(record);
    dialog.refresh();
    EXPECT_EQ(dialog.find(sbmpctl::kHysteresisBox)->text, "   60");
    // The last entry typed held no number: the tool tip says so before the box's own text.
    EXPECT_EQ(dialog.toolTip(sbmpctl::kHysteresisBox),
              std::string(ui::FormModel::kNotANumber) + "\nmissing toolTip: 1721");
    EXPECT_EQ(dialog.toolTip(sbmpctl::kModeList), "Operational Mode");
}

TEST_F(SubBottomDialogsTest, CalibrationValuesAreTenthsOfADbShownInWholeDb) {
    SB_RC_Config dialog = openReflection(false);
    dialog.refresh();
    struct Case {
        double typed;
        int32_t stored;
        const char* shown;
    };
    for (const Case& c : {Case{15, 150, "   15"}, Case{300, 2000, "  200"}, Case{-250, -2000, " -200"}}) {
        SCOPED_TRACE(c.typed);
        // The box reads whole numbers and clamps them to its range.
        const ui::FormControl* box = dialog.find(sbrcctl::kCalibrationBox);
        EXPECT_EQ(dialog.commitBox(sbrcctl::kCalibrationBox, std::clamp(c.typed, box->min, box->max)), c.shown);
        EXPECT_EQ(sonar.slot(0).CalibrationValue[0], c.stored);
        EXPECT_EQ(sonar.asks.back(), std::vector<int>{0});
    }
    const size_t asks = sonar.asks.size();
    EXPECT_EQ(dialog.commitBox(sbrcctl::kCalibrationBox, std::nullopt), " -200");
    EXPECT_EQ(sonar.asks.size(), asks);

    // What the sonar reports (its 262 reply lands in the record) shows from the next refresh.
    sonar.slot(0).CalibrationValue[0] = 87;
    dialog.refresh();
    EXPECT_EQ(dialog.find(sbrcctl::kCalibrationBox)->text, "    8");
    dialog.applyCalibration();
    EXPECT_EQ(applied, (std::vector<std::pair<int32_t, int>>{{87, 0}}));
}

TEST_F(SubBottomDialogsTest, TwoPulseSonarsShowAndApplyTheAlternateValue) {
    for (bool twoPulses : {false, true}) {
        SCOPED_TRACE(twoPulses);
        applied.clear();
        sonar.slot(0).CalibrationValue[0] = 120;
        sonar.slot(0).CalibrationValue[1] = -35;
        SB_RC_Config dialog = openReflection(twoPulses);
        dialog.refresh();
        namespace c = sbrcctl;
        EXPECT_EQ(dialog.find(c::kCalibrationLabel)->text,
                  twoPulses ? "Calibration Value in dB (Primary):" : "Calibration Value in dB:");
        EXPECT_EQ(dialog.find(c::kAlternateCalibrationBox)->visible, twoPulses);
        EXPECT_EQ(dialog.find(c::kAlternateCalibrationLabel)->visible, twoPulses);
        EXPECT_EQ(*dialog.toolTip(c::kCalibrationBox),
                  twoPulses ? "Current Calibration Value for Primary Pulse in dB [-200 - 200]"
                            : "Current Calibration Value in dB [-200 - 200]");
        for (int id : {c::kCalibrationLabel, c::kCalibrationBox, c::kApply, c::kAlternateCalibrationBox})
            EXPECT_FALSE(dialog.find(id)->enabled) << id;

        dialog.enterState(c::kAdvanced, 1);
        dialog.click(c::kAdvanced);
        EXPECT_TRUE(dialog.find(c::kCalibrationBox)->enabled);
        EXPECT_TRUE(dialog.find(c::kApply)->enabled);
        EXPECT_EQ(dialog.find(c::kAlternateCalibrationBox)->enabled, twoPulses);

        dialog.click(c::kApply);
        if (twoPulses) {
            EXPECT_EQ(dialog.find(c::kAlternateCalibrationBox)->text, "   -3");
            EXPECT_EQ(applied, (std::vector<std::pair<int32_t, int>>{{120, 0}, {-35, 1}}));
            dialog.commitBox(c::kAlternateCalibrationBox, 9);
            EXPECT_EQ(sonar.slot(0).CalibrationValue[1], 90);
        } else {
            EXPECT_EQ(applied, (std::vector<std::pair<int32_t, int>>{{120, 0}}));
            dialog.commitCalibration(1, 9);
            EXPECT_EQ(sonar.slot(0).CalibrationValue[1], -35) << "no alternate pulse to calibrate";
        }

        dialog.enterState(c::kAdvanced, 0);
        dialog.click(c::kAdvanced);
        EXPECT_FALSE(dialog.find(c::kCalibrationBox)->enabled);
        EXPECT_FALSE(dialog.find(c::kAlternateCalibrationBox)->enabled);
    }
}

TEST_F(SubBottomDialogsTest, OffsetAndSmoothingReachBothSubBottomChannelsOnce) {
    SB_RC_Config dialog = openReflection(false);
    dialog.refresh();
    struct Case {
        int box;
        double typed;
        float DisplayChannelSettings::*field;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {sbrcctl::kOffsetBox, 12.4, &DisplayChannelSettings::rcCalValue, 12.4f, "   12"},
        {sbrcctl::kOffsetBox, -55, &DisplayChannelSettings::rcCalValue, -40, "  -40"},
        {sbrcctl::kSmoothingBox, 150, &DisplayChannelSettings::rcTimeConst, 99, "   99"},
        {sbrcctl::kSmoothingBox, 0, &DisplayChannelSettings::rcTimeConst, 0, "    0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int32_t before[] = {channelCount(0), channelCount(1), channelCount(2)};
        const ui::FormControl* box = dialog.find(c.box);
        EXPECT_EQ(dialog.commitBox(c.box, std::clamp(c.typed, box->min, box->max)), c.shown);
        for (int channel : {0, 1}) {
            EXPECT_EQ(store.getChannel(channel).*c.field, c.stored) << channel;
            EXPECT_EQ(channelCount(channel), before[channel] + 1) << channel;
        }
        EXPECT_EQ(channelCount(2), before[2]) << "the side-scan channels keep theirs";
        // The value in force again: no change to count.
        dialog.commitBox(c.box, c.stored);
        EXPECT_EQ(channelCount(0), before[0] + 1);
    }
    // A value changed elsewhere is shown at the next refresh.
    {
        store.changeChannel(0, [&](DisplayChannelSettings& locked) {
            locked.rcTimeConst = 7;
        });
    }
    dialog.refresh();
    EXPECT_EQ(dialog.find(sbrcctl::kSmoothingBox)->text, "    7");
}

}  // namespace
}  // namespace qv
