// The pulse calibration windows without their windows, on the fake clock: the buttons and the
// values they send, the offset and region converted to two-way times, the deferred send of a
// spin burst (and of a value still waiting when the dialog goes), the opening, frequency and
// Done steps of the two-frequency window, the one-frequency window's slot, the pulse combos
// offering only multi-pulse entries, and the calibrated displays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/calibration/PulseCalibration.h"
#include "display/views/DisplayState.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

namespace c = pulsecalctl;

// Each command becomes one line of text in a single list, so a test checks which commands went
// out, their values and their order with one comparison.
class RecordingLink final : public PulseCalibrationLink {
public:
    void requery() override { calls.emplace_back("requery"); }
    void selectSubsystem(int32_t subsystem) override { calls.push_back("select " + std::to_string(subsystem)); }
    void setSeafloorOffset(float ms) override { calls.push_back(timed("offset", ms)); }
    void setRegionSize(float ms) override { calls.push_back(timed("region", ms)); }
    void acceptCalibration() override { calls.emplace_back("accept"); }
    void useCalibration(int32_t use) override { calls.push_back("use " + std::to_string(use)); }
    void calibratePower(int32_t tenths) override { calls.push_back("power " + std::to_string(tenths)); }
    void sendPowerReset() override { calls.emplace_back("reset"); }
    void setCalibrationDone(int32_t done) override { calls.push_back("done " + std::to_string(done)); }

    // Three decimals hide float noise while still telling neighbouring values apart: 300 at a
    // sound speed of 1400 is 428.5714... ms and is recorded as "region 428.571".
    static std::string timed(const char* what, float ms) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %.3f", what, ms);
        return text;
    }
    // Grows until a test clears it. Opening a dialog already adds lines, so a test clears the list
    // just before the step it wants to look at.
    std::vector<std::string> calls;
};

