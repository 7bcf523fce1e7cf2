// The sub-bottom interface on link 1 with a test peer, against the sonar stand-in: its fixed
// command set on the sub-bottom profiler, the types it takes in silence, what it passes on to
// the sonar, and short bodies refused with code 2.
#include <gtest/gtest.h>

#include <map>

#include "common/messages/MessageTypes.h"
#include "tests/core/topside/TopsideStack.h"

namespace qv::topside::test {
namespace {

using Msg = std::optional<standin::ReceivedMessage>;

::testing::AssertionResult answered(const Msg& m, uint16_t type, uint8_t commandType, int32_t word,
                                    uint8_t subsystem = 0) {
    // The missing answer has to be ruled out first, because every check below dereferences m.
    if (!m) return ::testing::AssertionFailure() << "no answer";
    // The subsystem is compared as well, 0 unless given, so a notice for subsystem 20 fails a
    // check that expects the sub-bottom profiler. On failure the one-byte fields are widened to
    // int, as a uint8_t would print as a character.
    if (m->type() != type || m->commandType() != commandType || wordOf(*m) != word || subsystemOf(*m) != subsystem)
        return ::testing::AssertionFailure() << "type " << m->type() << " command " << int{m->commandType()}
                                             << " word " << wordOf(*m) << " subsystem " << int{subsystemOf(*m)};
    return ::testing::AssertionSuccess();
}

// Each test gets a fresh stack and a peer on link 1. The peer is made in SetUp() only once the
// stack is connected; if that assertion fails, the test body does not run.
class SubBottomInterfaceTest : public qv::test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(stack.connected());
        peer = stack.peer(1);
    }
    SubsystemConfig slot0() const { return stack.facade->getSubsystemConfig(0); }

    // Declared before the peer, so the peer is destroyed first and never outlives the stack it
    // came from.
    TopsideStack stack{tmp, {.systemType = 4, .sonarType = 1, .subBottomInterface = 1}};
    std::unique_ptr<TopsidePeer> peer;
};

