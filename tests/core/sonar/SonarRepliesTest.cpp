/*
 * Feeds hand-built sonar replies to a SonarController and checks three outlets: the values its
 * getters report, the commands it posts to the recording sink, and the messages it passes on over
 * an input bus. Replies name a subsystem while the getters take a slot index, so a reply for
 * subsystem 20 shows up in slot 1. Taking from the sink or the recorder empties it, so tests
 * discard setup traffic before the step they check. Many cases pair a refused reply with an
 * accepted one, to pin the exact size, range or session limit.
 */
#include "core/bus/MessageProcessor.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

// Keeps a copy of each message with its source, because process() gets only a raw pointer that it
// does not own. Null messages are skipped.
class Recorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m) seen.push_back({copyMessage(*m), source});
    }
    std::vector<std::pair<SonarMessagePtr, int32_t>> seen;
};

class SonarRepliesTest : public SonarControllerTest {
protected:
    SonarRepliesTest() {
        // In manual mode the test drains the queue itself, in reposted(), so no waiting is needed
        // before checking what arrived.
        inputBus.start(16, MessageProcessor::WorkerMode::Manual);
        inputBus.addObserver(&recorder);
        // Replaces the controller built by the base fixture, which has no input bus. It must come
        // before the slots are set, or they would go to the discarded controller.
        controller = std::make_unique<SonarController>(
            SonarControllerDeps{sink, app, general, host, &inputBus, &bathy});
        setType(4);
        controller->setSubsystemConfig(controlledSlot(0, 1, 100, "SB"), 0);
        controller->setSubsystemConfig(controlledSlot(20, 2, 75, "LF"), 1);
    }
    // Runs before any member is destroyed, so the bus is stopped while the recorder it observes
    // through still exists.
    ~SonarRepliesTest() override { inputBus.stop(); }

    // What the controller re-posted on the sonarInputBus.
    std::vector<std::pair<SonarMessagePtr, int32_t>> reposted() {
        while (inputBus.queueLength() > 0) inputBus.step();
        // Leaves the recorder empty, so each call returns only what was re-posted since the last
        // one.
        return std::exchange(recorder.seen, {});
    }

    MessageProcessor inputBus{"sonarInputBus"};
    Recorder recorder;
};

// Gives byte i the value first + i, wrapping at 256. With the default start, index 99 holds 100,
// which lets a test tell where a copied block was cut.
std::vector<uint8_t> bytes(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    return b;
}

TEST_F(SonarRepliesTest, OnlyRepliesFromTheCommandLinkAreTaken) {
    // Three inputs that must not count: a good reply on the data link, a set command on the
    // command link, and an idle call without a message. The 1000 read below is therefore the value
    // held before any reply.
    deliver(makeWordReply(PingRateMessage, 20, 0, 5000), MessageSourceSonarData);
    deliver(makeReply(PingRateMessage, 20, 0, bytes(4), SessionSonarCommand, CommandSet));
    controller->process(nullptr, MessageSourceIdle, 0);
    EXPECT_EQ(controller->replyCount(), 0);
    EXPECT_EQ(controller->reportedPingRate(1), 1000);

    deliver(makeWordReply(PingRateMessage, 20, 0, 5000));
    EXPECT_EQ(controller->replyCount(), 1);
    EXPECT_EQ(controller->replyStateCount(), 1);
    EXPECT_EQ(controller->reportedPingRate(1), 5000);

    // No slot in use has subsystem 22: only the reply counter moves.
    deliver(makeWordReply(PingRateMessage, 22, 0, 7000));
    EXPECT_EQ(controller->replyCount(), 2);
    EXPECT_EQ(controller->replyStateCount(), 1);
    EXPECT_EQ(controller->reportedPingRate(3), 1000);
    // A reply too short for its value changes nothing.
    deliver(makeReply(PingRateMessage, 20, 0, bytes(3)));
    EXPECT_EQ(controller->reportedPingRate(1), 5000);
}

