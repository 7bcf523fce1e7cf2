// The "Advanced Sonar Controls" family on a recorded sonar facade: typed and stepped levels
// (the deferred send on the fake clock, and the send when the dialog goes), the level combos,
// the pulse combos and "Override", the Mode radios, the tool tip tables, and the diagnostics
// controls of advancedSSControls against the diagnostics stand-in.

#include "dialogs/sonar/AdvancedSonarControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "standins/diagnostics/DiagStandin.h"
#include "tests/dialogs/sonar/SonarDialogFixture.h"

namespace qv {
namespace {

using A = AdvancedControls;
using M = AdvancedSonarControls;

// The combos show the description while the setting stores the name, so tests give the two
// different texts. The copy stops one byte short of the field, leaving its last byte as tableEntry
// made it.
PulseEntry describedPulse(const std::string& name, const std::string& description) {
    PulseEntry e = test::tableEntry(name, 0, 10.0f, 0);
    std::memcpy(e.description, description.data(), std::min(description.size(), sizeof e.description - 1));
    return e;
}

class AdvancedSonarControlsTest : public test::SonarDialogFixture {
protected:
    // Does not refresh, so a test can look at a dialog before its first refresh and decides itself
    // when the timer and the controls are brought up to date.
    std::unique_ptr<M> open(A kind) { return std::make_unique<M>(advancedSonarSpec(kind), services()); }
    // The values of the PulsePower commands of a subsystem.
    std::vector<float> levelsSent(int subsystem) {
        std::vector<float> out;
        for (const test::RecordedCommand& c : sent(PulsePowerMessage, subsystem)) {
            // A level command of another type than a set fails the test here, whichever test asked
            // for the levels.
            EXPECT_EQ(c.commandType, CommandSet);
            out.push_back(static_cast<float>(c.word()));
        }
        return out;
    }
    static std::string text(const M& m, int id) { return m.find(id)->text; }
};

// The box text that commitBox returns is what is in force after the commit, padded to three
// characters, not what was typed.
TEST_F(AdvancedSonarControlsTest, aTypedLevelIsClampedStoredInBothChannelsAndSentAtOnce) {
    useType(20);
    changeSlot(1, [](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = 50; });
    sonar->heartbeat();
    // Takes out what the set-up put in the sink, so that the commands looked at later come from
    // the dialog.
    sink.take();
    auto dialog = open(A::SS);
    struct Case {
        double typed;
        float stored;
        const char* shown;
    };
    // 150 is cut to 100 and -5 raised to 0. 42.4 is stored unrounded and only its display loses
    // the fraction, so the slot is compared with 42.4f and the box with " 42".
    for (const Case& c : {Case{150, 100, "100"}, Case{-5, 0, "  0"}, Case{42.4, 42.4f, " 42"}}) {
        EXPECT_EQ(dialog->commitBox(1070, c.typed), c.shown);
        EXPECT_EQ(slot(1).PulsePower[0], c.stored);
        EXPECT_EQ(slot(1).PulsePower[1], c.stored);
        EXPECT_FALSE(levelsSent(slot(1).SubSystem).empty()) << "typed " << c.typed << " goes at once";
    }
    // No number: nothing is sent and the level in force is shown again.
    EXPECT_EQ(dialog->commitBox(1070, std::nullopt), " 42");
    EXPECT_TRUE(levelsSent(-1).empty());
    // What the box shows stands over a stepped level still waiting.
    dialog->spin(259, -1);
    EXPECT_EQ(dialog->commitBox(1070, std::nullopt), " 42");
    // Far beyond the one-second wait: had the stepped level survived the commit, this refresh
    // would send it and the slot would no longer hold 42.4.
    clock.advance(5000);
    dialog->refresh();
    EXPECT_TRUE(levelsSent(-1).empty());
    EXPECT_EQ(slot(1).PulsePower[0], 42.4f);
}

// A step changes the box at once but the slot only later. Each click restarts the wait, and the
// send happens in a refresh once the wait is over, so a burst costs the sonar one change.
TEST_F(AdvancedSonarControlsTest, aSpinBurstGoesOutOnceASecondAfterItsLastClick) {
    useType(20);
    changeSlot(1, [](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = 50; });
    sonar->heartbeat();
    sink.take();
    auto dialog = open(A::SS);
    dialog->refresh();
    // Clicks fall at 0, 300 and 600 ms and the loop leaves the clock at 900. The refresh in
    // between must neither send early nor put the old level back in the box.
    for (const char* shown : {" 51", " 52", " 53"}) {
        dialog->spin(259, -1);  // the up arrow
        EXPECT_EQ(text(*dialog, 1070), shown) << "the box shows each step at once";
        dialog->refresh();
        clock.advance(300);
    }
    // The clock now reads 1600 ms. A wait counted from the first click would have run out already,
    // and one from the last click stands at exactly 1000, which is not yet enough.
    clock.advance(700);  // 1000 ms after the last click
    dialog->refresh();
    EXPECT_TRUE(levelsSent(-1).empty());
    EXPECT_EQ(slot(1).PulsePower[0], 50);
    // At 1001 ms the wait is exceeded and the refresh sends 53, the end of the burst, without 51
    // or 52 reaching the slot.
    clock.advance(1);
    dialog->refresh();
    EXPECT_EQ(slot(1).PulsePower[0], 53);
    EXPECT_EQ(slot(1).PulsePower[1], 53);
    EXPECT_FALSE(levelsSent(slot(1).SubSystem).empty());
    clock.advance(5000);
    dialog->refresh();
    EXPECT_TRUE(levelsSent(-1).empty()) << "one change for the burst";
    EXPECT_EQ(text(*dialog, 1070), " 53");

    // The down arrow stops at 0.
    changeSlot(1, [](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = 0; });
    // The refresh brings the 0 set behind the dialog's back into the box, so the step down starts
    // from 0 and not from 53.
    dialog->refresh();
    dialog->spin(259, 1);
    EXPECT_EQ(text(*dialog, 1070), "  0");
}

// Closing the dialog within the second must not lose the operator's last step, so the destructor
// sends what is still waiting. The sonar therefore has to outlive the dialog.
TEST_F(AdvancedSonarControlsTest, aSteppedLevelStillWaitingIsSentWhenTheDialogGoes) {
    useType(20);
    changeSlot(2, [](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = 80; });
    sonar->heartbeat();
    sink.take();
    auto dialog = open(A::SS);
    dialog->refresh();
    dialog->spin(1114, 1);  // the high frequency's down arrow
    // 200 ms is well inside the wait, so the refresh leaves the slot at 80 and the 79 seen later
    // can come from the destructor alone.
    clock.advance(200);
    dialog->refresh();
    EXPECT_EQ(slot(2).PulsePower[0], 80);
    dialog.reset();
    EXPECT_EQ(slot(2).PulsePower[0], 79);
    // One command is expected per channel: two when the subsystem has more than one transducer,
    // otherwise one.
    EXPECT_EQ(levelsSent(slot(2).SubSystem).size(), static_cast<size_t>(slot(2).Transducers > 1 ? 2 : 1));
}

TEST_F(AdvancedSonarControlsTest, aLevelComboSelectsFullAboveNinetyNineAndSendsTheChoice) {
    useType(41);
    auto dialog = open(A::Ulvain);
    struct Case {
        float level;
        int item;  // 0 " FULL", 1 " OFF"
    };
    // These levels sit around the switch: 99.5 and 99.99 still select " OFF" and 100 selects "
    // FULL", so the level is not rounded up before it is judged.
    for (const Case& c : {Case{99.5f, 1}, Case{100, 0}, Case{0, 1}, Case{99.99f, 1}, Case{100.5f, 0}}) {
        changeSlot(2, [&](SubsystemConfig& s) { s.PulsePower[0] = c.level; });
        // Makes sure the slot took the level as given, 100.5 included; if it had been clamped, the
        // case would test another level than it names.
        ASSERT_EQ(slot(2).PulsePower[0], c.level);
        dialog->refresh();
        const ui::FormControl* combo = dialog->find(1097);
        EXPECT_EQ(combo->items, (std::vector<std::string>{" FULL", " OFF"}));
        EXPECT_EQ(combo->value, c.item) << c.level;
    }
    changeSlot(1, [](SubsystemConfig& s) { s.PulsePower[0] = s.PulsePower[1] = 0; });
    sonar->heartbeat();
    sink.take();
    // 1098 is the low frequency's combo on slot 1, 1097 above the high frequency's on slot 2. The
    // first item writes 100 to both channels, the second writes 0.
    dialog->selectItem(1098, 0);
    EXPECT_EQ(slot(1).PulsePower[0], 100);
    EXPECT_EQ(slot(1).PulsePower[1], 100);
    EXPECT_FALSE(levelsSent(slot(1).SubSystem).empty());
    dialog->selectItem(1098, 1);
    EXPECT_EQ(slot(1).PulsePower[0], 0);
}

TEST_F(AdvancedSonarControlsTest, thePulseComboFollowsOverrideTheListAndOtherWriters) {
    useType(41);
    std::vector<PulseEntry> entries;
    // 35 entries are more than the combo offers, which gives the test indexes that exist in the
    // table but not in the list.
    for (int i = 0; i < 35; ++i) entries.push_back(describedPulse("P" + std::to_string(i), "Pulse " + std::to_string(i)));
    changeSlot(1, [](SubsystemConfig& c) { setFixedText(c.Pulse, "P1"); });
    deliver(test::makeReply(PulseTableMessage, static_cast<uint8_t>(slot(1).SubSystem), 0,
                            test::pulseTableBody(entries)));
    auto dialog = open(A::Ulvain);
    dialog->refresh();
    const ui::FormControl* combo = dialog->find(273);
    ASSERT_EQ(combo->items.size(), 30u) << "at most 30 entries";
    EXPECT_EQ(combo->items[3], "Pulse 3");
    // Checked before the selection because index 1 is right only while the slot still holds P1
    // after the table has arrived.
    ASSERT_EQ(fixedText(slot(1).Pulse), "P1");
    EXPECT_EQ(combo->value, 1);
    EXPECT_FALSE(combo->enabled) << "disabled until Override is on";

    dialog->enterState(1483, 1);
    dialog->click(1483);
    EXPECT_EQ(slot(1).manualPulseOverride, 1);
    // The combo becomes usable at the refresh after the override is stored; the click itself is
    // checked for the setting alone.
    dialog->refresh();
    EXPECT_TRUE(dialog->find(273)->enabled);

    sonar->heartbeat();
    sink.take();
    // The index picks the entry and its name is stored: item 4 reads "Pulse 4" and the slot gets
    // "P4".
    dialog->selectItem(273, 4);
    EXPECT_EQ(fixedText(slot(1).Pulse), "P4");
    EXPECT_FALSE(sent(PulseSelectMessage, slot(1).SubSystem).empty());
    // Beyond the offered entries nothing changes.
    for (int index : {30, 34, -1}) {
        dialog->selectItem(273, index);
        EXPECT_EQ(fixedText(slot(1).Pulse), "P4") << index;
    }
    // Another writer of the pulse (the transmit page): reselected at the next refresh.
    changeSlot(1, [](SubsystemConfig& c) { setFixedText(c.Pulse, "P7"); });
    dialog->refresh();
    EXPECT_EQ(dialog->find(273)->value, 7);
}

TEST_F(AdvancedSonarControlsTest, aListEndsAtItsFirstEmptyName) {
    useType(41);
    // The empty entry stands third, so the list must stop at two items and not skip over it to
    // "C".
    std::vector<PulseEntry> entries{describedPulse("A", "first"), describedPulse("B", "second"), PulseEntry{},
                                    describedPulse("C", "after the end")};
    // The table is addressed to slot 2's subsystem and fills 1608 alone; 273 belongs to slot 1,
    // for which no table has come.
    deliver(test::makeReply(PulseTableMessage, static_cast<uint8_t>(slot(2).SubSystem), 0,
                            test::pulseTableBody(entries)));
    auto dialog = open(A::Ulvain);
    dialog->refresh();
    EXPECT_EQ(dialog->find(1608)->items, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(dialog->find(273)->items.empty()) << "no list for the low frequency yet";
}

TEST_F(AdvancedSonarControlsTest, theTesmirModeRadiosSetThePulseCountOnTheTypeThatOffersThem) {
    useType(27);
    auto dialog = open(A::Tesmir);
    // The radios start hidden and the first refresh shows them, because whether the type offers
    // the choice is settled there.
    EXPECT_FALSE(dialog->find(M::kSinglePulse)->visible);
    dialog->refresh();
    EXPECT_TRUE(dialog->find(M::kSinglePulse)->visible);
    EXPECT_TRUE(dialog->find(M::kModeGroup)->visible);
    // One radio writes two fields that must agree: two pulses go with mode 1, one pulse with mode
    // 0.
    dialog->click(M::kDualPulse);
    EXPECT_EQ(slot(1).MultiPulseLimit, 2);
    EXPECT_EQ(slot(1).PulseMode, 1);
    dialog->click(M::kSinglePulse);
    EXPECT_EQ(slot(1).MultiPulseLimit, 1);
    EXPECT_EQ(slot(1).PulseMode, 0);
    // Without automatic pulse selection the radios are disabled.
    changeSlot(1, [](SubsystemConfig& c) { c.PulseReselect = -1; });
    dialog->refresh();
    EXPECT_FALSE(dialog->find(M::kDualPulse)->enabled);
    // The first dialog goes before the type changes, since a dialog may still send when it is
    // destroyed.
    dialog.reset();

    useType(33);
    auto other = open(A::Tesmir);
    other->refresh();
    EXPECT_FALSE(other->find(M::kSinglePulse)->visible) << "type 33 has no Mode choice";
}

TEST_F(AdvancedSonarControlsTest, theZVLLevelIsTheSubBottomsOnTheSubBottomTypes) {
    // Types 5 and 68 put the level on slot 0 and type 12 on slot 1. The same box id 1070 is used
    // for both, so committing 33 shows that the write follows slotOf and not the id.
    for (auto [type, expected] : {std::pair{5, 0}, std::pair{68, 0}, std::pair{12, 1}}) {
        useType(type);
        auto dialog = open(A::ZVL);
        EXPECT_EQ(dialog->slotOf(advancedSonarSpec(A::ZVL).rows[0]), expected) << type;
        EXPECT_FALSE(dialog->find(M::kDirectPathBox)->visible);
        dialog->commitBox(1070, 33);
        EXPECT_EQ(slot(expected).PulsePower[0], 33);
    }
}

TEST_F(AdvancedSonarControlsTest, onlyTheSSAndUlvainMembersShowToolTips) {
    useType(20);
    auto ss = open(A::SS);
    EXPECT_EQ(ss->toolTip(1070), "Low Frequency Transmit Level");
    // The arrows carry the same text as the box they step.
    EXPECT_EQ(ss->toolTip(259), "Low Frequency Transmit Level");
    EXPECT_EQ(ss->toolTip(1114), "High Frequency Transmit Level");
    EXPECT_EQ(ss->toolTip(1609), "Manually override the Selected High Frequency Transmit Pulse");
    EXPECT_EQ(ss->toolTip(1221), "Negative Trigger");
    // 1097 is a control of the Ulvain dialog, and 1219 below is unknown there: within these two
    // dialogs an id without a tip gives the "missing" text.
    EXPECT_EQ(ss->toolTip(1097), "missing toolTip: 1097");
    auto ulvain = open(A::Ulvain);
    EXPECT_EQ(ulvain->toolTip(1097), "Select the High Frequency Transmit Level");
    EXPECT_EQ(ulvain->toolTip(1483), "Manually override the Selected Low Frequency Transmit Pulse");
    EXPECT_EQ(ulvain->toolTip(1219), "missing toolTip: 1219");
    // These kinds answer with no tip at all for their controls, which differs from the "missing"
    // text of the two above.
    for (A kind : {A::AUV, A::Lumiro, A::Nemtor3, A::SLMPDF, A::Tesmir, A::VKR, A::ZVL}) {
        auto dialog = open(kind);
        for (const auto& [id, control] : dialog->controls()) EXPECT_FALSE(dialog->toolTip(id)) << id;
    }
}

// advancedSSControls against the diagnostics stand-in: the link stepped by the test.
class AdvancedSSDiagnosticsTest : public AdvancedSonarControlsTest {
protected:
    void connectDiag(float supplyVolts) {
        standin = std::make_unique<standin::DiagStandin>(standin::DiagStandinOptions{.supplyVolts = supplyVolts});
        ASSERT_TRUE(standin->start());
        link = std::make_unique<links::DiagInterface>(general, [this] {
            net::ConnectionSettings c;
            c.port = standin->port();
            return c;
        });
        link->setPassPauseMs(0);
        ASSERT_TRUE(link->begin());
        ASSERT_TRUE(stepUntil([&] { return link->getConnectionState().connected == 1; }));
    }
    // Steps the link before each check, so waiting is also what moves requests and answers; a
    // request made by the dialog goes nowhere until a test waits for something.
    bool stepUntil(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            link->step();
            return cond();
        });
    }
    // Like open(A::SS) but with the connected link in place of the fixture's own, so connectDiag
    // must come first.
    std::unique_ptr<M> openOnLink() {
        SonarDialogServices s{*sonar, sonar->commandsAfterChanges(), *link};
        s.systemType = SystemType{systemType};
        return std::make_unique<M>(advancedSonarSpec(A::SS), s);
    }
    // A request the stand-in received since the last one this looked for.
    bool received(uint16_t type, int32_t value) {
        // The search starts behind the last match and passes over requests that differ, so
        // expectations must be written in the order the requests are made. A failed search leaves
        // the position where it was.
        return stepUntil([&] {
            const auto commands = standin->commands();
            for (size_t i = seen; i < commands.size(); ++i) {
                if (commands[i].type == type && commands[i].value == value) {
                    seen = i + 1;
                    return true;
                }
            }
            return false;
        });
    }
    void TearDown() override {
        if (link) link->finish();
    }

