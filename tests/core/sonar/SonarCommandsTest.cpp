/*
 * Checks which commands the sonar controller sends when its configuration records are applied, and
 * in what order. A test writes a slot's record, runs a pass and reads the commands from a
 * recording sink. An unforced pass compares the record with the copy last sent and sends
 * differences, so most tests first run a forced pass and empty the sink. Replies delivered to the
 * controller supply the pulse tables that automatic selection and coupling work from. Expected
 * lines give name, type number, set or get, subsystem, channel, body size and the body in hex
 * without its trailing zeros.
 */
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

class SonarCommandsTest : public SonarControllerTest {
protected:
    // Slot 1 of a side-scan type, fully sent once so that later passes send differences.
    void startSideScan(int type = 4) {
        // The type comes first, because the pass decides by it what to send. Taking the sink's
        // content drops the forced pass's commands, so a test sees only what follows.
        setType(type);
        controller->setSubsystemConfig(controlledSlot(20, 2, 75.0f, "P1"), 1);
        controller->applySubsystemConfig(1, true);
        sink.take();
    }
    // Changes slot 1, runs one unforced pass and returns its commands without the two closing
    // queries. The callback returns true to report the record as changed.
    std::vector<std::string> changeAndApply(const std::function<void(SubsystemConfig&)>& change) {
        controller->changeSubsystemConfig(1, [&](SubsystemConfig& c) {
            change(c);
            return true;
        });
        controller->applySubsystemConfig(1, false);
        std::vector<std::string> lines = sink.takeLines();
        // Every pass of a present slot ends with the two rate queries.
        EXPECT_GE(lines.size(), 2u);
        // EXPECT_GE does not stop the function, and size() - 2 on a shorter list would wrap round
        // to a huge index.
        if (lines.size() >= 2) {
            EXPECT_EQ(lines[lines.size() - 2], "PingRateMessage 124 get 20 0 0 -");
            EXPECT_EQ(lines.back(), "AdcRateMessage 142 get 20 0 0 -");
            lines.resize(lines.size() - 2);
        }
        return lines;
    }
};

// One command for each of the 16 channels of subsystem 101, with an empty body.
std::vector<std::string> auxLines() {
    std::vector<std::string> l;
    for (int c = 0; c < 16; ++c) l.push_back("AuxChannelCommandMessage 2061 set 101 " + std::to_string(c) + " 0 -");
    return l;
}