// The services handed to a dialog refer to the members here, and a dialog may still send while it
// is destroyed. Tests therefore keep their dialogs in local variables, which go before the fixture
// does.
class PulseCalibrationTest : public ::testing::Test {
protected:
    // The sound speed is handed over as a function that reads the member at each call, so a test
    // can change it under an open dialog. Each stop of playback records how many asks the sonar
    // had received by then: a 0 means the stop came before the first one.
    PulseCalibrationServices services() {
        return {sonar, link, [this] { return soundSpeed; },
                [this] {
                    // What the sonar was told to transmit when playback stopped.
                    stops.push_back(sonar.asks.size());
                },
                [this](int32_t f) { frequencies.push_back(f); }};
    }
    // Opening waits on the program clock: the fake one is moved on until the dialog is made.
    template <class Dialog, class... Args>
    std::unique_ptr<Dialog> open(Args... args) {
        // The constructor waits for the fake clock to move, so it runs on a second thread while
        // this one moves the clock; made here, it would wait for ever. The test reads the shared
        // records only after get() has returned.
        auto made = std::async(std::launch::async, [&] { return std::make_unique<Dialog>(services(), args...); });
        // A wait of zero seconds only looks whether the dialog is ready. The time that passes for
        // the dialog is the fake clock's.
        EXPECT_TRUE(test::advanceUntil(
            clock, [&] { return made.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10, 5'000));
        std::unique_ptr<Dialog> dialog = made.get();
        return dialog;
    }
    // The description is made different from the name, so a test can tell which of the two a combo
    // shows and which one is stored in the slot.
    static std::shared_ptr<PulseList> pulses(std::initializer_list<std::pair<const char*, uint16_t>> entries) {
        auto list = std::make_shared<PulseList>();
        for (const auto& [name, packed] : entries) {
            PulseEntry e{};
            setFixedText(e.name, name);
            setFixedText(e.description, std::string(name) + " described");
            e.packedCount = packed;
            list->push_back(e);
        }
        return list;
    }

    // The clock comes before the object that puts it in force, and before everything else that may
    // read it: members are built in this order and destroyed in reverse.
    platform::FakeClock clock{5'000'000};
    platform::ScopedClock useClock{clock};
    test::MemorySonar sonar;
    RecordingLink link;
    float soundSpeed = 1500;
    std::vector<size_t> stops;
    std::vector<int32_t> frequencies;
};

// Power goes out in whole tenths, rounded as the box shows it: 12.34 shows 12.3 and sends 123,
// 12.36 shows 12.4 and sends 124.
TEST_F(PulseCalibrationTest, ButtonsSendTheirCommands) {
    auto dialog = open<multiPulseCalibration>(1);
    struct Case {
        double typed;
        const char* shown;
        const char* sent;
    };
    for (const Case& k : {Case{12.34, " 12.3", "power 123"}, Case{12.36, " 12.4", "power 124"},
                          Case{0, "  0.1", "power 1"}, Case{100, " 100.0", "power 1000"}}) {
        SCOPED_TRACE(k.typed);
        const ui::FormControl* box = dialog->find(c::kConvergenceBox);
        // commitBox is called directly here, so the test clamps to the box's range first. The
        // typed 0 becomes the minimum 0.1, which is sent as 1.
        EXPECT_EQ(dialog->commitBox(c::kConvergenceBox, std::clamp(k.typed, box->min, box->max)), k.shown);
        link.calls.clear();
        dialog->click(c::kCalibratePower);
        EXPECT_EQ(link.calls, std::vector<std::string>{k.sent});
    }
    link.calls.clear();
    for (int button : {c::kResetPower, c::kAcceptCalibration, c::kUseLastAccepted, c::kUseFactorySettings})
        dialog->click(button);
    // Four buttons make six commands: a reset first sends power 0, and accepting also switches to
    // the accepted calibration with "use 1".
    EXPECT_EQ(link.calls, (std::vector<std::string>{"power 0", "reset", "accept", "use 1", "use 1", "use 0"}));
}

// The time sent is 2000 * distance / sound speed, in milliseconds there and back: 15 at 1500 gives
// 20, and 350 at 1400 gives 500.
TEST_F(PulseCalibrationTest, OffsetAndRegionGoOutAsTwoWayTimes) {
    auto dialog = open<multiPulseCalibration>(1);
    struct Case {
        float soundSpeed;
        int box;
        double typed;
        const char* shown;
        const char* sent;
    };
    const Case cases[] = {
        {1500, c::kOffsetBox, 15, "  15", "offset 20.000"},
        {1500, c::kRegionBox, 75, "  75", "region 100.000"},
        // Kept in the box; the controller ignores a region under a millisecond.
        {1500, c::kRegionBox, 0, "   0", "region 0.000"},
        // The largest values at the slowest water stay far inside the record's 16-bit tenths.
        {1400, c::kOffsetBox, 350, " 350", "offset 500.000"},
        {1400, c::kRegionBox, 300, " 300", "region 428.571"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // Set after the dialog was opened: the conversion has to use the speed in force at the
        // commit, not the one at opening.
        soundSpeed = k.soundSpeed;
        link.calls.clear();
        EXPECT_EQ(dialog->commitBox(k.box, k.typed), k.shown);
        // A typed value goes out at once and alone, without a refresh and without the wait that
        // spin clicks have.
        EXPECT_EQ(link.calls, std::vector<std::string>{k.sent});
    }
    // No number: the value kept goes again.
    link.calls.clear();
    // The 350 comes from the fourth case, and the sound speed is still the 1400 of the last one,
    // hence 500 ms again.
    EXPECT_EQ(dialog->commitBox(c::kOffsetBox, std::nullopt), " 350");
    EXPECT_EQ(link.calls, std::vector<std::string>{"offset 500.000"});
}

TEST_F(PulseCalibrationTest, SpinBurstGoesOutOnceASecondAfterItsLastClick) {
    auto dialog = open<multiPulseCalibration>(1);
    // The values last sent start unset: the first refresh sends what the dialog shows.
    link.calls.clear();
    dialog->refresh();
    // The region box starts at 100 here, and 2000 * 100 / 1500 is 133.333.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"offset 0.000", "region 133.333"}));
    link.calls.clear();
    dialog->refresh();
    EXPECT_TRUE(link.calls.empty());

    // The refreshes fall 400 ms after a click, inside the wait, so none of them may send an
    // intermediate value.
    for (int i = 0; i < 3; ++i) {
        dialog->spin(c::kOffsetSpin, -1);  // up
        clock.advance(400);
        dialog->refresh();
    }
    // Both boxes share one wait. The last offset click is 400 ms old here, so 1000 ms later it is
    // 1400 ms old, yet the offset is still held back because this region click started the wait
    // anew.
    dialog->spin(c::kRegionSpin, 1);  // down
    EXPECT_EQ(dialog->find(c::kOffsetBox)->text, "   3") << "each step is shown at once";
    EXPECT_EQ(dialog->find(c::kRegionBox)->text, "  99");
    clock.advance(1000);
    dialog->refresh();
    EXPECT_TRUE(link.calls.empty()) << "1000 ms after the last click is not yet more than 1000";
    clock.advance(1);
    dialog->refresh();
    // Only the end values go out, as a pair: 3 becomes 4 ms and 99 becomes 132 ms.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"offset 4.000", "region 132.000"}));
    // Spins keep to their ranges.
    for (int i = 0; i < 3; ++i) dialog->spin(c::kOffsetSpin, 1);
    EXPECT_EQ(dialog->seafloorOffset(), 0.0f);
    // More clicks than the range has room for: the spin stops at 1.0, although a typed value may
    // go down to 0.1.
    for (int i = 0; i < 102; ++i) dialog->spin(c::kConvergenceSpin, 1);
    EXPECT_EQ(dialog->find(c::kConvergenceBox)->text, "  1.0");
}

// Closing must not lose a click whose second has not run out. Both values go, even the unchanged
// offset, and with done() they go before "done 1", so the calibration is not ended with the old
// region. Destroying the dialog after done() sends nothing more.
TEST_F(PulseCalibrationTest, AValueStillWaitingIsSentWhenTheDialogGoes) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done);
        auto dialog = open<multiPulseCalibration>(1);
        dialog->refresh();
        // A step of -1 raises the value: 100 becomes 101, which is 134.667 ms.
        dialog->spin(c::kRegionSpin, -1);
        link.calls.clear();
        if (done) dialog->done();
        dialog.reset();
        const std::vector<std::string> sent{"offset 0.000", "region 134.667"};
        if (done) EXPECT_EQ(link.calls, (std::vector<std::string>{sent[0], sent[1], "done 1"}));
        else EXPECT_EQ(link.calls, sent) << "closed by its command or the frame's end";
        clock.advance(2000);
    }
}

TEST_F(PulseCalibrationTest, OneFrequencyWindowCalibratesTheModelsSlot) {
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        link.calls.clear();
        sonar.slot(slot).AGC[0] = 1;
        auto dialog = open<multiPulseCalibration>(slot);
        // Only the window for slot 2 has to select its subsystem, 21, before it reports the
        // calibration as not done.
        const std::vector<std::string> opening =
            slot == 2 ? std::vector<std::string>{"requery", "select 21", "done 0"} : std::vector<std::string>{"requery", "done 0"};
        EXPECT_EQ(link.calls, opening);
        dialog->refresh();
        EXPECT_EQ(dialog->find(c::kAgc)->value, 1);
        EXPECT_EQ(dialog->find(c::kRegionBox)->text, " 100");

        // AGC goes to both channels of the calibrated slot.
        dialog->enterState(c::kAgc, 0);
        dialog->click(c::kAgc);
        EXPECT_EQ(sonar.slot(slot).AGC[0], 0);
        EXPECT_EQ(sonar.slot(slot).AGC[1], 0);
        EXPECT_EQ(sonar.asks.back(), std::vector<int>{slot});

        link.calls.clear();
        dialog->done();
        EXPECT_EQ(link.calls, std::vector<std::string>{"done 1"});
        // Slot 1 is marked for reselection by either window, slot 2 only by its own.
        EXPECT_EQ(sonar.slot(1).PulseReselect, 1);
        EXPECT_EQ(sonar.slot(2).PulseReselect, slot == 2 ? 1 : 0);
        EXPECT_TRUE(stops.empty()) << "this window switches no transmission on";
        // The fixture serves both rounds: without this the mark from the first round would satisfy
        // the check in the second.
        sonar.slot(1).PulseReselect = 0;
    }
}

