// The main frame's quick controls offscreen, triggered by command id and typed into the value
// boxes as the operator would: the sonar slots and display channels they change, and what the
// boxes show; then the periodic update's printers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "mainframe/CommandIds.h"
#include "tests/mainframe/FrameFixture.h"
#include "tests/support/Wait.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class FrameCommandsTest : public test::FrameTest {
protected:
    // The program loads the general settings at start-up; a first change would load them over
    // the values a test set.
    void SetUp() override {
        FrameTest::SetUp();
        general.loadSettings();
    }
    void setRange(int slot, float value) {
        sonar->changeSlot(slot, [value](SubsystemConfig& c) { c.PingRate = value; });
    }
    float range(int slot) const { return sonar->getSubsystemConfig(slot).PingRate; }
    std::string text(int boxId) const {
        ui::ValueBox* b = MainFrameProbe::boxById(*frame, boxId);
        return b ? b->text().toStdString() : "<no box " + std::to_string(boxId) + ">";
    }
    // Types into a box and leaves it, as the operator does.
    void type(ui::ValueBox* box, const char* typed) {
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromLatin1(typed));
        box->setModified(true);
        box->commit();
    }
    void type(int boxId, const char* typed) { type(MainFrameProbe::boxById(*frame, boxId), typed); }
    void feetSurvey() {
        SurveyRecord r;
        r.name = "Line";
        r.rangeUnits = 1;
        activeSurvey.survey = r;
    }
    void setChannel(int channel, int32_t gain, float referenceGain, int32_t tvg) {
        store.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.Gain = gain;
            c.Gain2 = gain;
            c.RefGain0 = referenceGain;
            c.TVG = tvg;
            c.TVG2 = tvg;
        });
    }
};