TEST_F(SonarCommandsTest, AnUnforcedPassSendsWhatChangedAndNothingElse) {
    using L = std::vector<std::string>;
    // Bodies are little-endian, and ranges, rates and gains are sent in thousandths: a08601 is
    // 100000 for range 100, 1027 is 10000 for rate 10, and d007 is 2000 for gain 2.0. Power 9001
    // is 400 tenths of a percent, from 50 percent overall times the slot's 80, or from 40 for one
    // transducer times 100 overall. A "-" after a size of 4 means four zero bytes.
    struct Case {
        const char* what;
        std::function<void(SubsystemConfig&)> change;
        L expected;
    } cases[] = {
        {"range", [](auto& c) { c.PingRate = 100; }, {"RangeMessage 128 set 20 0 4 a08601"}},
        {"rate", [](auto& c) { c.RangeOrRate = 0; c.PingRate = 10; },
         {"PingRateMessage 124 set 20 0 4 1027"}},
        {"divisor outside 1..4: the plain range", [](auto& c) { c.PingRateDivisor = 0.5f; },
         {"RangeMessage 128 set 20 0 4 f82401"}},
        {"overall power: every transducer", [](auto& c) { c.OverallPulsePower = 50; },
         {"PulsePowerMessage 121 set 20 0 4 9001", "PulsePowerMessage 121 set 20 1 4 9001"}},
        {"one transducer", [](auto& c) { c.PulsePower[1] = 40; },
         {"PulsePowerMessage 121 set 20 1 4 9001"}},
        {"gain of channel 0", [](auto& c) { c.ADCGain[0] = 2.0f; },
         {"AdcGainMessage 140 set 20 0 4 d007", "AgcMessage 141 set 20 0 4 -"}},
        {"channel 1 off: enable sent at both places",
         [](auto& c) { c.Enable[1] = 0; },
         {"ChannelEnableMessage 83 set 20 1 4 -", "ChannelEnableMessage 83 set 20 1 4 -"}},
        {"data type per channel", [](auto& c) { c.DataType = 5; },
         {"DataTypeMessage 1080 set 20 0 4 05", "DataTypeMessage 1080 set 20 1 4 05"}},
        {"direct path on both channels", [](auto& c) { c.DirectPath = 1; },
         {"DirectPathMessage 101 set 20 0 4 01", "DirectPathMessage 101 set 20 1 4 01"}},
        {"option trigger", [](auto& c) { c.OptionTrigger = 2; },
         {"OptionTriggerMessage 1005 set 0 0 4 01"}},
        {"option trigger not above 0", [](auto& c) { c.OptionTrigger = -1; }, {}},
        {"auxiliary channel command", [](auto& c) { c.AuxChannelCommand = 1; }, auxLines()},
        {"trigger while automatic triggering is on", [](auto& c) { c.Trigger = 1; }, {}},
        {"pulse", [](auto& c) { setFixedText(c.Pulse, "P2"); },
         {"PulseSelectMessage 123 set 20 0 256 5032"}},
        {"empty pulse", [](auto& c) { setFixedText(c.Pulse, ""); }, {}},
        {"transmit off", [](auto& c) { c.SonarOn = 0; }, {"PingEnableMessage 120 set 20 0 4 -"}},
        {"health query", [](auto& c) { c.HealthQueryRequest = 1; },
         {"SonarHealthMessage 40 get 0 0 0 -", "ExtendedStatusMessage 444 get 0 0 0 -"}},
        {"pulse mode on a side-scan slot", [](auto& c) { c.PulseMode = 2; }, {}},
        {"alternate pulse on a side-scan type", [](auto& c) { setFixedText(c.AlternatePulse, "A"); }, {}},
        {"calibration value", [](auto& c) { c.CalibrationValue[0] = 9; }, {}},
        {"window: no command, only the sample-count request", [](auto& c) { c.ADCDepth = 50; }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new controller per row has no last-sent copy, so a change made in one row cannot show
        // up as a difference in the next.
        controller = std::make_unique<SonarController>(
            SonarControllerDeps{sink, app, general, host, nullptr, &bathy});
        startSideScan();
        EXPECT_EQ(changeAndApply(k.change), k.expected);
    }
    // Concerns the last row's controller: the new depth sends no command but leaves a sample-count
    // request on slot 1, and on no other slot checked here.
    EXPECT_TRUE(controller->sampleCountRequested(1));
    EXPECT_FALSE(controller->sampleCountRequested(2));
}

TEST_F(SonarCommandsTest, TheHealthQueryIsClearedInTheRecordAndNotSentForPlayback) {
    startSideScan();
    changeAndApply([](auto& c) { c.HealthQueryRequest = 1; });
    EXPECT_EQ(controller->getSubsystemConfig(1).HealthQueryRequest, 0);

    // Type 0 is playback. The request is cleared there as well, although nothing was sent, so it
    // does not linger in the record.
    startSideScan(0);
    EXPECT_EQ(changeAndApply([](auto& c) { c.HealthQueryRequest = 1; }), std::vector<std::string>{});
    EXPECT_EQ(controller->getSubsystemConfig(1).HealthQueryRequest, 0);
}

TEST_F(SonarCommandsTest, AuxiliaryCommandAndConfigurationStartAreNotSentForTheInterfaceType) {
    startSideScan(29);
    EXPECT_EQ(changeAndApply([](auto& c) { c.AuxChannelCommand = 3; }), std::vector<std::string>{});
    // Changing the input channels forces the whole pass, which on other types begins with the
    // configuration start command.
    changeAndApply([](auto& c) { c.InputChannels = 1; });  // forced, yet no configuration start
    controller->applySubsystemConfig(1, true);
    for (const auto& [type, command] : sink.takeKinds()) EXPECT_NE(type, ConfigurationStartMessage);
}

TEST_F(SonarCommandsTest, AChangeOfInputChannelsForcesTheWholePass) {
    startSideScan();
    // The changed channel count makes an unforced pass behave like a forced one. It opens with the
    // configuration start and the two pulse queries, and it repeats the transmit command although
    // SonarOn did not change.
    const auto lines = changeAndApply([](auto& c) { c.InputChannels = 1; c.Transducers = 1; });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ConfigurationStartMessage 133 set 20 0 4 -");
    EXPECT_EQ(lines[1], "PulseListMessage 122 get 20 0 4 1e");
    EXPECT_EQ(lines[2], "PulseTableMessage 132 get 20 0 4 1e");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PingEnableMessage 120 set 20 0 4 01"), lines.end());
}

TEST_F(SonarCommandsTest, SlotsThatSendNothing) {
    setType(4);
    // These passes are all forced, so silence comes from the slot being refused, not from a lack
    // of differences. Even the two rate queries are left out.
    controller->applySubsystemConfig(1, true);  // never written: not in use
    SubsystemConfig fresh;                       // SubSystem -1
    fresh.EnableControl = 1;
    fresh.Present = 1;
    controller->setSubsystemConfig(fresh, 2);
    controller->applySubsystemConfig(2, true);
    // Apart from its subsystem number 129, this slot is set up like the ones that do send.
    SubsystemConfig high = controlledSlot(129, 2, 50, "X");
    controller->setSubsystemConfig(high, 3);
    controller->applySubsystemConfig(3, true);
    // Slot numbers outside the controller's range, on either side, are ignored.
    controller->applySubsystemConfig(7, true);
    controller->applySubsystemConfig(-1, true);
    EXPECT_TRUE(sink.take().empty());
}

TEST_F(SonarCommandsTest, RemoteFileNameExtendedModeAndPulseModeAreNeverForced) {
    setType(49);
    SubsystemConfig s = controlledSlot(0, 1, 100, "SB");
    setFixedText(s.RemoteBaseName, "D:\\Survey\\");
    // The base name has 10 characters and this adds 255, which makes 265. The command carries the
    // first 255 and a closing zero, 256 bytes in all.
    setFixedText(s.RemoteFileName, std::string(255, 'f'));
    s.ExtendedMode = 3;
    s.PulseMode = 1;
    controller->setSubsystemConfig(s, 0);
    controller->applySubsystemConfig(0, true);
    const auto first = sink.take();
    // The first pass sends the name because it differs from what was last sent, not because the
    // pass is forced.
    const auto remote = std::find_if(first.begin(), first.end(),
                                     [](auto& c) { return c.type == RemoteFileNameMessage; });
    ASSERT_NE(remote, first.end());
    ASSERT_EQ(remote->body.size(), 256u);
    EXPECT_EQ(remote->body[255], 0);  // base name and file name cut to 255 characters
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(remote->body.data()), 10), "D:\\Survey\\");

    // Forced again with nothing changed: these three go out only on a difference, so they must be
    // missing now.
    controller->applySubsystemConfig(0, true);
    for (const auto& c : sink.take()) {
        EXPECT_NE(c.type, RemoteFileNameMessage);
        EXPECT_NE(c.type, ExtendedModeMessage);
        EXPECT_NE(c.type, PulseModeMessage);
    }
}