TEST_F(SubBottomInterfaceTest, TheCommandSetOfTheSubBottomProfiler) {
    const Msg direct = peer->ask(DirectPathMessage, CommandGet);
    EXPECT_TRUE(answered(direct, DirectPathMessage, CommandReply, slot0().DirectPath));
    EXPECT_EQ(direct->session(), 1);
    // A set that is taken gets no answer, so EXPECT_FALSE means success here and the slot is read
    // to see that the value arrived.
    EXPECT_FALSE(peer->askWord(DirectPathMessage, CommandSet, 42));
    EXPECT_EQ(slot0().DirectPath, 42);

    // Another subsystem is refused, whatever the type.
    EXPECT_TRUE(answered(peer->askWord(PingEnableMessage, CommandSet, 1, {.subsystem = 20}), PingEnableMessage,
                         CommandNotice, 1, 20));
    EXPECT_TRUE(answered(peer->ask(PulseListMessage, CommandGet, {}, {.subsystem = 21}), PulseListMessage,
                         CommandNotice, 1, 21));

    // Playback is put in force first, so the PlaybackStop seen below can only come from switching
    // the sonar on.
    stack.storage.modifyControl([](StorageControl& c) { c.playbackCommand = PlaybackPlay; });
    EXPECT_FALSE(peer->askWord(PingEnableMessage, CommandSet, 1));
    EXPECT_EQ(slot0().SonarOn, 1);
    EXPECT_EQ(stack.storage.getStorageControl().playbackCommand, PlaybackStop);
    EXPECT_TRUE(answered(peer->ask(PingEnableMessage, CommandGet), PingEnableMessage, CommandReply, 1));
    // The slot changes before the sonar has heard of it, so its state is waited for rather than
    // read once.
    EXPECT_TRUE(waitUntil([&] { return stack.sonar.model().pingOn(0); }));

    // 99 and 100001 are refused, while 100, the lowest rate taken, passes.
    EXPECT_TRUE(answered(peer->askWord(PingRateMessage, CommandSet, 99), PingRateMessage, CommandNotice, 1));
    EXPECT_TRUE(answered(peer->askWord(PingRateMessage, CommandSet, 100001), PingRateMessage, CommandNotice, 1));
    EXPECT_FALSE(peer->askWord(PingRateMessage, CommandSet, 100));
    EXPECT_TRUE(answered(peer->ask(PingRateMessage, CommandGet), PingRateMessage, CommandReply, 100));
    // The rate just set is in force, so there is no range to report and the query is refused until
    // a range replaces the rate.
    EXPECT_TRUE(answered(peer->ask(RangeMessage, CommandGet), RangeMessage, CommandNotice, 1));
    EXPECT_TRUE(answered(peer->askWord(RangeMessage, CommandSet, 9999), RangeMessage, CommandNotice, 1));
    EXPECT_FALSE(peer->askWord(RangeMessage, CommandSet, 1500000));
    EXPECT_TRUE(answered(peer->ask(RangeMessage, CommandGet), RangeMessage, CommandReply, 1500000));
    // With the range now in force the rate query is refused in turn, and the notice carries
    // RangeMessage, not the type that was asked.
    EXPECT_TRUE(answered(peer->ask(PingRateMessage, CommandGet), RangeMessage, CommandNotice, 1));

    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 250));
    EXPECT_TRUE(answered(peer->ask(PulsePowerMessage, CommandGet), PulsePowerMessage, CommandReply, 250));
    EXPECT_TRUE(answered(peer->askWord(PulsePowerMessage, CommandSet, -1), PulsePowerMessage, CommandNotice, 1));

    std::vector<uint8_t> pulse = bodyOf(80);
    putText(pulse, 0, "CW 100 kHz");
    EXPECT_FALSE(peer->ask(AlternatePulseSelectMessage, CommandSet, pulse));
    const Msg alternate = peer->ask(AlternatePulseSelectMessage, CommandGet);
    ASSERT_TRUE(alternate && alternate->body().size() == 80u);
    // The string is built up to the first zero byte, so the text must come back terminated within
    // its 80 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(alternate->body().data())), "CW 100 kHz");
}

TEST_F(SubBottomInterfaceTest, PulseModeAndTheAcquisitionWindow) {
    // The body is two words: 300 at offset 0 is the delay, 2000 at offset 4 the depth.
    EXPECT_FALSE(peer->ask(AdcWindowMessage, CommandSet, bodyOf(8, {{0, 300}, {4, 2000}})));
    const Msg window = peer->ask(AdcWindowMessage, CommandGet);
    EXPECT_TRUE(answered(window, AdcWindowMessage, CommandReply, 300));
    EXPECT_EQ(wordOf(*window, 4), 2000);
    // The first word is acceptable here, so the refusal comes from 10001 in the second word alone.
    EXPECT_TRUE(answered(peer->ask(AdcWindowMessage, CommandSet, bodyOf(8, {{4, 10001}})), AdcWindowMessage,
                         CommandNotice, 1));

    EXPECT_FALSE(peer->askWord(PulseModeMessage, CommandSet, 7));  // any value is taken
    EXPECT_TRUE(answered(peer->ask(PulseModeMessage, CommandGet), PulseModeMessage, CommandReply, 7));
    // Mode 7 leaves the window as it was set; only the switch to mode 0 below clears both delay
    // and depth.
    EXPECT_FLOAT_EQ(slot0().ADCDelay, 300.0f);
    EXPECT_FALSE(peer->askWord(PulseModeMessage, CommandSet, 0));
    EXPECT_EQ(slot0().ADCDelay, 0.0f);
    EXPECT_EQ(slot0().ADCDepth, 0.0f);

    // With the multi-ping algorithm at 1 the window can be neither read nor set: even a whole body
    // of 8 bytes gets code 1, not the code 2 of a short one.
    stack.multiping.setAlgorithm(1);
    EXPECT_TRUE(answered(peer->ask(AdcWindowMessage, CommandGet), AdcWindowMessage, CommandNotice, 1));
    EXPECT_TRUE(answered(peer->ask(AdcWindowMessage, CommandSet, bodyOf(8)), AdcWindowMessage, CommandNotice, 1));
}