// Every range button by id: the slot's range steps along the type's ladder, is sent as a range
// (RangeOrRate 1) and shows in the boxes named.
TEST_F(FrameCommandsTest, RangeButtonsStepTheTypesLadder) {
    const struct {
        int type;
        int command;
        int slot;
        float from;
        float to;
        int box;
        const char* shown;
    } cases[] = {
        {4, cmd::kDecreaseRange, 1, 1501, 1500, 1072, "1500"},
        {4, cmd::kDecreaseRange, 1, 1500, 1250, 1215, "1250"},
        {4, cmd::kIncreaseRange, 1, 5, 10, 1072, "10"},
        {1, cmd::kDecreaseRange, 1, 125, 100, 1072, "100"},
        {1, cmd::kIncreaseRange, 1, 350, 350, 1072, "350"},
        {18, cmd::kDecreaseRange, 1, 91.44f, 68.58f, 1072, "75"},
        {4, cmd::kIncreaseRange2, 2, 600, 1000, 1124, "1000"},
        {4, cmd::kIncreaseRange2, 2, 1000, 1000, 1216, "1000"},
        {26, cmd::kIncreaseRange2, 2, 200, 250, 1124, "250"},
        {75, cmd::kIncreaseVeryHighFrequencyRange, 3, 250, 250, 1789, "250"},
        {75, cmd::kDecreaseVeryHighFrequencyRange, 3, 3, 5, 1789, "5"},
        {75, cmd::kDecreaseLowFrequencyRange, 1, 1501, 1500, 1787, "1500"},
        {75, cmd::kIncreaseHighFrequencyRange, 2, 200, 250, 1788, "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " command " << c.command << " from " << c.from);
        make(c.type);
        setRange(c.slot, c.from);
        ASSERT_TRUE(frame->triggerCommand(c.command));
        EXPECT_NEAR(range(c.slot), c.to, 0.01);
        EXPECT_EQ(sonar->getSubsystemConfig(c.slot).RangeOrRate, 1);
        EXPECT_EQ(text(c.box), c.shown);
    }
}

TEST_F(FrameCommandsTest, SubBottomRateSteps) {
    make(75);
    const struct {
        int command;
        float from;
        float to;
        const char* shown;
    } cases[] = {{cmd::kDecreaseSubBottomRate, 2.0f, 1.0f, "1.00"},
                 {cmd::kDecreaseSubBottomRate, 0.15f, 0.1f, "0.10"},
                 {cmd::kIncreaseSubBottomRate, 0.3f, 0.6f, "0.60"},
                 {cmd::kIncreaseSubBottomRate, 0.7f, 1.0f, "1.00"},
                 {cmd::kIncreaseSubBottomRate, 49.5f, 50.0f, "50.00"}};
    for (const auto& c : cases) {
        setRange(0, c.from);
        ASSERT_TRUE(frame->triggerCommand(c.command));
        EXPECT_FLOAT_EQ(range(0), c.to) << c.from;
        EXPECT_EQ(sonar->getSubsystemConfig(0).RangeOrRate, 0);
        EXPECT_EQ(text(1790), c.shown);
    }
}

// The survey edition steps in the active survey's units and bounds to 5..300 m; without a
// survey there is no unit to step in and nothing is stored.
TEST_F(FrameCommandsTest, SurveyUnitStepsNeedAnActiveSurvey) {
    make(62);
    setRange(1, 100);
    ASSERT_TRUE(frame->triggerCommand(cmd::kDecreaseRange));
    EXPECT_FLOAT_EQ(range(1), 100) << "no survey: nothing stored";

    feetSurvey();
    ASSERT_TRUE(frame->triggerCommand(cmd::kDecreaseRange));
    EXPECT_NEAR(range(1), 91.44, 0.01);
    EXPECT_EQ(text(1072), "300");
    setRange(1, 300);
    ASSERT_TRUE(frame->triggerCommand(cmd::kIncreaseRange));
    EXPECT_FLOAT_EQ(range(1), 300);
    EXPECT_EQ(text(1072), "984");
    setRange(2, 100);
    ASSERT_TRUE(frame->triggerCommand(cmd::kDecreaseRange2));
    EXPECT_NEAR(range(2), 91.44, 0.01);
    EXPECT_EQ(text(1124), "300");
}

// A typed range is bounded by the box's tight bound; a text that is no number changes nothing.
TEST_F(FrameCommandsTest, RangeBoxesBoundAndPrintTheirGroup) {
    make(4);
    setRange(2, 100);
    type(1124, "1600");
    EXPECT_FLOAT_EQ(range(2), 250);
    EXPECT_EQ(text(1124), "250");
    EXPECT_EQ(text(1216), "250") << "the group follows";
    type(1216, "1600");
    EXPECT_FLOAT_EQ(range(2), 1500);
    EXPECT_EQ(text(1124), "1500");
    type(1216, "abc");
    EXPECT_FLOAT_EQ(range(2), 1500);
    EXPECT_EQ(text(1216), "1500");

    make(18);
    setRange(1, 91.44f);
    type(1072, "75");
    EXPECT_NEAR(range(1), 68.58, 0.01) << "yards";
    EXPECT_EQ(text(1072), "75");
}

TEST_F(FrameCommandsTest, TransmitOnNeedsBothFlagsAndOnType26PingsThroughThePulseMode) {
    make(26);
    tick();
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kTransmitOn)) << "no valid pulse yet";
    frame->setTransmitControlsFlag(1);
    frame->state().hydrophoneSelectionSettled = false;
    tick();
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kTransmitOn)) << "array change pending";
    frame->state().hydrophoneSelectionSettled = true;
    tick();
    EXPECT_TRUE(frame->commands().isEnabled(cmd::kTransmitOn));

    sonar->changeSlot(2, [](SubsystemConfig& second) { second.PulseMode = 1; });
    frame->showIdleToolbars();
    sonar->transmitState().setPingFlags(0);
    const int stopsBefore = playbackStops;
    ASSERT_TRUE(frame->triggerCommand(cmd::kTransmitOn));
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(sonar->getSubsystemConfig(slot).SonarOn, 0) << slot;
    EXPECT_EQ(sonar->transmitState().pingFlags() & 1u, 1u);
    EXPECT_EQ(frame->state().transmitToolbarsShown, 1);
    EXPECT_EQ(playbackStops - stopsBefore, 1);
    EXPECT_EQ(printerOffs, 1);

    // Without the pulse mode the low frequency transmits; Turn Transmit Off stops it and
    // clears the flag.
    sonar->changeSlot(2, [](SubsystemConfig& second) { second.PulseMode = 0; });
    ASSERT_TRUE(frame->triggerCommand(cmd::kTransmitOn));
    EXPECT_EQ(sonar->getSubsystemConfig(1).SonarOn, 1);
    ASSERT_TRUE(frame->triggerCommand(cmd::kTransmitOff));
    EXPECT_EQ(sonar->getSubsystemConfig(1).SonarOn, 0);
    EXPECT_EQ(sonar->transmitState().pingFlags() & 1u, 0u);
    EXPECT_EQ(frame->state().transmitToolbarsShown, 0);
}

