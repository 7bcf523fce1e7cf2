// The toolbar value display without a window, by the printer row of each system type: the box
// texts it writes from the slots, display channels and manual values in force, what it leaves
// alone, and the window-side steps it asks for.
#include "mainframe/ToolbarValueDisplay.h"

#include <gtest/gtest.h>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/QuickControls.h"
#include "tests/mainframe/ToolbarFakes.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using M = BoxMember;

class ToolbarValueDisplayTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.setProfileName(tmp.file("Profile.ini"));
        general.loadSettings();
        // Slot ranges in metres, slot 0's rate in Hz.
        sonar.slot(0).PingRate = 2.5f;
        sonar.slot(1).PingRate = 100;
        sonar.slot(2).PingRate = 50;
        sonar.slot(3).PingRate = 25;
        setChannel(0, 3, 0.0f, 7);
        setChannel(1, 4, 0.0f, 8);
        setChannel(2, 5, 1.0f, 10);
        setChannel(3, 6, 0.0f, 12);
        general.ManualSpeed = 4.5f;
        general.ManualDepth = 30.48f;
    }
    void setChannel(int channel, int32_t gain, float referenceGain, int32_t tvg) {
        store.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.Gain = gain;
            c.RefGain0 = referenceGain;
            c.TVG = tvg;
        });
    }
    // One update of the type's printer row on fresh boxes.
    void update(int type) {
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        boxes = {};
        window = {};
        QuickControls quick({.app = app}, boxes);
        ToolbarValueDisplay display(
            {.app = app, .sonar = &sonar, .displaySettings = &store, .general = &general, .surveys = &surveys}, quick, boxes,
            window);
        display.update(frameTraits(SystemType{type}).printer);
        // A second update with nothing changed writes nothing.
        const int writes = boxes.writes;
        display.update(frameTraits(SystemType{type}).printer);
        EXPECT_EQ(boxes.writes, writes) << "type " << type;
    }

    COkarn2App app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    test::MemorySonar sonar;
    test::FakeSurveys surveys;
    test::RecordingToolbar boxes;
    test::RecordingWindow window;
};

// Every box each printer writes, with its text: ranges in the type's units (yards, the
// survey's units, slot 0 as a rate), gain as the total of user and reference gain, TVG (per
// 100 yd on type 18), the manual speed and depth of type 18.
TEST_F(ToolbarValueDisplayTest, BoxTextsBySystemType) {
    struct Case {
        int type;
        std::map<std::pair<M, int>, std::string> texts;
    };
    const Case cases[] = {
        {0, {{{M::Gain, 0}, "  6"}, {{M::Gain, 1}, "  6"}, {{M::Tvg, 0}, " 10"}, {{M::Tvg, 1}, " 10"},
             {{M::Gain, 2}, "  6"}, {{M::Gain, 3}, "  6"}, {{M::Tvg, 2}, " 12"}, {{M::Tvg, 3}, " 12"},
             {{M::Gain, 4}, "  3"}, {{M::Gain, 5}, "  3"}, {{M::Tvg, 4}, "  7"}, {{M::Tvg, 5}, "  7"}}},
        {1, {{{M::Range, 1}, "100"}, {{M::Gain, 0}, "  6"}, {{M::Gain, 1}, "  6"}, {{M::Tvg, 0}, " 10"},
             {{M::Tvg, 1}, " 10"}}},
        {4, {{{M::Range, 1}, "100"}, {{M::Range, 3}, "100"}, {{M::Range, 5}, "100"}, {{M::Range, 2}, "50"},
             {{M::Range, 4}, "50"}, {{M::Range, 6}, "50"}, {{M::Gain, 0}, "  6"}, {{M::Gain, 1}, "  6"},
             {{M::Gain, 6}, "  6"}, {{M::Tvg, 0}, " 10"}, {{M::Tvg, 1}, " 10"}, {{M::Tvg, 6}, " 10"},
             {{M::Gain, 2}, "  6"}, {{M::Gain, 3}, "  6"}, {{M::Gain, 7}, "  6"}, {{M::Tvg, 2}, " 12"},
             {{M::Tvg, 3}, " 12"}, {{M::Tvg, 7}, " 12"}}},
        {5, {{{M::Gain, 0}, "  3"}, {{M::Gain, 1}, "  3"}, {{M::Tvg, 0}, "  7"}, {{M::Tvg, 1}, "  7"}}},
        {13, {{{M::Range, 1}, "100"}, {{M::Range, 3}, "100"}, {{M::Range, 2}, "50"}, {{M::Range, 4}, "50"},
              {{M::Gain, 0}, "  6"}, {{M::Gain, 1}, "  6"}, {{M::Gain, 6}, "  6"}, {{M::Tvg, 0}, " 10"},
              {{M::Tvg, 1}, " 10"}, {{M::Tvg, 6}, " 10"}, {{M::Gain, 2}, "  6"}, {{M::Gain, 3}, "  6"},
              {{M::Gain, 7}, "  6"}, {{M::Tvg, 2}, " 12"}, {{M::Tvg, 3}, " 12"}, {{M::Tvg, 7}, " 12"}}},
        {18, {{{M::Range, 1}, "109"}, {{M::Gain, 0}, "  6"}, {{M::Gain, 1}, "  6"}, {{M::Tvg, 0}, " 10"},
              {{M::Tvg, 1}, " 10"}, {{M::Tvg, 8}, " 4.50"}, {{M::Tvg, 9}, " 4.50"}, {{M::Tvg, 10}, "  100"},
              {{M::Tvg, 11}, "  100"}}},
        {48, {{{M::Gain, 0}, "  3"}, {{M::Gain, 1}, "  3"}, {{M::Tvg, 0}, "  7"}, {{M::Tvg, 1}, "  7"},
              {{M::Gain, 2}, "  4"}, {{M::Gain, 3}, "  4"}, {{M::Tvg, 2}, "  8"}, {{M::Tvg, 3}, "  8"}}},
        {54, {}},
        {66, {{{M::Range, 3}, "100"}, {{M::Range, 4}, "50"}, {{M::Range, 7}, "25"}}},
        {75, {{{M::Range, 3}, "100"}, {{M::Range, 4}, "50"}, {{M::Range, 7}, "25"}, {{M::Range, 8}, "2.50"}}},
        {6, {}},  // no printer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        update(c.type);
        EXPECT_EQ(boxes.texts, c.texts);
    }
}