TEST_F(SonarRepliesTest, PulseListsTakeOnlyTheControllersSession) {
    Descriptor a;
    a.name = "A";
    a.maxRate = 10;
    Descriptor b = a;
    b.name = "B";
    const auto body = pulseListBody({a, b});
    // The same body is sent twice, and only the session differs. Under SessionProgram it must
    // leave both the list and its version untouched.
    deliver(makeReply(PulseListMessage, 20, 0, body, SessionProgram));
    EXPECT_EQ(controller->pulseList(1), nullptr);
    EXPECT_EQ(controller->pulseListVersion(1), 0);

    deliver(makeReply(PulseListMessage, 20, 0, body));
    // Holding the snapshot across the next replies shows that the controller replaces its list
    // instead of editing the one it handed out.
    PulseListSnapshot held = controller->pulseList(1);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[1].nameText(), "B");
    EXPECT_EQ(controller->pulseListVersion(1), 1);
    EXPECT_EQ(controller->replyStateCount(), 1);

    // An empty body leaves an empty list and still moves the version.
    deliver(makeReply(PulseListMessage, 20, 0, {}));
    ASSERT_NE(controller->pulseList(1), nullptr);
    EXPECT_TRUE(controller->pulseList(1)->empty());
    EXPECT_EQ(controller->pulseListVersion(1), 2);
    // The list handed out before stays whole for its holder.
    EXPECT_EQ((*held)[0].nameText(), "A");

    // A raw pulse table takes precedence over the parsed list.
    deliver(makeReply(PulseTableMessage, 20, 0, pulseTableBody({tableEntry("T", 0, 4.0f, 0)})));
    ASSERT_EQ(controller->pulseList(1)->size(), 1u);
    EXPECT_EQ(controller->pulseList(1)->front().nameText(), "T");
    EXPECT_EQ(controller->pulseListVersion(1), 3);
    // An empty table would clear the list if it were taken. The version staying at 3 shows that
    // the session check covers tables as well.
    deliver(makeReply(PulseTableMessage, 20, 0, pulseTableBody({}), SessionNone));
    EXPECT_EQ(controller->pulseListVersion(1), 3);
    EXPECT_EQ(controller->pulseList(2), nullptr);
}

TEST_F(SonarRepliesTest, AdcGainPerChannel) {
    // Values before any reply: they differ by channel, and channel 12 answers 1.
    EXPECT_EQ(controller->reportedAdcGain(1, 0), 1000);
    EXPECT_EQ(controller->reportedAdcGain(1, 2), 0);
    EXPECT_EQ(controller->reportedAdcGain(1, 12), 1);
    deliver(makeWordReply(AdcGainMessage, 20, 3, 2500));
    // Channel 12 is refused, so the state count below ends at 1 after two replies. Channel 3 is
    // stored although the slot has only two channels, so the slot's channel count is not the
    // limit.
    deliver(makeWordReply(AdcGainMessage, 20, 12, 2500));
    EXPECT_EQ(controller->reportedAdcGain(1, 3), 2500);
    EXPECT_EQ(controller->replyStateCount(), 1);
}

TEST_F(SonarRepliesTest, AdcRateReplySendsTheSampleCounts) {
    controller->applySubsystemConfig(1, true);  // sets the sample-count request
    // Drops the commands sent by applying the configuration, so that the lines checked below come
    // from the rate reply alone.
    sink.take();
    ASSERT_TRUE(controller->sampleCountRequested(1));
    // 750000 x 75 m / (1500 x 500) = 75 samples, made even.
    deliver(makeWordReply(AdcRateMessage, 20, 0, 750000));
    // The counts sit in the third and fourth words: 75 rounds up to 76 (4c), and the last word is
    // twice that, 152 (98). One message goes to each of the slot's two channels, then the ping
    // rate is queried. Trailing zero bytes are not printed, though the size still says 16.
    EXPECT_EQ(sink.takeLines(), (std::vector<std::string>{
                                    "SampleCountMessage 81 set 20 0 16 01000100000000004c00000098",
                                    "SampleCountMessage 81 set 20 1 16 01000100000000004c00000098",
                                    "PingRateMessage 124 get 20 0 0 -"}));
    EXPECT_FALSE(controller->sampleCountRequested(1));
    EXPECT_EQ(controller->reportedAdcRate(1), 750000);

    // The same rate and range again: nothing to send.
    deliver(makeWordReply(AdcRateMessage, 20, 0, 750000));
    EXPECT_TRUE(sink.take().empty());
    // A new range: the counts follow on the next rate reply.
    controller->changeSubsystemConfig(1, [&](SubsystemConfig& c) {
        c.PingRate = 150;
        return true;
    });
    deliver(makeWordReply(AdcRateMessage, 20, 0, 750000));
    const auto sent = sink.take();
    ASSERT_EQ(sent.size(), 3u);
    // Doubling the range to 150 m gives 750000 x 150 / 750000 = 150, already even, so it is sent
    // as it is, with 300 as its double.
    EXPECT_EQ(sent[0].word(8), 150);
    EXPECT_EQ(sent[0].word(12), 300);
}