TEST_F(FrameCommandsTest, AtMostTwoOfTheThreeFrequenciesTransmit) {
    make(75);
    setSlot(1, 1, 1);
    setSlot(3, 1, 1);
    ASSERT_TRUE(frame->triggerCommand(cmd::kHighFrequencyOnOff));
    EXPECT_EQ(sonar->getSubsystemConfig(2).SonarOn, 0);
    EXPECT_EQ(playbackStops, 0);
    ASSERT_TRUE(frame->triggerCommand(cmd::kLowFrequencyOnOff));
    EXPECT_EQ(sonar->getSubsystemConfig(1).SonarOn, 0);
    ASSERT_TRUE(frame->triggerCommand(cmd::kHighFrequencyOnOff));
    EXPECT_EQ(sonar->getSubsystemConfig(2).SonarOn, 1);
    EXPECT_EQ(playbackStops, 1);

    EXPECT_FALSE(frame->commands().isEnabled(cmd::kSubBottomOnOff)) << "no valid pulse";
    // The greyed button says why.
    auto subBottomTips = [&] {
        MainFrameProbe::updateOnTick(*frame);
        std::vector<std::string> tips;
        for (QAction* a : frame->commands().actions(cmd::kSubBottomOnOff)) tips.push_back(a->toolTip().toStdString());
        return tips;
    };
    const std::vector<std::string> greyed = subBottomTips();
    ASSERT_FALSE(greyed.empty()) << "the toolbar has the button";
    for (const std::string& tip : greyed)
        EXPECT_EQ(tip, "Sub-Bottom On\\Off (greyed until the sonar's pulse list holds the configured sub-bottom pulse)");
    frame->setTransmitControlsFlag(1);
    frame->commands().updateEnabled();
    ASSERT_TRUE(frame->triggerCommand(cmd::kSubBottomOnOff));
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 1);
    for (const std::string& tip : subBottomTips()) EXPECT_EQ(tip, "Sub-Bottom On\\Off");
    // The pulse selection withdrawn while the sub-bottom transmits: the button stays usable
    // until it is off, then greys.
    frame->setTransmitControlsFlag(0);
    frame->commands().updateEnabled();
    EXPECT_TRUE(frame->commands().isEnabled(cmd::kSubBottomOnOff)) << "never greyed while on";
    for (const std::string& tip : subBottomTips()) EXPECT_EQ(tip, "Sub-Bottom On\\Off");
    ASSERT_TRUE(frame->triggerCommand(cmd::kSubBottomOnOff));
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 0);
    frame->commands().updateEnabled();
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kSubBottomOnOff));
}