TEST_F(SonarCommandsTest, TransmitOnSetsSinglePulseDisplayForTheDualFrequencySubBottom) {
    setType(49);
    SubsystemConfig s = controlledSlot(0, 1, 100, "SB");
    controller->setSubsystemConfig(s, 0);
    controller->applySubsystemConfig(0, true);
    EXPECT_TRUE(transmit.singlePulseDisplay());  // transmitting without an alternate pulse
    // With an alternate pulse selected, the next transmit-on command has to take the single-pulse
    // display off again.
    setFixedText(s.AlternatePulse, "ALT");
    controller->setSubsystemConfig(s, 0);
    controller->applySubsystemConfig(0, true);
    EXPECT_FALSE(transmit.singlePulseDisplay());
    EXPECT_EQ(bathy.clears, 0);
}

TEST_F(SonarCommandsTest, TransmitOnAsksTheBathymetricSubsystemForItsArrays) {
    setType(27);  // bathymetry on the low frequency, subsystem 20
    SubsystemConfig low = controlledSlot(20, 2, 100, "B");
    // Both slots start with transmit off, so that switching it on later is the one difference left
    // for the passes under test.
    low.SonarOn = 0;
    SubsystemConfig high = controlledSlot(21, 2, 100, "H");
    high.SonarOn = 0;
    controller->setSubsystemConfig(low, 1);
    controller->setSubsystemConfig(high, 2);
    controller->applySubsystemConfig(1, false);
    controller->applySubsystemConfig(2, false);  // first passes: forced by EnableControl
    sink.take();
    // Starts the count afresh, so only the transmit-on passes below are in it.
    bathy.clears = 0;
    low.SonarOn = high.SonarOn = 1;
    controller->setSubsystemConfig(low, 1);
    controller->setSubsystemConfig(high, 2);
    controller->applySubsystemConfig(1, false);
    // The array queries go out before the transmit command, and only for subsystem 20; the pass of
    // subsystem 21 below has just the transmit command and the two closing queries.
    EXPECT_EQ(sink.takeKinds(), (std::vector<std::pair<uint16_t, uint8_t>>{
                                    {ArrayInfoMessage, CommandGet},
                                    {ArrayCalibrationMessage, CommandGet},
                                    {ArrayCalibrationMessage, CommandGet},
                                    {PingEnableMessage, CommandSet},
                                    {PingRateMessage, CommandGet},
                                    {AdcRateMessage, CommandGet}}));
    controller->applySubsystemConfig(2, false);
    EXPECT_EQ(sink.takeKinds(), (std::vector<std::pair<uint16_t, uint8_t>>{
                                    {PingEnableMessage, CommandSet},
                                    {PingRateMessage, CommandGet},
                                    {AdcRateMessage, CommandGet}}));
    EXPECT_EQ(bathy.clears, 2);
}