TEST_F(SonarRepliesTest, AdcRateReplyOfTheDualFrequencySubBottomSendsItsWindowFirst) {
    setType(49);
    controller->changeSubsystemConfig(0, [&](SubsystemConfig& s) {
        s.ADCDelay = 12.7f;
        s.ADCDepth = 40.0f;
        return true;
    });
    controller->applySubsystemConfig(0, true);
    sink.take();
    deliver(makeWordReply(AdcRateMessage, 0, 0, 750000));
    // The delay 12.7 is cut to 12 (0c) and the depth 40 is 28 in hex. The sample count repeats
    // both and adds the double, 80 (50). The slot's 100 m range would have given 100 samples, so
    // here the count follows the depth. The slot has one channel, hence a single count message.
    EXPECT_EQ(sink.takeLines(), (std::vector<std::string>{
                                    "AdcWindowMessage 8102 set 0 0 16 0c00000028",
                                    "SampleCountMessage 81 set 0 0 16 010001000c0000002800000050",
                                    "PingRateMessage 124 get 0 0 0 -"}));
}

TEST_F(SonarRepliesTest, ArrayChoicesAreCutAtTen) {
    std::vector<uint8_t> body(12 * kArrayChoiceEntrySize);
    // Numbers each entry from 1 in its first byte, so entry 9 reads 10 and a shifted or wrongly
    // cut list would show.
    for (size_t i = 0; i < 12; ++i) body[i * kArrayChoiceEntrySize] = static_cast<uint8_t>(i + 1);
    deliver(makeReply(ArrayChoicesMessage, 0, 0, body));
    EXPECT_EQ(controller->arrayChoiceCount(), 10);
    EXPECT_EQ(controller->arrayChoicesVersion(), 1);
    std::array<ArrayChoice, 3> three;
    // The caller's span limits the copy: three of the ten stored choices are returned.
    EXPECT_EQ(controller->arrayChoices(three), 3);
    EXPECT_EQ(three[2][0], 3);
    ArrayChoice one{};
    EXPECT_TRUE(controller->arrayChoice(9, one));
    EXPECT_EQ(one[0], 10);
    EXPECT_FALSE(controller->arrayChoice(10, one));

    // One byte short of an entry holds no whole entry. The reply is still taken: it clears the
    // list and moves the version.
    deliver(makeReply(ArrayChoicesMessage, 0, 0, bytes(kArrayChoiceEntrySize - 1)));
    EXPECT_EQ(controller->arrayChoiceCount(), 0);
    EXPECT_EQ(controller->arrayChoicesVersion(), 2);
    std::array<ArrayChoice, 10> all;
    EXPECT_EQ(controller->arrayChoices(all), 0);
}