// Gain and TVG keep the port and starboard copies equal and stay within their limits; the box
// shows the total gain (user gain plus reference gain).
TEST_F(FrameCommandsTest, GainAndTvgStepsAndBoxes) {
    make(4);  // layout kind 2: set A on channel 2, set B on channel 3
    setChannel(2, 699, 0, -600);
    ASSERT_TRUE(frame->triggerCommand(cmd::kIncreaseGainA));
    EXPECT_EQ(store.getChannel(2).Gain, 699);
    ASSERT_TRUE(frame->triggerCommand(cmd::kDecreaseTvgA));
    EXPECT_EQ(store.getChannel(2).TVG, -600);
    EXPECT_EQ(store.getChannel(2).TVG2, -600);

    setChannel(2, 0, 10.0f, 0);
    type(MainFrameProbe::gainBox(*frame, 0), "800");
    EXPECT_EQ(store.getChannel(2).Gain, 689);
    EXPECT_EQ(store.getChannel(2).Gain2, 689);
    EXPECT_EQ(MainFrameProbe::gainBox(*frame, 0)->text().toStdString(), " 699");
    type(MainFrameProbe::gainBox(*frame, 0), "-800");
    EXPECT_EQ(store.getChannel(2).Gain, -709);
    EXPECT_EQ(MainFrameProbe::gainBox(*frame, 0)->text().toStdString(), "-699");
    EXPECT_EQ(MainFrameProbe::gainBox(*frame, 6)->text().toStdString(), "-699") << "kind 2 prints the third box";

    ASSERT_TRUE(frame->triggerCommand(cmd::kIncreaseTvgB));
    EXPECT_EQ(store.getChannel(3).TVG, 1);
    EXPECT_EQ(MainFrameProbe::tvgBox(*frame, 2)->text().toStdString(), "  1");

    const int32_t requests = store.getChannel(2).normalizeRequest;
    ASSERT_TRUE(frame->triggerCommand(cmd::kNormalizeGainA));
    EXPECT_EQ(store.getChannel(2).normalizeRequest, requests + 1);
    EXPECT_EQ(store.getChannel(2).Gain, 0);
    EXPECT_EQ(store.getChannel(2).Gain2, 0);
}

// The channel a set's buttons and boxes act on follows the display layout kind; the boxes of
// a set act where its buttons do.
TEST_F(FrameCommandsTest, GainSetsActOnTheChannelOfTheirLayout) {
    const struct {
        int type;
        int command;           // a button of the set, or 0
        BoxMember member;      // else a box of the set
        int box;
        std::optional<int> channel;
    } cases[] = {
        {12, cmd::kIncreaseGainA, BoxMember::Gain, -1, 2},
        {12, cmd::kIncreaseGainB, BoxMember::Gain, -1, std::nullopt},
        {5, cmd::kIncreaseGainA, BoxMember::Gain, -1, 0},
        {5, 0, BoxMember::Gain, 0, 0},
        {5, 0, BoxMember::Tvg, 1, 0},
        {48, cmd::kIncreaseGainB, BoxMember::Gain, -1, 1},
        {48, 0, BoxMember::Gain, 2, 1},
        {48, 0, BoxMember::Tvg, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " command " << c.command << " box " << c.box);
        make(c.type);
        for (int ch = 0; ch < 4; ++ch) setChannel(ch, 0, 0, 0);
        if (c.command != 0) {
            ASSERT_TRUE(frame->triggerCommand(c.command));
        } else {
            ui::ValueBox* b = c.member == BoxMember::Gain ? MainFrameProbe::gainBox(*frame, c.box)
                                                          : MainFrameProbe::tvgBox(*frame, c.box);
            type(b, "7");
        }
        for (int ch = 0; ch < 4; ++ch) {
            const DisplayChannelSettings s = store.getChannel(ch);
            const int value = c.member == BoxMember::Gain ? s.Gain : s.TVG;
            EXPECT_EQ(value != 0, c.channel == ch) << "channel " << ch;
        }
    }
}

