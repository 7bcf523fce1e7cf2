// The toolbar quick controls without a window: the commands by id on the sonar slots, the
// transmit flags and the toolbar swaps; the value boxes' commits and what the boxes show.
#include "mainframe/QuickControls.h"

#include <gtest/gtest.h>

#include <map>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/CommandIds.h"
#include "tests/mainframe/ToolbarFakes.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class QuickControlsTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.setProfileName(tmp.file("Profile.ini"));
        general.loadSettings();
    }
    // Quick controls of the type with every service; the commands by id.
    QuickControls& make(int type) {
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        quick = std::make_unique<QuickControls>(
            QuickControlServices{.app = app,
                                 .sonar = &sonar,
                                 .displaySettings = &store,
                                 .general = &general,
                                 .surveys = &surveys,
                                 .stopPlayback = [this] { ++playbackStops; },
                                 .switchChartPrinterOff = [this] { ++printerOffs; }},
            boxes);
        commands.clear();
        quick->addCommands([this](int id, std::function<void()> handler) { commands[id] = std::move(handler); });
        return *quick;
    }
    void trigger(int id) {
        ASSERT_TRUE(commands.contains(id)) << id;
        commands[id]();
    }
    int on(int slot) { return sonar.slot(slot).SonarOn; }

    COkarn2App app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    test::MemorySonar sonar;
    test::FakeSurveys surveys;
    test::RecordingToolbar boxes;
    std::unique_ptr<QuickControls> quick;
    std::map<int, std::function<void()>> commands;
    int playbackStops = 0;
    int printerOffs = 0;
};