TEST_F(SonarRepliesTest, IdentityTextSetsTheModelTitle) {
    // Builds a zero-filled body, so text shorter than the body ends in a NUL, while 256 characters
    // fill it without one.
    auto identity = [](const std::string& text, size_t size = 256) {
        std::vector<uint8_t> b(size, 0);
        std::memcpy(b.data(), text.data(), std::min(text.size(), size));
        return b;
    };
    std::string title;
    // Takes any change already pending, so the one seen below must come from the identity reply.
    app.takeTitleChange(title);
    deliver(makeReply(SonarIdentityMessage, 0, 0, identity("Towfish 600-1200")));
    EXPECT_EQ(app.modelTitle(), "Towfish 600-1200");
    ASSERT_TRUE(app.takeTitleChange(title));
    EXPECT_EQ(title, "Towfish 600-1200");

    // Each of the next four replies breaks one condition: text too short, text too long, no
    // terminator, body under 256 bytes. None may change the title or flag a change.
    deliver(makeReply(SonarIdentityMessage, 0, 0, identity("Short")));               // 5 characters
    deliver(makeReply(SonarIdentityMessage, 0, 0, identity(std::string(80, 'x'))));  // 80
    deliver(makeReply(SonarIdentityMessage, 0, 0, identity(std::string(256, 'y'))));  // no NUL
    deliver(makeReply(SonarIdentityMessage, 0, 0, identity("Towfish 900", 200)));      // short body
    EXPECT_EQ(app.modelTitle(), "Towfish 600-1200");
    EXPECT_FALSE(app.takeTitleChange(title));
}

TEST_F(SonarRepliesTest, OnePpsEdgeAndHeaveInversion) {
    // The edge reads -1 until a valid value arrives. 7 is refused, while 1 and 2 are stored.
    deliver(makeWordReply(OnePpsEdgeMessage, 0, 0, 7));
    EXPECT_EQ(controller->onePpsEdge(), -1);
    deliver(makeWordReply(OnePpsEdgeMessage, 0, 0, 1));
    EXPECT_EQ(controller->onePpsEdge(), 1);
    deliver(makeWordReply(OnePpsEdgeMessage, 0, 0, 2));  // type 4, no fix asked for
    EXPECT_EQ(controller->onePpsEdge(), 2);
    EXPECT_TRUE(sink.take().empty());

    // The correction sets the edge to 1 and then queries it, so the sonar's next reply reports
    // what is in force.
    const std::vector<std::string> backToRising{"OnePpsEdgeMessage 1440 set 0 0 4 01",
                                                "OnePpsEdgeMessage 1440 get 0 0 0 -"};
    host.onePpsFix = true;
    deliver(makeWordReply(OnePpsEdgeMessage, 0, 0, 2));
    EXPECT_EQ(sink.takeLines(), backToRising);
    host.onePpsFix = false;
    // With the host's fix switched off again, type 44 alone must trigger the same correction.
    setType(44);
    deliver(makeWordReply(OnePpsEdgeMessage, 0, 0, 2));
    EXPECT_EQ(sink.takeLines(), backToRising);

    EXPECT_EQ(controller->heaveInversion(), -1);
    deliver(makeWordReply(HeaveInversionMessage, 0, 0, 1));
    // 5 is not a valid inversion and must not overwrite the stored 1.
    deliver(makeWordReply(HeaveInversionMessage, 0, 0, 5));
    EXPECT_EQ(controller->heaveInversion(), 1);
}

TEST_F(SonarRepliesTest, PulseCalibrationIsStoredIntoTheRecord) {
    const int32_t changes = controller->configChangeCount();
    // The reply's channel is the index into CalibrationValue. Index 12 is refused and index 1 is
    // stored, so the change count moves once for the two replies.
    deliver(makeWordReply(PulseCalibrationMessage, 0, 12, 55));
    deliver(makeWordReply(PulseCalibrationMessage, 0, 1, 77));
    EXPECT_EQ(controller->getSubsystemConfig(0).CalibrationValue[1], 77);
    EXPECT_EQ(controller->getSubsystemConfig(1).CalibrationValue[1], 0);
    EXPECT_EQ(controller->configChangeCount(), changes + 1);
}