TEST_F(FrameCommandsTest, ManualDepthSpeedMarkAndSpeedCorrection) {
    make(18);
    ui::ValueBox* depth = MainFrameProbe::tvgBox(*frame, 10);
    ASSERT_NE(depth, nullptr);
    type(depth, "25000");
    EXPECT_FLOAT_EQ(general.ManualDepth.load(), 6096.0f);
    EXPECT_EQ(depth->text().toStdString(), "20000");
    type(depth, "-5");
    EXPECT_FLOAT_EQ(general.ManualDepth.load(), 0.0f);
    EXPECT_EQ(depth->text().toStdString(), "    0");

    general.ManualDepth = 10.0f;
    ASSERT_TRUE(frame->triggerCommand(cmd::kIncreaseManualDepth));
    EXPECT_NEAR(general.ManualDepth.load(), 10.30, 0.01);
    EXPECT_EQ(depth->text().toStdString(), "   34");

    general.ManualSpeed = 49.5f;
    ASSERT_TRUE(frame->triggerCommand(cmd::kIncreaseManualSpeed));
    EXPECT_FLOAT_EQ(general.ManualSpeed.load(), 50.0f);
    EXPECT_EQ(MainFrameProbe::tvgBox(*frame, 8)->text().toStdString(), " 50.0");
    general.ManualSpeed = 0.4f;
    ASSERT_TRUE(frame->triggerCommand(cmd::kDecreaseManualSpeed));
    EXPECT_FLOAT_EQ(general.ManualSpeed.load(), 0.0f);

    general.MarkNumber = 1048498;
    ASSERT_TRUE(frame->triggerCommand(cmd::kMark));
    EXPECT_EQ(general.MarkNumber.load(), 1048499);
    ASSERT_TRUE(frame->triggerCommand(cmd::kMark));
    EXPECT_EQ(general.MarkNumber.load(), 1);

    // Both speed correction commands act on the low waterfall.
    WaterfallChannelSettings& low = displays.state.channels[0];
    low.rowsPerLine = {3, 4};
    ASSERT_TRUE(frame->triggerCommand(cmd::kToggleBottomSpeedCorrection));
    EXPECT_EQ(low.speedCorrect, 1);
    EXPECT_EQ(low.rowsPerLine, (std::array<int32_t, 2>{1, 1}));
    ASSERT_TRUE(frame->triggerCommand(cmd::kToggleSpeedCorrection));
    EXPECT_EQ(low.speedCorrect, 0);
    ASSERT_TRUE(frame->triggerCommand(cmd::kToggleTopSpeedCorrection));
    EXPECT_EQ(displays.state.channels[1].speedCorrect, 1);
}

// --- The printers of the periodic update ---

// A range changed elsewhere shows in every listed box at the next update; a box the operator
// is typing in keeps the text until the value changes.
TEST_F(FrameCommandsTest, PrintersShowRangesChangedElsewhere) {
    make(4);
    setRange(1, 150);
    setRange(2, 75);
    tick();
    for (int id : {1072, 1215}) EXPECT_EQ(text(id), "150") << id;
    for (int id : {1124, 1216}) EXPECT_EQ(text(id), "75") << id;

    MainFrameProbe::boxById(*frame, 1072)->setText("12");
    tick();
    EXPECT_EQ(text(1072), "12") << "same value: the typing stays";
    setRange(1, 200);
    tick();
    EXPECT_EQ(text(1072), "200");
}

TEST_F(FrameCommandsTest, PrintersConvertUnitsPerType) {
    make(18);
    setRange(1, 100);
    setChannel(2, 0, 0, 10);
    tick();
    EXPECT_EQ(text(1072), "109") << "yards";
    EXPECT_EQ(MainFrameProbe::tvgBox(*frame, 0)->text().toStdString(), " 10");

    make(62);
    feetSurvey();
    setRange(1, 100);
    tick();
    EXPECT_EQ(text(1072), "328");

    make(75);
    setRange(0, 2.5f);
    setRange(1, 50);
    tick();
    EXPECT_EQ(text(1790), "2.50");
    EXPECT_EQ(text(1787), "50");
}

TEST_F(FrameCommandsTest, AutomaticGainAndTvgGreyTheirBoxes) {
    make(4);
    setChannel(2, 5, 1.0f, 3);
    {
        store.changeChannel(2, [&](DisplayChannelSettings& c) {
            c.AutoNormalizeOn = 1;
        });
    }
    tick();
    for (int i : {0, 1, 6}) {
        if (!MainFrameProbe::gainBox(*frame, i)) continue;
        EXPECT_FALSE(MainFrameProbe::gainBox(*frame, i)->isEnabled()) << i;
        EXPECT_EQ(MainFrameProbe::gainBox(*frame, i)->text().toStdString(), "  6") << i;
    }
    EXPECT_TRUE(MainFrameProbe::tvgBox(*frame, 0)->isEnabled());
    {
        store.changeChannel(2, [&](DisplayChannelSettings& c) {
            c.AutoNormalizeOn = 0;
        });
    }
    tick();
    EXPECT_TRUE(MainFrameProbe::gainBox(*frame, 0)->isEnabled());
}