// Frequency 20 belongs to slot 1 and 21 to slot 2. Opening turns on the one whose PulseMode is
// set, turns the other off, and falls back to the low one, setting its PulseMode, when neither is
// set.
TEST_F(PulseCalibrationTest, MardisOpensOnTheFrequencyThatRunsMultiplePulses) {
    struct Case {
        int lowMode, highMode;
        int radio;
        int32_t frequency;
        int lowOn, highOn, lowModeAfter;
    };
    const Case cases[] = {
        {0, 1, PulseCalibrationMardis::kHigh, 21, 0, 1, 0},
        {1, 0, PulseCalibrationMardis::kLow, 20, 1, 0, 1},
        {0, 0, PulseCalibrationMardis::kLow, 20, 1, 0, 1},  // neither: the low one runs them
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frequency);
        sonar.clear();
        stops.clear();
        frequencies.clear();
        link.calls.clear();
        sonar.slot(1).PulseMode = k.lowMode;
        sonar.slot(2).PulseMode = k.highMode;
        // Only slot 1 gets these values, yet the row that opens on the high frequency shows 12 and
        // 40 too: the boxes are filled from slot 1 whichever frequency runs.
        sonar.slot(1).CalibrationOffset = 12;
        sonar.slot(1).CalibrationRegion = 40;
        auto dialog = open<PulseCalibrationMardis>();
        EXPECT_EQ(dialog->radio(), k.radio);
        EXPECT_EQ(dialog->frequency(), k.frequency);
        EXPECT_EQ(sonar.slot(1).SonarOn, k.lowOn);
        EXPECT_EQ(sonar.slot(2).SonarOn, k.highOn);
        EXPECT_EQ(sonar.slot(1).PulseMode, k.lowModeAfter);
        // Both slots go in a single ask, so one frequency goes off and the other on together.
        EXPECT_EQ(sonar.asks, (std::vector<std::vector<int>>{{1, 2}}));
        EXPECT_EQ(stops, std::vector<size_t>{0}) << "playback stops before a frequency transmits";
        // The callback gets 1 for frequency 20 and 2 for 21.
        EXPECT_EQ(frequencies, std::vector<int32_t>{k.frequency - 19});
        const std::string f = "select " + std::to_string(k.frequency);
        // Each frequency has to be selected before its "done 0", which leaves 21 selected, so the
        // running one is selected once more at the end.
        EXPECT_EQ(link.calls, (std::vector<std::string>{f, "select 20", "done 0", "select 21", "done 0", f}));
        EXPECT_EQ(dialog->find(k.radio == PulseCalibrationMardis::kHigh ? c::kHighRadio : c::kLowRadio)->value, 1);
        dialog->refresh();
        EXPECT_EQ(dialog->find(c::kOffsetBox)->text, "  12");
        EXPECT_EQ(dialog->find(c::kRegionBox)->text, "  40");
        EXPECT_EQ(dialog->find(c::kHighPulseList)->enabled, k.radio == PulseCalibrationMardis::kHigh);
        EXPECT_EQ(dialog->find(c::kLowPulseList)->enabled, k.radio == PulseCalibrationMardis::kLow);
    }
}