TEST_F(SonarRepliesTest, HealthAndArrayRecordsAreHandedOnToTheSonarInputBus) {
    deliver(makeReply(SonarHealthMessage, 0, 0, bytes(99)));
    EXPECT_TRUE(reposted().empty());
    deliver(makeReply(SonarHealthMessage, 0, 0, bytes(120)));
    // 99 bytes were too few and 120 are cut to 100. The last byte kept, at index 99, holds 100,
    // and the copy's header must state the shortened size.
    EXPECT_EQ(controller->healthBlock()[99], 100);
    auto out = reposted();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].second, MessageSourceSonarCommand);
    EXPECT_EQ(out[0].first->header.type, SonarHealthMessage);
    EXPECT_EQ(out[0].first->bodySize(), 100u);
    EXPECT_EQ(out[0].first->header.bodySize, 100u);

    // 127 bytes are refused before the bathymetry intake is asked, so its counter stays at 0.
    deliver(makeReply(ArrayInfoMessage, 20, 1, bytes(127)));
    EXPECT_EQ(bathy.infos, 0);
    deliver(makeReply(ArrayInfoMessage, 20, 1, bytes(150)));
    out = reposted();
    ASSERT_EQ(out.size(), 1u);
    // The 150-byte body is cut to 128, which with the 16-byte header makes 144 bytes.
    EXPECT_EQ(out[0].first->wireBytes().size(), 144u);
    EXPECT_EQ(out[0].first->body()[127], 128);
    // A record is handed on only if the intake accepts it, so these two well-sized ones must not
    // reach the bus.
    bathy.accept = false;
    deliver(makeReply(ArrayInfoMessage, 20, 1, bytes(150)));
    deliver(makeReply(ArrayCalibrationMessage, 20, 0, bytes(200)));
    EXPECT_TRUE(reposted().empty());
    bathy.accept = true;
    deliver(makeReply(ArrayCalibrationMessage, 20, 0, bytes(135)));
    deliver(makeReply(ArrayCalibrationMessage, 20, 0, bytes(136)));
    out = reposted();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first->bodySize(), 136u);
    // The intake saw the refused 200-byte record and the 136-byte one. The 135-byte record never
    // got that far.
    EXPECT_EQ(bathy.calibrations, 2);
}

TEST_F(SonarRepliesTest, SystemTableSystemInfoAndReconnectRequest) {
    deliver(makeReply(SystemTableMessage, 102, 0, bytes(kSystemTableReplyBodySize - 1)));
    EXPECT_EQ(controller->systemTable()[0], 0);
    deliver(makeReply(SystemTableMessage, 102, 0, bytes(kSystemTableReplyBodySize)));
    EXPECT_EQ(controller->systemTable()[5], 6);

    SubsystemConfig off = controlledSlot(21, 2, 50, "HF");
    off.PulseReselect = -1;
    controller->setSubsystemConfig(off, 2);
    // System info asks for a new pulse selection in slot 1. The -1 in slot 2 must survive, and
    // slot 3, which was never configured, stays 0.
    deliver(makeReply(SystemInfoMessage, 0, 0, bytes(64)));
    EXPECT_EQ(controller->getSubsystemConfig(1).PulseReselect, 1);
    EXPECT_EQ(controller->getSubsystemConfig(2).PulseReselect, -1);  // selection off stays off
    EXPECT_EQ(controller->getSubsystemConfig(3).PulseReselect, 0);

    controller->setLastSeenTransitions(5);
    deliver(makeReply(ReconnectRequestMessage, 0, 0, {}));
    // Stepping the last seen count from 5 to 4 makes it differ from the link's own count, so the
    // next heartbeat treats the link as newly connected.
    EXPECT_EQ(controller->lastSeenTransitions(), 4);
}

TEST_F(SonarRepliesTest, PortCorrectionIsRecordedForTheCallersNextTick) {
    EXPECT_FALSE(controller->takePendingPortCorrection());
    host.commandPort = 4001;
    // Sonar data arriving on the command link means the port in use, 4001, is really the data
    // port. The correction therefore keeps 4001 for data and puts commands one below, at 4000.
    deliver(makeReply(SonarDataMessage, 20, 0, bytes(300)));
    auto correction = controller->takePendingPortCorrection();
    ASSERT_TRUE(correction);
    EXPECT_EQ(correction->commandPort, 4000);
    EXPECT_EQ(correction->dataPort, 4001);
    EXPECT_FALSE(controller->takePendingPortCorrection());  // taken once

    // The caller applied it: more data on the (new) command port changes nothing.
    host.commandPort = 4000;
    deliver(makeReply(SonarDataMessage, 20, 0, bytes(300)));
    EXPECT_FALSE(controller->takePendingPortCorrection());
    EXPECT_TRUE(sink.take().empty());
}

}  // namespace
}  // namespace qv::test