TEST_F(SubBottomInterfaceTest, SilenceArrayChoicesAndWhatGoesToTheSonar) {
    // The choices may arrive some time after the connection, so the query waits until both are
    // there.
    ASSERT_TRUE(waitUntil([&] { return stack.facade->getArrayChoiceCount() == 2; }));
    const Msg choices = peer->ask(ArrayChoicesMessage, CommandGet);
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->body().size(), 2 * kArrayChoiceEntrySize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(choices->body().data() + kArrayChoiceEntrySize)), "Wide array");

    // Taken in silence, and not passed on: the pulse-list query sent behind them reaches the
    // sonar alone.
    const uint16_t silent[] = {ChannelEnableMessage, TimeOffsetMessage, DataTypeMessage, SystemTableMessage};
    // The sonar may already have received some of these types, so the counts are compared with a
    // baseline instead of with 0.
    std::map<uint16_t, size_t> before;
    for (uint16_t type : silent) before[type] = stack.sonarReceived(type);
    for (uint16_t type : silent) EXPECT_FALSE(peer->askWord(type, CommandSet, 1)) << type;
    const size_t lists = stack.sonarReceived(PulseListMessage);
    EXPECT_FALSE(peer->askWord(PulseListMessage, CommandGet, 30));
    // Waiting for the later query gives anything passed on before it time to show up; comparing
    // the counts without this wait could pass too early.
    EXPECT_TRUE(waitUntil([&] { return stack.sonarReceived(PulseListMessage) == lists + 1; }));
    for (uint16_t type : silent) EXPECT_EQ(stack.sonarReceived(type), before[type]) << type;

    // The body is complete, so code 1 refuses the set itself: on this link the time can be queried
    // but not set.
    EXPECT_TRUE(answered(peer->ask(TimeSyncMessage, CommandSet, bodyOf(8)), TimeSyncMessage, CommandNotice, 1));
    const Msg time = peer->ask(TimeSyncMessage, CommandGet);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->commandType(), CommandReply);
    EXPECT_EQ(time->body().size(), 8u);
}

TEST_F(SubBottomInterfaceTest, ShortBodiesAreRefusedWithCode2AndChangeNothing) {
    const SubsystemConfig before = slot0();
    // These types carry one word of 4 bytes, so 3 bytes is the longest body that is still too
    // short.
    for (uint16_t type : {DirectPathMessage, PingEnableMessage, PulsePowerMessage, PingRateMessage, RangeMessage,
                          PulseModeMessage}) {
        EXPECT_TRUE(answered(peer->ask(type, CommandSet, bodyOf(3)), type, CommandNotice, 2)) << type;
    }
    // The window needs two words, so 7 bytes is one short; the text below is refused only when the
    // body is empty.
    EXPECT_TRUE(answered(peer->ask(AdcWindowMessage, CommandSet, bodyOf(7)), AdcWindowMessage, CommandNotice, 2));
    EXPECT_TRUE(answered(peer->ask(PulseSelectMessage, CommandSet), PulseSelectMessage, CommandNotice, 2));
    // A short text is read only as far as the body goes.
    EXPECT_FALSE(peer->ask(PulseSelectMessage, CommandSet, std::vector<uint8_t>{'A', 'B'}));
    // The only difference allowed is the pulse name from the last request. Comparing the whole
    // record means a refused request that touched any other field would fail the test too.
    SubsystemConfig expected = before;
    setFixedText(expected.Pulse, "AB");
    const SubsystemConfig after = slot0();
    EXPECT_EQ(std::memcmp(&expected, &after, sizeof expected), 0);
}

}  // namespace
}  // namespace qv::topside::test