TEST_F(PulseCalibrationTest, MardisFrequencyRadiosSwitchOnceAndSelectEachTime) {
    auto dialog = open<PulseCalibrationMardis>();
    ASSERT_EQ(dialog->radio(), PulseCalibrationMardis::kLow);
    stops.clear();
    frequencies.clear();
    sonar.asks.clear();
    link.calls.clear();

    dialog->click(c::kHighRadio);
    // The second click finds the high frequency already running: it selects the subsystem again
    // but stops no playback and asks nothing of the sonar.
    dialog->click(c::kHighRadio);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"select 21", "select 21"}));
    EXPECT_EQ(sonar.asks.size(), 1u);
    EXPECT_EQ(stops, std::vector<size_t>{0});
    EXPECT_EQ(frequencies, std::vector<int32_t>{2});
    // References into the sonar's records, so the checks after the next click read the new values
    // through them.
    const SubsystemConfig& low = sonar.slot(1);
    const SubsystemConfig& high = sonar.slot(2);
    EXPECT_EQ(std::tuple(low.SonarOn, low.PulseMode, low.MultiPulseLimit), std::tuple(0, 0, 3));
    EXPECT_EQ(std::tuple(high.SonarOn, high.PulseMode, high.MultiPulseLimit), std::tuple(1, 1, 1));
    EXPECT_EQ(dialog->calibratedSlot(), 2);
    EXPECT_EQ(dialog->find(c::kHighRadio)->value, 1);
    EXPECT_EQ(dialog->find(c::kLowRadio)->value, 0);

    link.calls.clear();
    dialog->click(c::kLowRadio);
    EXPECT_EQ(link.calls, std::vector<std::string>{"select 20"});
    // The 1 is the ask made by the switch to high: the second stop also came before the ask of its
    // own switch.
    EXPECT_EQ(stops, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(frequencies, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(std::tuple(low.SonarOn, low.PulseMode, low.MultiPulseLimit), std::tuple(1, 1, 3));
    EXPECT_EQ(std::tuple(high.SonarOn, high.PulseMode, high.MultiPulseLimit), std::tuple(0, 0, 1));
    dialog->refresh();
    EXPECT_TRUE(dialog->find(c::kLowPulseList)->enabled);
    EXPECT_FALSE(dialog->find(c::kHighPulseList)->enabled);
}

TEST_F(PulseCalibrationTest, MardisDoneStopsBothFrequenciesAndKeepsTheRegion) {
    auto dialog = open<PulseCalibrationMardis>();
    // A stored region of 0 goes out as the smallest the sonar takes, and the box shows it.
    link.calls.clear();
    dialog->refresh();
    // The stored 0 is raised to 1, and 2000 * 1 / 1500 is 1.333 ms.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"offset 0.000", "region 1.333"}));
    EXPECT_EQ(dialog->find(c::kRegionBox)->text, "   1");
    dialog->commitBox(c::kOffsetBox, 25);
    dialog->commitBox(c::kRegionBox, 60);
    link.calls.clear();
    dialog->done();
    // One offset and one region serve both frequencies, so both slots must hold them, whichever
    // one was running.
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        const SubsystemConfig& s = sonar.slot(slot);
        EXPECT_EQ(s.CalibrationOffset, 25.0f);
        EXPECT_EQ(s.CalibrationRegion, 60.0f);
        EXPECT_EQ(s.PulseReselect, 1);
        EXPECT_EQ(s.SonarOn, 0);
    }
    // Guards the index below, which would wrap round with fewer than two asks. Done asks for each
    // slot separately, the low one first.
    ASSERT_GE(sonar.asks.size(), 2u);
    EXPECT_EQ(sonar.asks[sonar.asks.size() - 2], (std::vector<int>{1}));
    EXPECT_EQ(sonar.asks.back(), (std::vector<int>{2}));
    // "done 1" applies to the selected subsystem, so a select goes before each.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"select 20", "done 1", "select 21", "done 1"}));
}