    // Declared before the link so that it is destroyed after it; the link's settings callback
    // reads this pointer.
    std::unique_ptr<standin::DiagStandin> standin;
    std::unique_ptr<links::DiagInterface> link;
    size_t seen = 0;
};

TEST_F(AdvancedSSDiagnosticsTest, theControlsAppearWithTheLinkAndRequestPowerAndPolarity) {
    useType(20);
    auto dialog = std::make_unique<M>(advancedSonarSpec(A::SS), services());  // the link not started
    dialog->refresh();
    for (int id : {M::kFishPower, M::kPositive, M::kNegative, M::kTriggerGroup})
        EXPECT_FALSE(dialog->find(id)->visible) << id;

    connectDiag(48.0f);
    dialog = openOnLink();
    dialog->refresh();
    for (int id : {M::kFishPower, M::kPositive, M::kNegative, M::kTriggerGroup}) {
        EXPECT_TRUE(dialog->find(id)->visible) << id;
        EXPECT_TRUE(dialog->find(id)->enabled) << id;
    }
    // The check box needs its state entered before the click, while the polarity radios below are
    // clicked directly and each asks for its own value, 1 or -1.
    dialog->enterState(M::kFishPower, 1);
    dialog->click(M::kFishPower);
    EXPECT_TRUE(received(FishPowerMessage, 1));
    dialog->click(M::kPositive);
    EXPECT_TRUE(received(DiagTriggerMessage, 1));
    dialog->click(M::kNegative);
    EXPECT_TRUE(received(DiagTriggerMessage, -1));
    // After the refresh the controls must still show what was last asked for: negative polarity
    // and power on.
    dialog->refresh();
    EXPECT_EQ(dialog->find(M::kNegative)->value, 1);
    EXPECT_EQ(dialog->find(M::kFishPower)->value, 1);
}

TEST_F(AdvancedSSDiagnosticsTest, aNegativeSupplyDisablesTheControlsAndSwitchesTheFishOff) {
    useType(20);
    connectDiag(-12.0f);
    // The fish is switched on before the dialog opens, so that there is something for the dialog
    // to switch off.
    ASSERT_EQ(link->setFishPower(1), 0);
    // Waiting for the power-on also moves the search position past it, so the power-off looked for
    // at the end must be a later request.
    ASSERT_TRUE(received(FishPowerMessage, 1));
    auto dialog = openOnLink();
    dialog->refresh();
    for (int id : {M::kFishPower, M::kPositive, M::kNegative}) {
        EXPECT_TRUE(dialog->find(id)->visible) << id;
        EXPECT_FALSE(dialog->find(id)->enabled) << id;
    }
    EXPECT_EQ(link->getFishPower(), 0);
    EXPECT_TRUE(received(FishPowerMessage, 0));
    EXPECT_EQ(dialog->find(M::kFishPower)->value, 0);
}

}  // namespace
}  // namespace qv