TEST_F(SonarCommandsTest, TriggerAndCouplingOnlyWithoutAutomaticTriggering) {
    startSideScan();
    // The trigger settings are shared by the slots and kept apart from the slot records. While
    // automatic triggering is on, a changed Trigger sends nothing, so it is switched off first.
    TriggerSelection t = controller->getSelectedSubsystem();
    t.AutoTriggering = 0;
    controller->setSelectedSubsystem(t);
    // The coupling body is three 32-bit values: 0x14 is subsystem 20, then ratio 1, then delay 2
    // as 2000 thousandths.
    EXPECT_EQ(changeAndApply([](auto& c) { c.Trigger = 1; c.CouplingDelay = 2; }),
              (std::vector<std::string>{"TriggerModeMessage 125 set 20 0 4 01",
                                        "CouplingMessage 129 set 20 0 12 1400000001000000d007"}));
}

TEST_F(SonarCommandsTest, ResponderPass) {
    controller->applyResponderConfig(true);
    auto sent = sink.take();
    // 17 channels on each of subsystems 100 and 101, one on 102, and the responder record at the
    // end: 36 commands.
    ASSERT_EQ(sent.size(), 17u * 2 + 1 + 1);
    for (int c = 0; c < 17; ++c) {
        // The two subsystems take turns channel by channel, so channel c is found at positions 2c
        // and 2c + 1.
        EXPECT_EQ(sent[2 * c].line(), "ChannelEnableMessage 83 set 100 " + std::to_string(c) + " 4 01");
        EXPECT_EQ(sent[2 * c + 1].line(), "ChannelEnableMessage 83 set 101 " + std::to_string(c) + " 4 01");
    }
    EXPECT_EQ(sent[34].line(), "ChannelEnableMessage 83 set 102 0 4 01");
    EXPECT_EQ(sent[35].type, ResponderConfigMessage);
    EXPECT_EQ(sent[35].subsystem, SubsystemResponder);
    ASSERT_EQ(sent[35].body.size(), 136u);
    // word() takes a byte offset, not an index; the trigger rate is a float at byte 24.
    EXPECT_EQ(sent[35].word(0), 11);
    float rate = 0;
    std::memcpy(&rate, sent[35].body.data() + 24, 4);
    EXPECT_EQ(rate, 1.0f);

    // The forced pass has stored the record as last sent, so an unforced one finds no difference.
    controller->applyResponderConfig(false);
    EXPECT_TRUE(sink.take().empty());

    // Changing the record sends the record alone; the channel enables are not repeated.
    ResponderConfig r = controller->getResponderConfig();
    r.TriggerRate = 2.5f;
    r.Active = 1;
    controller->setResponderConfig(r);
    controller->applyResponderConfig(false);
    sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].word(4), 1);
    EXPECT_EQ(controller->getLastSentResponderConfig().TriggerRate, 2.5f);
}