TEST_F(PulseCalibrationTest, PulseCombosOfferOnlyMultiPulseEntries) {
    // Of these packed counts 32 and 64 are offered, 0 and 16 are not. The offered list is thus
    // shorter than the sonar's, and positions in the two differ.
    sonar.pulses[1] = pulses({{"Single", 0}, {"Two", 32}, {"One", 16}, {"Four", 64}});
    setFixedText(sonar.slot(1).Pulse, "Four");
    auto mardis = open<PulseCalibrationMardis>();
    mardis->refresh();
    EXPECT_TRUE(mardis->find(c::kLowPulseList)->items.empty()) << "both lists or neither";
    // Nothing in this list is offered, but its arrival is what lets the low combo fill.
    sonar.pulses[2] = pulses({{"High one", 0}});
    mardis->refresh();
    const ui::FormControl* low = mardis->find(c::kLowPulseList);
    EXPECT_EQ(low->items, (std::vector<std::string>{"Two described", "Four described"}));
    // "Four" is fourth in the sonar's list but second among the offered entries, and the selection
    // counts the offered ones.
    EXPECT_EQ(low->value, 1);
    EXPECT_TRUE(mardis->find(c::kHighPulseList)->items.empty());

    sonar.asks.clear();
    // Item 0 has to lead back to "Two", the second entry of the sonar's list; the slot stores its
    // name, not the description shown.
    mardis->selectItem(c::kLowPulseList, 0);
    EXPECT_EQ(fixedText(sonar.slot(1).Pulse), "Two");
    EXPECT_EQ(sonar.asks, (std::vector<std::vector<int>>{{1}}));
    // Position 2 exists in the sonar's list of four but not among the two offered, so it must
    // change nothing. The same holds for any choice in the empty high combo.
    mardis->selectItem(c::kLowPulseList, 2);  // beyond the offered entries
    mardis->selectItem(c::kHighPulseList, 0);
    EXPECT_EQ(sonar.asks.size(), 1u);

    auto single = open<multiPulseCalibration>(1);
    single->refresh();
    EXPECT_EQ(single->find(c::kPulseList)->items, (std::vector<std::string>{"Two described", "Four described"}));
}

