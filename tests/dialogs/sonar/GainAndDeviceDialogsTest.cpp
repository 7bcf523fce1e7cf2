// controlDialogs, the two external device dialogs and "Configure Triggers" on a recorded sonar
// facade: what each control stores and what the sonar is sent, the gain query on the fake
// clock, the responder rate's steps, the per-type controls and master items.

#include <gtest/gtest.h>

#include "dialogs/sonar/ControlDialogs.h"
#include "dialogs/sonar/ExternalDeviceControls.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "tests/dialogs/sonar/SonarDialogFixture.h"

namespace qv {
namespace {

using test::RecordedCommand;

class GainDialogTest : public test::SonarDialogFixture {
protected:
    void SetUp() override { useType(1); }
    // Counts the bodiless Get commands for channel 0 of subsystem 20. Reading them also uses them
    // up, which is why a second call without a new query gives 0.
    size_t gainQueries() {
        size_t n = 0;
        for (const RecordedCommand& c : sent(AdcGainMessage))
            n += c.commandType == CommandGet && c.subsystem == 20 && c.channel == 0 && c.body.empty();
        return n;
    }
};

TEST_F(GainDialogTest, thePulseCountChoiceSetsTheLimitsAndAStrayLimitIsReset) {
    // A nonzero automatic limit makes it visible that choosing a fixed count clears it.
    changeSlot(1, [](SubsystemConfig& c) { c.AutoPulseLimit = 3; });
    controlDialogs dialog(services());
    dialog.refresh();
    dialog.selectItem(controlDialogs::kMaxPulses, 2);
    EXPECT_EQ(slot(1).MultiPulseLimit, 2);
    EXPECT_EQ(slot(1).AutoPulseLimit, 0);
    // Set again because the fixed choice cleared it; " AUTO" must zero the fixed limit and leave
    // this one at 3.
    changeSlot(1, [](SubsystemConfig& c) { c.AutoPulseLimit = 3; });
    dialog.selectItem(controlDialogs::kMaxPulses, 0);  // " AUTO"
    EXPECT_EQ(slot(1).MultiPulseLimit, 0);
    EXPECT_EQ(slot(1).AutoPulseLimit, 3);
    dialog.refresh();
    EXPECT_EQ(dialog.find(controlDialogs::kMaxPulses)->items,
              (std::vector<std::string>{" AUTO", "     1", "     2", "     3", "     4"}));

    // The items run from 0 to 4, so 7 and -1 lie outside on either side. The refresh itself writes
    // the 0 back to the slot, not just to the combo.
    for (int stray : {7, -1}) {
        changeSlot(1, [&](SubsystemConfig& c) { c.MultiPulseLimit = stray; });
        dialog.refresh();
        EXPECT_EQ(slot(1).MultiPulseLimit, 0) << stray;
        EXPECT_EQ(dialog.find(controlDialogs::kMaxPulses)->value, 0);
    }
}

TEST_F(GainDialogTest, aTypedGainIsKeptWithinOneToFiveHundredAndSentInThousandths) {
    controlDialogs dialog(services());
    dialog.refresh();
    // The refresh has already sent a gain query under the same message type; left in the sink, it
    // would be the front command below instead of the Set.
    sink.take();
    struct Case {
        double typed;
        float stored;
        const char* shown;
    };
    // 0 is raised to 1 and 800 cut to 500. 12.5 is stored in full and sent as 12500, although the
    // box has room for whole numbers only and shows " 12".
    for (const Case& c : {Case{0, 1, "  1"}, Case{800, 500, "500"}, Case{12.5, 12.5f, " 12"}}) {
        EXPECT_EQ(dialog.commitBox(controlDialogs::kGain, c.typed), c.shown);
        EXPECT_EQ(slot(1).ADCGain[0], c.stored);
        EXPECT_EQ(slot(1).ADCGain[1], c.stored);
        const std::vector<RecordedCommand> gains = sent(AdcGainMessage, 20);
        ASSERT_FALSE(gains.empty()) << c.typed;
        EXPECT_EQ(gains.front().commandType, CommandSet);
        EXPECT_EQ(gains.front().word(), static_cast<int32_t>(c.stored * 1000));
    }
    // The gain spin steps from the stored gain and sends at once.
    dialog.spin(controlDialogs::kGainSpin, -1);
    // A delta of -1 steps up, from the stored 12.5 and not from the 12 on show, which would have
    // given 13.
    EXPECT_EQ(slot(1).ADCGain[0], 13.5f);
    EXPECT_FALSE(sent(AdcGainMessage, 20).empty());
    // AGC goes into both channels.
    dialog.enterState(controlDialogs::kAgc, 1);
    dialog.click(controlDialogs::kAgc);
    EXPECT_EQ(slot(1).AGC[0], 1);
    EXPECT_EQ(slot(1).AGC[1], 1);
}

TEST_F(GainDialogTest, theGainIsQueriedEveryTwoSecondsWhileRefreshedAndItsReplyShown) {
    controlDialogs dialog(services());
    // Shown before any reply has come in.
    EXPECT_EQ(dialog.find(controlDialogs::kGainReadout)->text, "  1.000");
    dialog.refresh();
    EXPECT_EQ(gainQueries(), 1u);
    clock.advance(1500);
    dialog.refresh();
    EXPECT_EQ(gainQueries(), 0u);
    // 1500 + 501 = 2001 ms since the first query, just past the two seconds.
    clock.advance(501);
    dialog.refresh();
    EXPECT_EQ(gainQueries(), 1u);
    // Not refreshed (hidden): no query, however long.
    clock.advance(60'000);
    EXPECT_EQ(gainQueries(), 0u);

    // The reply counts in thousandths, so 12500 reads as 12.500 once the next refresh picks it up.
    deliver(test::makeWordReply(AdcGainMessage, 20, 0, 12500));
    dialog.refresh();
    EXPECT_EQ(dialog.find(controlDialogs::kGainReadout)->text, " 12.500");
}

TEST_F(GainDialogTest, aSteppedLevelGoesAfterTheBurstOrWhenTheDialogGoes) {
    // Both channels start at 20, so the two upward steps below must end at 22.
    changeSlot(1, [](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = 20; });
    sonar->heartbeat();
    auto dialog = std::make_unique<controlDialogs>(services());
    dialog->refresh();
    // Drops what the setup and the first refresh sent, so that a pulse power command found later
    // comes from the steps.
    sink.take();
    dialog->spin(controlDialogs::kLevelSpin, -1);
    dialog->spin(controlDialogs::kLevelSpin, -1);
    EXPECT_EQ(dialog->find(controlDialogs::kLevel)->text, " 22");
    // Time alone sends nothing; the refresh after it is what finds the quiet period over.
    clock.advance(1001);
    dialog->refresh();
    EXPECT_EQ(slot(1).PulsePower[0], 22);
    EXPECT_FALSE(sent(PulsePowerMessage, 20).empty());

    // A delta of 1 steps down, to 21. Only 10 ms pass before the refresh, so the slot must still
    // hold 22.
    dialog->spin(controlDialogs::kLevelSpin, 1);
    clock.advance(10);
    dialog->refresh();
    EXPECT_EQ(slot(1).PulsePower[0], 22);
    // Destroying the dialog has to store and send the waiting 21, or the last step would be lost.
    dialog.reset();  // Done before the second passed
    EXPECT_EQ(slot(1).PulsePower[0], 21);
    EXPECT_FALSE(sent(PulsePowerMessage, 20).empty());
}

class ResponderTest : public test::SonarDialogFixture {
protected:
    void SetUp() override { useType(1); }
    // Reads the whole record and writes it back, so the trigger mode and the other fields keep
    // their values.
    void setRate(float rate) {
        ResponderConfig r = sonar->getResponderConfig();
        r.TriggerRate = rate;
        sonar->setResponderConfig(r);
    }
};

TEST_F(ResponderTest, theRateStepsAlongItsLadderAndEachChangeIsSent) {
    ExternalDeviceControlDialog dialog(services());
    using D = ExternalDeviceControlDialog;
    struct Case {
        float from;
        int delta;  // -1 up, 1 down
        float to;
        const char* shown;
    };
    // The steps run over 0.125, 0.25, 0.5, 1 and 2, with 5 as the upper end. A rate between two
    // steps moves to the next one in the chosen direction: 0.75 up gives 1, 3 down gives 2, 0.2
    // down gives 0.125. At either end the rate stays put.
    for (const Case& c : {Case{0.125f, -1, 0.25f, "0.250"}, Case{0.25f, -1, 0.5f, "0.500"}, Case{0.5f, -1, 1, "1.000"},
                          Case{1, -1, 2, "2.000"}, Case{2, 1, 1, "1.000"}, Case{3, 1, 2, "2.000"},
                          Case{0.75f, -1, 1, "1.000"}, Case{5, -1, 5, "5.000"}, Case{0.125f, 1, 0.125f, "0.125"},
                          Case{0.2f, 1, 0.125f, "0.125"}}) {
        setRate(c.from);
        sonar->heartbeat();
        // Clears whatever setRate and the heartbeat caused, since the commands of the step are
        // counted exactly.
        sink.take();
        dialog.spin(D::kRateSpin, c.delta);
        EXPECT_EQ(sonar->getResponderConfig().TriggerRate, c.to) << c.from << " " << c.delta;
        EXPECT_EQ(dialog.find(D::kRate)->text, c.shown);
        // One message for a real change and none at an end of the range, where from and to are
        // equal.
        EXPECT_EQ(sent(ResponderConfigMessage, SubsystemResponder).size(), c.from != c.to ? 1u : 0u);
    }
    // A typed rate is held to the range but not moved to a step: 9 becomes 5, while 0.75 stays.
    // The box then shows two decimals, where a step shows three.
    EXPECT_EQ(dialog.commitBox(D::kRate, 9.0), "5.00");
    EXPECT_EQ(dialog.commitBox(D::kRate, 0.75), "0.75");
    EXPECT_EQ(sonar->getResponderConfig().TriggerRate, 0.75f);
}

TEST_F(ResponderTest, externalTriggerDisablesTheRateAndAStrayModeIsResetToExternal) {
    using D = ExternalDeviceControlDialog;
    ResponderConfig r = sonar->getResponderConfig();
    // Neither internal (0) nor external (1).
    r.TriggerMode = 4;
    sonar->setResponderConfig(r);
    sonar->heartbeat();
    sink.take();
    ExternalDeviceControlDialog dialog(services());
    // Checked before any refresh: building the dialog is enough to reset the mode, and it sends
    // exactly one message.
    EXPECT_EQ(sonar->getResponderConfig().TriggerMode, 1);
    EXPECT_EQ(sent(ResponderConfigMessage, SubsystemResponder).size(), 1u);
    dialog.refresh();
    EXPECT_EQ(dialog.find(D::kExternal)->value, 1);
    EXPECT_FALSE(dialog.find(D::kRate)->enabled);
    EXPECT_FALSE(dialog.find(D::kRateSpin)->enabled);

    dialog.click(D::kInternal);
    EXPECT_EQ(sonar->getResponderConfig().TriggerMode, 0);
    EXPECT_EQ(sent(ResponderConfigMessage, SubsystemResponder).size(), 1u);
    // The rate's box is checked after a refresh, which brings the enabled state in line with the
    // new mode.
    dialog.refresh();
    EXPECT_TRUE(dialog.find(D::kRate)->enabled);
    EXPECT_EQ(dialog.find(D::kInternal)->value, 1);

    dialog.enterState(D::kOn, 1);
    dialog.click(D::kOn);
    EXPECT_EQ(sonar->getResponderConfig().Active, 1);
    EXPECT_FALSE(dialog.toolTip(D::kRate));
}

TEST_F(ResponderTest, zeroingThePressureSensorCountsInItsSlotAndSendsTheAuxiliaryCommand) {
    ExternalDeviceControlDialog dialog(services());
    // The command is a count that goes up by one per click, so the test compares with the earlier
    // value and not with a fixed number.
    const int32_t before = slot(1).AuxChannelCommand;
    dialog.click(ExternalDeviceControlDialog::kZeroPressure);
    EXPECT_EQ(slot(1).AuxChannelCommand, before + 1);
    EXPECT_FALSE(sent(AuxChannelCommandMessage, SubsystemLocalSerial).empty());

    // The slot that counts depends on the system type: slot 0 for 68, slot 1 for 4.
    for (auto [type, zeroed] : {std::pair{68, 0}, std::pair{4, 1}}) {
        useType(type);
        ExternalDeviceControl1Dialog pressure(services());
        const int32_t count = slot(zeroed).AuxChannelCommand;
        pressure.click(ExternalDeviceControl1Dialog::kZeroPressure);
        EXPECT_EQ(slot(zeroed).AuxChannelCommand, count + 1) << type;
        // The other slot must read 0, which relies on useType clearing the counts that earlier
        // clicks left behind.
        EXPECT_EQ(slot(1 - zeroed).AuxChannelCommand, 0) << type;
    }
}

class TriggerDialogTest : public test::SonarDialogFixture {
protected:
    // Changes the master through the sonar and not through the dialog, as another part of the
    // program might.
    void setMaster(int master) {
        TriggerSelection s = sonar->getSelectedSubsystem();
        s.TriggerMaster = master;
        sonar->setSelectedSubsystem(s);
    }
};

TEST_F(TriggerDialogTest, theControlsAndMasterItemsFollowTheSystemType) {
    using D = couplingConfigurationAuto;
    const std::vector<std::string> pair{" SideScan High", " SideScan Low"};
    const std::vector<std::string> withSubBottom{" SideScan High", " SideScan Low", " Sub-Bottom"};
    struct Case {
        int type;
        bool check;
        std::vector<std::string> items;  // empty: the combo is hidden
    };
    // The check and the combo vary independently: type 30 has the check alone, type 28 the combo
    // alone, type 1 neither. The same master can also sit at different places: " SideScan Low" is
    // item 1 for type 4 but item 2 for type 54.
    for (const Case& c : {Case{4, true, withSubBottom}, Case{52, true, withSubBottom}, Case{13, true, pair},
                          Case{47, true, pair}, Case{20, true, pair},
                          Case{54, true, {" SideScan Very High", " SideScan High", " SideScan Low", " Sub-Bottom"}},
                          Case{66, true, {" SideScan Very High", " SideScan High", " SideScan Low"}},
                          Case{30, true, {}}, Case{28, false, pair}, Case{62, false, {}}, Case{49, false, {}},
                          Case{1, false, {}}}) {
        useType(c.type);
        D dialog(services());
        // The check starts hidden for every type in the table; the first refresh decides whether
        // it appears.
        EXPECT_FALSE(dialog.find(D::kExternal)->visible);
        dialog.refresh();
        EXPECT_EQ(dialog.find(D::kExternal)->visible, c.check) << c.type;
        EXPECT_EQ(dialog.find(D::kMaster)->visible, !c.items.empty()) << c.type;
        EXPECT_EQ(dialog.find(D::kMasterLabel)->visible, !c.items.empty()) << c.type;
        EXPECT_EQ(dialog.find(D::kMaster)->items, c.items) << c.type;
    }
}

TEST_F(TriggerDialogTest, aMasterWithoutItsItemShowsTheLowSideScanAndChoosingItStoresIt) {
    using D = couplingConfigurationAuto;
    useType(66);
    // Type 66 offers three side scans and no item for master 0, so the combo falls back to its
    // last item, the low side scan.
    setMaster(0);
    D dialog(services());
    dialog.refresh();
    EXPECT_EQ(dialog.find(D::kMaster)->value, 2);
    // Choosing the item already on show must still store 20, because the sonar holds 0 until then.
    dialog.selectItem(D::kMaster, 2);
    EXPECT_EQ(sonar->getSelectedSubsystem().TriggerMaster, 20);
    // A master set elsewhere is selected at the next refresh.
    setMaster(22);
    dialog.refresh();
    EXPECT_EQ(dialog.find(D::kMaster)->value, 0);
}

TEST_F(TriggerDialogTest, aMasterChangeIsCoupledByTheFacade) {
    using D = couplingConfigurationAuto;
    useType(4);
    // The commands expected below are checked with automatic triggering on, so the test stops here
    // if the type does not start that way.
    ASSERT_EQ(sonar->getSelectedSubsystem().AutoTriggering, 1);
    D dialog(services());
    dialog.refresh();
    dialog.selectItem(D::kMaster, 0);  // " SideScan High"
    EXPECT_EQ(sonar->getSelectedSubsystem().TriggerMaster, 21);
    // Taken once and kept, because taking empties the sink and both counts need the same commands.
    const std::vector<RecordedCommand> commands = sink.take();
    auto count = [&](uint16_t type) {
        return std::count_if(commands.begin(), commands.end(), [&](const RecordedCommand& c) { return c.type == type; });
    };
    EXPECT_GT(count(CouplingMessage), 0);
    EXPECT_GT(count(TriggerModeMessage), 0);

    dialog.enterState(D::kExternal, 1);
    dialog.click(D::kExternal);
    EXPECT_EQ(sonar->getSelectedSubsystem().ExternalTrigger, 1);
    EXPECT_EQ(dialog.toolTip(D::kMaster), "Master Subsystem (Determines Trigger Rate)");
    EXPECT_EQ(dialog.toolTip(D::kExternal), "Check for External Trigger Operation");
    EXPECT_EQ(dialog.toolTip(1), "Close this dialog");
}

TEST_F(TriggerDialogTest, theExternalCheckOfTheKavrinTypesFollowsTheFlag) {
    using D = couplingConfigurationAuto;
    for (int type : {5, 48, 65, 68}) {
        useType(type);
        // Needed on each pass, since the previous type left the flag set.
        externalKavrin = false;
        D dialog(services());
        dialog.refresh();
        EXPECT_TRUE(dialog.find(D::kExternal)->visible) << type;
        EXPECT_FALSE(dialog.find(D::kMaster)->visible) << type;
        // The dialog stays open while the flag changes, so the refresh has to read it afresh
        // instead of keeping the value from construction.
        externalKavrin = true;
        dialog.refresh();
        EXPECT_FALSE(dialog.find(D::kExternal)->visible) << type;
    }
}

}  // namespace
}  // namespace qv