// The survey edition shows its ranges in the active survey's range units (feet here).
TEST_F(ToolbarValueDisplayTest, SurveyEditionRangesInTheSurveysUnits) {
    SurveyRecord feet;
    feet.rangeUnits = 1;
    surveys.active = feet;
    update(62);
    for (int i : {1, 9, 3, 5}) EXPECT_EQ(boxes.text(M::Range, i), "328") << i;
    for (int i : {2, 10, 4, 6}) EXPECT_EQ(boxes.text(M::Range, i), "164") << i;
}

// Automatic gain and TVG grey the boxes of their set; the manual depth box is enabled only
// while the depth comes from it, the manual speed box while it overrides.
TEST_F(ToolbarValueDisplayTest, EnableStatesFollowTheAutomaticAndManualSettings) {
    {
        store.changeChannel(0, [&](DisplayChannelSettings& c) {
            c.AutoTvgOn = 1;
        });
    }
    update(48);
    EXPECT_FALSE(boxes.enabled.at({M::Tvg, 0}));
    EXPECT_TRUE(boxes.enabled.at({M::Gain, 0}));
    EXPECT_FALSE(boxes.enabled.at({M::Tvg, 2})) << "the pair follows channel 0";

    general.DepthSource = 1;
    general.SpeedOverride = 1;
    update(18);
    EXPECT_FALSE(boxes.enabled.at({M::Tvg, 10}));
    EXPECT_TRUE(boxes.enabled.at({M::Tvg, 8}));
}

// The window-side steps of each printer row, in order of the update.
TEST_F(ToolbarValueDisplayTest, WindowStepsByPrinterRow) {
    struct Case {
        int type;
        PrinterArrangement arrangement;
        SonarModelWindowSet windows;
        int trims;
        std::vector<ArraySelectionItem> arrayItems;
    } cases[] = {
        {0, PrinterArrangement::IdleSet, SonarModelWindowSet::None, 0, {}},
        {12, PrinterArrangement::SwapBySlot1, SonarModelWindowSet::ZVL, 0, {}},
        {48, PrinterArrangement::SwapBySlot0, SonarModelWindowSet::ZVL, 0, {}},
        {64, PrinterArrangement::SwapBySlot0, SonarModelWindowSet::ZVL, 0, {ArraySelectionItem::ThirdMenu}},
        {26, PrinterArrangement::ByPingState, SonarModelWindowSet::Zethra, 0, {}},
        {55, PrinterArrangement::None, SonarModelWindowSet::AUV, 1, {}},
        {75, PrinterArrangement::FrequencyToolbar, SonarModelWindowSet::AUV, 0,
         {ArraySelectionItem::ThirdMenuSeventhItem}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        update(c.type);
        EXPECT_EQ(window.arrangements, (std::vector<PrinterArrangement>{c.arrangement, c.arrangement}));
        EXPECT_EQ(window.modelWindows, (std::vector<SonarModelWindowSet>{c.windows, c.windows}));
        EXPECT_EQ(window.trims, 2 * c.trims);
        std::vector<ArraySelectionItem> twice = c.arrayItems;
        twice.insert(twice.end(), c.arrayItems.begin(), c.arrayItems.end());
        EXPECT_EQ(window.arrayItems, twice);
    }
    update(6);
    EXPECT_TRUE(window.arrangements.empty()) << "a type without a printer";
}

}  // namespace
}  // namespace qv