// Slot 1 is shown on display channel 0 and slot 2 on channel 1. The two-frequency window prepares
// both; its slot of 0 only labels the trace.
TEST_F(PulseCalibrationTest, OpeningPreparesTheCalibratedDisplays) {
    struct Case {
        bool mardis;
        int slot;
        std::vector<int> prepared;
    };
    for (const Case& k : {Case{true, 0, {0, 1}}, Case{false, 1, {0}}, Case{false, 2, {1}}}) {
        SCOPED_TRACE(k.slot);
        DisplayState state;
        // Every channel starts with values unlike the prepared ones, so a channel left alone can
        // be told from one that was set.
        for (WaterfallChannelSettings& channel : state.channels) {
            channel.slantRange = 1;
            channel.speedCorrect = 1;
            channel.rowsPerLine = {1, 3};
        }
        std::unique_ptr<PulseCalibrationForm> dialog;
        if (k.mardis) dialog = open<PulseCalibrationMardis>();
        else dialog = open<multiPulseCalibration>(k.slot);
        // The settings change within this call, with no refresh needed. The state is declared
        // before the dialog and so outlives it.
        dialog->setDisplayState(&state);
        for (int i = 0; i < DisplayState::kViewChannels; ++i) {
            const WaterfallChannelSettings& channel = state.channels[static_cast<size_t>(i)];
            const bool prepared = std::ranges::find(k.prepared, i) != k.prepared.end();
            EXPECT_EQ(channel.slantRange, prepared ? 0 : 1) << i;
            EXPECT_EQ(channel.speedCorrect, prepared ? 0 : 1) << i;
            EXPECT_EQ(channel.rowsPerLine, prepared ? (std::array<int32_t, 2>{2, 2}) : (std::array<int32_t, 2>{1, 3})) << i;
        }
    }
}

}  // namespace
}  // namespace qv