TEST_F(SonarCommandsTest, AutomaticPulseSelectionInThePass) {
    setType(4);
    SubsystemConfig s = controlledSlot(20, 2, 100, "OLD");
    // With 0 the pulse may be chosen automatically; with 1 the operator's choice would stand.
    s.manualPulseOverride = 0;
    controller->setSubsystemConfig(s, 1);
    // At range 100, LONG needs 750 / 5 = 150 m and does not serve, while SHORT needs 37.5 m and
    // does. The table has to arrive before the pass, or there is nothing to choose from.
    const auto table = pulseTableBody({tableEntry("LONG", 0, 5.0f, 0), tableEntry("SHORT", 0, 20.0f, 0)});
    deliver(makeReply(PulseTableMessage, 20, 0, table));
    controller->applySubsystemConfig(1, false);
    const auto lines = sink.takeLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PulseSelectMessage 123 set 20 0 256 53484f5254"),
              lines.end());
    EXPECT_EQ(fixedText(controller->getSubsystemConfig(1).Pulse), "SHORT");
    // The choice goes into both the record and the last-sent copy, so the next unforced pass does
    // not send the pulse again.
    EXPECT_EQ(fixedText(controller->getLastSentConfig(1).Pulse), "SHORT");
}

// A writer on another thread whose change lands while a pass posts its commands (the pass
// holds no lock then): the sink makes the change at the pass's pulse selection command.
class WriterDuringThePass : public SonarCommandSink {
public:
    int postSonarCommand(uint16_t type, uint8_t, uint8_t, uint8_t, std::span<const uint8_t> body) override {
        if (type != PulseSelectMessage) return 0;
        selected.emplace_back(reinterpret_cast<const char*>(body.data()), strnlen(reinterpret_cast<const char*>(body.data()), body.size()));
        // exchange() empties the callback before running it, so the change happens in the first
        // pass only and the second one runs undisturbed.
        if (auto change = std::exchange(during, nullptr)) change();
        return 0;
    }
    int forwardSonarMessage(const SonarMessage&) override { return 0; }
    std::function<void()> during;
    std::vector<std::string> selected;  // the pulses the passes selected, in order
};