// What Turn Transmit On and Off and Sonar On and Off switch, by the type's transmit rule: the
// slot, the transmit flags the display layouts follow, and the toolbar set shown.
TEST_F(QuickControlsTest, TransmitCommandsSwitchTheTypesSlotAndFlags) {
    struct Case {
        int type;
        int command;
        int pulseModeSlot;  // a slot already running a pulse mode; -1 none
        int highOn;         // slot 2 transmitting before
        std::array<int, 3> slotsOn;
        uint32_t flags;
        const char* swap;  // the toolbar set shown; "" none
    } cases[] = {
        {4, cmd::kTransmitOn, -1, 0, {0, 1, 0}, 1u, "transmit"},
        {5, cmd::kTransmitOn, -1, 0, {1, 0, 0}, 1u, "transmit"},
        {26, cmd::kTransmitOn, 2, 0, {0, 0, 0}, 1u, "transmit"},  // pings through the pulse calibration
        {4, cmd::kTransmitOff, -1, 1, {0, 0, 1}, 0u, ""},         // the high frequency still transmits
        {4, cmd::kTransmitOff, -1, 0, {0, 0, 0}, 0u, "idle"},
        {4, cmd::kSonarOn, -1, 0, {0, 0, 1}, 2u, "transmit"},
        {47, cmd::kSonarOn, 1, 0, {0, 0, 0}, 0u, ""},  // held by slot 1's pulse mode
        {4, cmd::kSonarOff, -1, 1, {0, 0, 0}, 0u, "idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " command " << c.command);
        sonar.records = {};
        sonar.transmit.setPingFlags(c.command == cmd::kTransmitOff ? 1u : c.command == cmd::kSonarOff ? 2u : 0u);
        if (c.pulseModeSlot >= 0) sonar.slot(c.pulseModeSlot).PulseMode = 1;
        sonar.slot(2).SonarOn = c.highOn;
        if (c.command == cmd::kTransmitOff) sonar.slot(1).SonarOn = 1;
        boxes.swaps.clear();
        make(c.type);
        trigger(c.command);
        EXPECT_EQ((std::array<int, 3>{on(0), on(1), on(2)}), c.slotsOn);
        EXPECT_EQ(sonar.transmit.pingFlags(), c.flags);
        EXPECT_EQ(boxes.swaps, c.swap[0] ? std::vector<std::string>{c.swap} : std::vector<std::string>{});
        ASSERT_FALSE(sonar.asks.empty()) << "every command stores a change";
    }
    // Turn Transmit On stops playback and the chart printer.
    EXPECT_GE(playbackStops, 3);
    EXPECT_GE(printerOffs, 3);
}

// At most two of the three side-scan frequencies transmit at once.
TEST_F(QuickControlsTest, FrequencyTogglesKeepAtMostTwoOn) {
    make(75);
    trigger(cmd::kLowFrequencyOnOff);
    trigger(cmd::kHighFrequencyOnOff);
    trigger(cmd::kVeryHighFrequencyOnOff);
    EXPECT_EQ(on(1) + on(2) + on(3), 2);
    EXPECT_EQ(on(3), 0);
    trigger(cmd::kLowFrequencyOnOff);
    trigger(cmd::kVeryHighFrequencyOnOff);
    EXPECT_EQ(on(1), 0);
    EXPECT_EQ(on(3), 1);
}

// A range typed into a box is bounded, stored as a range and printed into the box's group
// (not into the box itself, which shows what the commit gives back); yards on type 18.
TEST_F(QuickControlsTest, RangeBoxCommitsStoreAndPrintTheGroup) {
    make(4);
    sonar.slot(1).PingRate = 100;
    EXPECT_EQ(quick->commitRangeBox(1215, 3, 300.0), "300");
    EXPECT_FLOAT_EQ(sonar.slot(1).PingRate, 300);
    EXPECT_EQ(sonar.slot(1).RangeOrRate, 1);
    for (int i : {1, 5, 9}) EXPECT_EQ(boxes.text(BoxMember::Range, i), "300") << i;
    EXPECT_EQ(boxes.text(BoxMember::Range, 3), "") << "the committing box prints itself";
    EXPECT_EQ(quick->shown().range[0], 300);

    make(18);
    sonar.slot(1).PingRate = 91.44f;
    EXPECT_EQ(quick->commitRangeBox(1072, 1, 200.0), "200");
    EXPECT_NEAR(sonar.slot(1).PingRate, 182.88, 0.01);
    // 5 yards are less than the 5 m a side-scan range may hold: stored as the page stores them.
    EXPECT_EQ(quick->commitRangeBox(1072, 1, 5.2), "5");
    EXPECT_FLOAT_EQ(sonar.slot(1).PingRate, 5);

    // The survey edition takes the active survey's units; without a survey nothing changes.
    make(62);
    EXPECT_EQ(quick->commitRangeBox(1072, 1, 200.0), std::nullopt);
    EXPECT_EQ(quick->commitRangeBox(9999, 1, 200.0), std::nullopt) << "not a range box";
}

// The gain buttons change the set's channel under its lock and print its boxes; the manual
// depth box clamps and stores metres.
TEST_F(QuickControlsTest, GainStepsAndManualDepth) {
    make(4);
    const int32_t before = store.getChannel(2).Gain;
    trigger(cmd::kIncreaseGainA);
    const DisplayChannelSettings after = store.getChannel(2);
    EXPECT_GT(after.Gain, before);
    EXPECT_EQ(after.Gain2, after.Gain);
    // Layout kind 2 prints the set's third box too; set B's boxes stay.
    for (int i : {0, 1, 6}) EXPECT_FALSE(boxes.text(BoxMember::Gain, i).empty()) << i;
    EXPECT_TRUE(boxes.text(BoxMember::Gain, 2).empty());
    ASSERT_TRUE(quick->shown().gain[0].has_value());
    EXPECT_EQ(quick->shown().gain[0]->first, after.Gain);

    make(18);
    EXPECT_EQ(quick->commitManualDepth(30000.0), "20000");
    EXPECT_NEAR(general.ManualDepth.load(), 20000 * 0.3048, 0.01);
    EXPECT_EQ(boxes.text(BoxMember::Tvg, 10), "20000");
    EXPECT_EQ(boxes.text(BoxMember::Tvg, 11), "20000");
    EXPECT_EQ(quick->commitManualSpeed(std::nullopt), "  0.0") << "not a number: the value in force";
}

// Only the commands of the services present are handed out.
TEST_F(QuickControlsTest, CommandsFollowTheServices) {
    QuickControls bare({.app = app}, boxes);
    std::vector<int> ids;
    bare.addCommands([&](int id, std::function<void()>) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<int>{cmd::kToggleBottomSpeedCorrection, cmd::kToggleSpeedCorrection,
                                     cmd::kToggleTopSpeedCorrection}));
    // Without a document the speed correction does nothing.
    bare.toggleSpeedCorrection(true);
}

}  // namespace
}  // namespace qv