// Printer 18 shows manual speed and depth and enables their boxes by the settings that use them.
TEST_F(FrameCommandsTest, Printer18ShowsManualValues) {
    make(18);
    general.ManualSpeed = 4.5f;
    general.ManualDepth = 30.48f;
    general.DepthSource = 1;
    general.SpeedOverride = 1;
    tick();
    EXPECT_EQ(MainFrameProbe::tvgBox(*frame, 8)->text().toStdString(), " 4.50");
    EXPECT_EQ(MainFrameProbe::tvgBox(*frame, 10)->text().toStdString(), "  100");
    EXPECT_FALSE(MainFrameProbe::tvgBox(*frame, 10)->isEnabled());
    EXPECT_TRUE(MainFrameProbe::tvgBox(*frame, 8)->isEnabled());
}

// Types 54-56 without bathymetry lose the bathymetry menu once.
TEST_F(FrameCommandsTest, Printer54TrimsTheMenusOnce) {
    CMainFrame& f = make(54);
    app.bathyFrequency = 0;
    const int menus = static_cast<int>(f.menuBar()->actions().size());
    const int items = static_cast<int>(MainFrameProbe::topLevelMenu(f, 1)->actions().size());
    tick();
    tick();
    EXPECT_EQ(static_cast<int>(f.menuBar()->actions().size()), menus - 1);
    EXPECT_EQ(static_cast<int>(MainFrameProbe::topLevelMenu(f, 1)->actions().size()), items - 1);
    EXPECT_TRUE(f.state().menusTrimmed);
}

// Type 64: with two installed arrays reported and the command link up the menu offers the
// array selection; when the link drops (the count is no longer trusted) it goes, and it comes
// back with the link.
TEST_F(FrameCommandsTest, HydrophoneSelectionFollowsTheArraysAndTheLink) {
    CMainFrame& f = make(64);
    std::vector<uint8_t> choices(2 * kArrayChoiceEntrySize, 0);
    choices[0] = 'A';
    choices[kArrayChoiceEntrySize] = 'B';
    sonar->controller().process(test::makeReply(ArrayChoicesMessage, 0, 0, choices).get(), MessageSourceSonarCommand, 0);
    ASSERT_EQ(sonar->getArrayChoiceCount(), 2);
    auto offered = [&] {
        for (QAction* a : MainFrameProbe::topLevelMenu(f, 2)->actions())
            if (a->data().toInt() == cmd::kHydrophoneSelection) return true;
        return false;
    };
    for (bool up : {true, false, true}) {
        linkUp = up;
        tick();
        EXPECT_EQ(offered(), up) << "link " << up;
    }
}

// The update arranges the toolbars by the transmit state at every tick; a box the operator is
// typing in keeps its focus and its text, and nothing is committed, while the state stays.
TEST_F(FrameCommandsTest, TheUpdateLeavesABoxBeingTypedInAlone) {
    CMainFrame& f = make(4);
    setSlot(1, 1, 1);  // the low frequency alone transmits: its range box 1215 is shown
    f.show();
    tick();
    ui::ValueBox* box = MainFrameProbe::boxById(f, 1215);
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isHidden());
    f.activateWindow();
    box->setFocus();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return box->hasFocus();
    }));
    int commits = 0;
    const QMetaObject::Connection counting =
        QObject::connect(box, &ui::ValueBox::committed, [&](const QString&) { ++commits; });
    QTest::keyClicks(box, QStringLiteral("12"));
    const float before = range(1);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(commits, 0);
    EXPECT_FLOAT_EQ(range(1), before);
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("12"))) << box->text().toStdString();
    QObject::disconnect(counting);
}

}  // namespace
}  // namespace qv