TEST_F(SonarCommandsTest, APulseChangeMadeWhileThePassPostsIsNotOverwrittenByThePassesChoice) {
    setType(4);
    const auto table = pulseTableBody({tableEntry("LONG", 0, 5.0f, 0), tableEntry("SHORT", 0, 20.0f, 0)});
    struct Case {
        const char* what;
        std::function<void(SubsystemConfig&)> writer;
        // The pass settles on SHORT and sends it, and only then does the writer change the record.
        // When the pass stores its result it must therefore leave a field that has changed since
        // it took its copy. In the first row the writer's LONG stays and the next pass sends it.
        // In the second the new request stays at 1 and the pulse at OLD; the next pass picks SHORT
        // again but sends nothing, as SHORT was the last pulse sent.
        std::string pulseAfterPass;  // the record once the pass is over
        int32_t reselectAfterPass;
        std::string pulseAfterNext;  // and once the next pass is over
        std::vector<std::string> selected;  // the selections the two passes sent
    } cases[] = {
        // The next pass sends the peer's pulse.
        {"a topside peer chooses a pulse", [](SubsystemConfig& c) { setFixedText(c.Pulse, "LONG"); }, "LONG", 0, "LONG",
         {"SHORT", "LONG"}},
        // The request stays for the next pass, which chooses again (what the sonar has already).
        {"a reply asks for a new choice", [](SubsystemConfig& c) { c.PulseReselect = 1; }, "OLD", 1, "SHORT",
         {"SHORT"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriterDuringThePass writer;
        controller = std::make_unique<SonarController>(SonarControllerDeps{writer, app, general, host, nullptr, &bathy});
        SubsystemConfig s = controlledSlot(20, 2, 100, "OLD");
        s.manualPulseOverride = 0;
        controller->setSubsystemConfig(s, 1);
        deliver(makeReply(PulseTableMessage, 20, 0, table));
        writer.during = [&] {
            // Calls back into the controller from inside its own post, which works only because no
            // lock is held there.
            controller->changeSubsystemConfig(1, [&](SubsystemConfig& c) {
                k.writer(c);
                return true;
            });
        };
        controller->applySubsystemConfig(1, false);
        const SubsystemConfig after = controller->getSubsystemConfig(1);
        EXPECT_EQ(fixedText(after.Pulse), k.pulseAfterPass);
        EXPECT_EQ(after.PulseReselect, k.reselectAfterPass);
        controller->applySubsystemConfig(1, false);
        EXPECT_EQ(fixedText(controller->getSubsystemConfig(1).Pulse), k.pulseAfterNext);
        EXPECT_EQ(controller->getSubsystemConfig(1).PulseReselect, 0);
        EXPECT_EQ(writer.selected, k.selected);
    }
}

TEST_F(SonarCommandsTest, SelectPulseGuards) {
    setType(4);
    const auto table = pulseTableBody({tableEntry("ONLY", 0, 20.0f, 0)});
    // The common start is a transmitting slot with no pulse, automatic selection allowed and a
    // choice pending; each row changes one thing about it. ONLY needs 37.5 m and so serves the
    // slot's range of 100.
    SubsystemConfig s = controlledSlot(20, 2, 100, "");
    s.manualPulseOverride = 0;
    s.PulseReselect = 1;
    struct Case {
        const char* what;
        int slot;
        std::function<void(SubsystemConfig&)> change;
        bool withTable;
        bool force;
        const char* pulse;
        int32_t reselect;
    } cases[] = {
        {"selects", 1, [](auto&) {}, true, false, "ONLY", 0},
        {"never on slot 0", 0, [](auto&) {}, true, true, "", 1},
        {"automatic selection off", 1, [](auto& c) { c.PulseReselect = -1; }, true, true, "", -1},
        {"nothing changed, nothing pending", 1, [](auto& c) { c.PulseReselect = 0; }, true, false, "", 0},
        {"forced", 1, [](auto& c) { c.PulseReselect = 0; }, true, true, "ONLY", 0},
        {"operator's pulse stands", 1, [](auto& c) { c.manualPulseOverride = 1; }, true, true, "", 1},
        {"not transmitting", 1, [](auto& c) { c.SonarOn = 0; }, true, true, "", 1},
        {"no pulses: the request is still cleared", 1, [](auto&) {}, false, false, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        controller = std::make_unique<SonarController>(
            SonarControllerDeps{sink, app, general, host, nullptr, &bathy});
        SubsystemConfig c = s;
        c.SubSystem = k.slot == 0 ? 0 : 20;
        k.change(c);
        controller->setSubsystemConfig(c, k.slot);
        // Make the last-sent copy equal, so only PulseReselect and force count.
        {
            // A pass over a record that is neither controlled nor present stores it as last sent.
            // The row's real record then goes back in, with the same pulse and range as that copy.
            SubsystemConfig quiet = c;
            quiet.PulseReselect = 0;
            quiet.EnableControl = 0;
            quiet.Present = 0;
            controller->setSubsystemConfig(quiet, k.slot);
            controller->applySubsystemConfig(k.slot, false);
            controller->setSubsystemConfig(c, k.slot);
        }
        if (k.withTable) deliver(makeReply(PulseTableMessage, c.SubSystem, 0, table));
        // Called directly instead of through a pass, so no other step of a pass can change the
        // pulse or the request.
        controller->selectPulse(k.slot, k.force);
        const SubsystemConfig after = controller->getSubsystemConfig(k.slot);
        EXPECT_EQ(fixedText(after.Pulse), k.pulse);
        EXPECT_EQ(after.PulseReselect, k.reselect);
    }
    // The rows check records, not commands, so whatever they sent is dropped.
    sink.take();
}

TEST_F(SonarCommandsTest, CouplingCommandsAndRatioFromTheSelectedPulses) {
    setType(66);
    SubsystemConfig master = controlledSlot(20, 2, 50, "M");
    SubsystemConfig slave = controlledSlot(21, 2, 200, "S");
    controller->setSubsystemConfig(master, 1);
    controller->setSubsystemConfig(slave, 2);
    TriggerSelection t;
    t.ExternalTrigger = 1;
    controller->setSelectedSubsystem(t);
    controller->sendUncoupled(1);
    controller->sendCoupling(1, 2);
    // Coupling commands name the master, 0x14 for subsystem 20. Uncoupled, slot 1 names itself
    // with ratio 1; the slave on 21 gets 200 / 50 = 4 and a different trigger mode.
    EXPECT_EQ(sink.takeLines(), (std::vector<std::string>{
                                    "CouplingMessage 129 set 20 0 12 1400000001",
                                    "TriggerModeMessage 125 set 20 0 4 01",
                                    "CouplingMessage 129 set 21 0 12 1400000004",
                                    "TriggerModeMessage 125 set 21 0 4 02"}));

    // A sub-bottom slave: slot 0's selected pulse limits the range from below.
    SubsystemConfig sub = controlledSlot(0, 1, 100, "SB");
    controller->setSubsystemConfig(sub, 0);
    // The reply's entry must carry the name of the slot's selected pulse, here SB, to be used. Its
    // rate of 2.5 gives a lower range limit of 750 / 2.5 = 300.
    deliver(makeReply(PulseTableMessage, 0, 0, pulseTableBody({tableEntry("SB", 0, 2.5f, 0)})));
    EXPECT_EQ(controller->couplingRatio(1, 0), 6);  // max(300, 100) / 50
    // The master's pulse count multiplies it.
    deliver(makeReply(PulseTableMessage, 20, 0, pulseTableBody({tableEntry("M", 0x20, 10.0f, 0, 2)})));
    EXPECT_EQ(controller->couplingRatio(1, 0), 12);
    // A slave rate of 0 with the master by rate couples 1 to 1.
    master.RangeOrRate = slave.RangeOrRate = 0;
    // A zero rate cannot be divided by, so the ratio falls back to 1.
    slave.PingRate = 0;
    controller->setSubsystemConfig(master, 1);
    controller->setSubsystemConfig(slave, 2);
    EXPECT_EQ(controller->couplingRatio(1, 2), 1);
}

TEST_F(SonarCommandsTest, SubsystemSummary) {
    setType(54);
    SubsystemConfig s = controlledSlot(21, 2, 120, "SUMMARY");
    setFixedText(s.RemoteBaseName, "base");
    s.OptionTrigger = 4;
    s.PingRateDivisor = 2.0f;
    controller->setSubsystemConfig(s, 2);
    TriggerSelection t;
    t.TriggerMaster = 21;
    t.ExternalTrigger = 5;
    controller->setSelectedSubsystem(t);
    controller->sendSubsystemSummary(2);
    auto sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    const RecordedCommand& m = sent[0];
    EXPECT_EQ(m.type, SubsystemSummaryMessage);
    EXPECT_EQ(m.subsystem, 21);
    // The summary has a fixed size and layout; the checks below read it at byte offsets, and
    // whatever follows the option trigger at 768 has to be zero.
    ASSERT_EQ(m.body.size(), 896u);
    EXPECT_EQ(m.word(0), 2);
    EXPECT_EQ(m.word(4), 21);
    EXPECT_EQ(m.word(28), 21);
    EXPECT_EQ(m.word(44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.body.data() + 48)), "SUMMARY");
    float divisor = 0;
    std::memcpy(&divisor, m.body.data() + 232, 4);
    EXPECT_EQ(divisor, 2.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.body.data() + 504)), "base");
    EXPECT_EQ(m.word(768), 4);
    EXPECT_TRUE(std::all_of(m.body.begin() + 772, m.body.end(), [](uint8_t b) { return b == 0; }));

    // With a count of 2 only slots 0 and 1 exist, so slot 2 is refused although its record is
    // still filled in.
    host.count = 2;
    controller->sendSubsystemSummary(2);  // only slots below the subsystem count
    EXPECT_TRUE(sink.take().empty());
}

TEST_F(SonarCommandsTest, SingleCommandsCheckTheirValues) {
    // A value that is not accepted turns the command into a query instead of being dropped: -12
    // with 1 is set as f4ffffff, while the call with 65 becomes a get with no body. Heave
    // inversion 2 and edge 3 below go the same way.
    controller->applyPulseCalibration(-12, 1);
    controller->applyPulseCalibration(5, 65);
    controller->setHeaveInversion(1);
    controller->setHeaveInversion(2);
    controller->setOnePpsEdge(2);
    controller->setOnePpsEdge(3);
    controller->sendVehicleConnect();
    std::array<uint8_t, kBathyProcessingStateBodySize> parameters{};
    // Byte 128 is the only one that is not zero, so the hex text is 256 zero digits followed by
    // 02.
    parameters[128] = 2;
    controller->sendBathyProcessingState(parameters);
    // The floats go out as raw little-endian bits: 0.5 is 0000003f and 2.0 is 00000040, followed
    // by the 3.
    controller->sendDisplayTrackState(0.5f, 2.0f, 3);
    // The two flags share the first word, the first as 2 and the second as 1. Three floats follow:
    // 0080bb44 is 1500, and in the next command 0040b544 is 1450 and 00004841 is 12.5.
    controller->sendNavigationOverride({true, false, 1500.0f, 0.0f, 2.0f});
    controller->sendNavigationOverride({false, true, 1450.0f, 12.5f, 0.0f});
    EXPECT_EQ(sink.takeLines(), (std::vector<std::string>{
                                    "PulseCalibrationMessage 262 set 0 1 4 f4ffffff",
                                    "PulseCalibrationMessage 262 get 0 1 0 -",
                                    "HeaveInversionMessage 1420 set 0 0 4 01",
                                    "HeaveInversionMessage 1420 get 0 0 0 -",
                                    "OnePpsEdgeMessage 1440 set 0 0 4 02",
                                    "OnePpsEdgeMessage 1440 get 0 0 0 -",
                                    "VehicleConnectMessage 7000 set 0 0 0 -",
                                    "BathyProcessingStateMessage 7002 set 0 0 288 " +
                                        std::string(256, '0') + "02",
                                    "DisplayTrackStateMessage 7004 set 0 0 16 0000003f0000004003",
                                    "NavigationOverrideMessage 7005 set 0 0 32 020000000080bb440000000000000040",
                                    "NavigationOverrideMessage 7005 set 0 0 32 010000000040b54400004841"}));
}

}  // namespace
}  // namespace qv::test
