// The requests of a standard topside link from a test peer, against the sonar stand-in: the
// validation a request passes, the sonar commands as the sonar sees them, the pass-through of
// the extended status, recording with the recorder writing into a temporary folder, and the
// system and bathymetry commands against a fake bathymetry state.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/settings/RecordFileName.h"
#include "core/settings/StorageIF.h"
#include "tests/core/topside/TopsideStack.h"

namespace qv::topside::test {
namespace {

using Msg = std::optional<standin::ReceivedMessage>;
using qv::test::TempDirTest;

// The answer is a notice of the type with the code (and subsystem, when given).
::testing::AssertionResult isNotice(const Msg& m, uint16_t type, int32_t code, int subsystem = -1) {
    if (!m) return ::testing::AssertionFailure() << "no answer";
    if (m->commandType() != CommandNotice || m->type() != type || wordOf(*m) != code ||
        (subsystem >= 0 && subsystemOf(*m) != subsystem))
        return ::testing::AssertionFailure() << "type " << m->type() << " command " << int{m->commandType()}
                                             << " code " << wordOf(*m) << " subsystem " << int{subsystemOf(*m)};
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult isReply(const Msg& m, uint16_t type, int32_t word) {
    if (!m) return ::testing::AssertionFailure() << "no answer";
    if (m->commandType() != CommandReply || m->type() != type || wordOf(*m) != word)
        return ::testing::AssertionFailure() << "type " << m->type() << " command " << int{m->commandType()}
                                             << " word " << wordOf(*m);
    return ::testing::AssertionSuccess();
}

constexpr standin::WireFields on(uint8_t subsystem, uint8_t channel = 0) { return {.subsystem = subsystem, .channel = channel}; }

// --- Validation -------------------------------------------------------------------------------

class TopsideValidation : public TempDirTest {};

TEST_F(TopsideValidation, ReadOnlyChannelsBodySizesAndUnknownTypes) {
    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1});
    auto peer = stack.peer(0);
    EXPECT_TRUE(isNotice(peer->ask(TimeSyncMessage, CommandSet, bodyOf(8)), TimeSyncMessage, NoticeRefused));
    EXPECT_FALSE(peer->askWord(RangeMessage, CommandSet, 50000, on(20)));  // a whole body passes, and is taken
    EXPECT_TRUE(isNotice(peer->ask(RangeMessage, CommandSet, bodyOf(2), on(20)), RangeMessage, NoticeBodyTooShort, 20));
    EXPECT_TRUE(isReply(peer->ask(RangeMessage, CommandGet, {}, on(20)), RangeMessage, 50000));
    EXPECT_TRUE(isNotice(peer->ask(BathyOptionsMessage, CommandGet), BathyOptionsMessage, NoticeRefused));

    // Link 1 takes no channel but 0, not even for a keep-alive.
    auto subBottomPeer = stack.peer(1);
    subBottomPeer->sendWord(PeerPort::Command, KeepAliveMessage, CommandGet, 1, on(0, 3));
    ASSERT_TRUE(subBottomPeer->waitFor(PeerPort::Command, KeepAliveMessage));
    EXPECT_TRUE(isNotice(subBottomPeer->last(PeerPort::Command, KeepAliveMessage), KeepAliveMessage,
                         NoticeChannelNotZero));
}

TEST_F(TopsideValidation, AnExternalTopsideQueriesAndChoosesChannelsOnly) {
    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1, .externalTopside = true});
    auto peer = stack.peer(0);
    EXPECT_TRUE(isReply(peer->ask(PingEnableMessage, CommandGet, {}, on(20)), PingEnableMessage, 0));
    EXPECT_TRUE(isNotice(peer->askWord(PingEnableMessage, CommandSet, 1, on(20)), PingEnableMessage, NoticeRefused, 20));
    EXPECT_FALSE(peer->askWord(ChannelEnableMessage, CommandSet, 0, on(20, 7)));  // taken, no answer
    EXPECT_TRUE(isReply(peer->ask(ChannelEnableMessage, CommandGet, {}, on(20, 7)), ChannelEnableMessage, 0));
    EXPECT_TRUE(isReply(peer->ask(ChannelEnableMessage, CommandGet, {}, on(20, 6)), ChannelEnableMessage, 1));
}

TEST_F(TopsideValidation, PlaybackOnlyPermitsNothing) {
    TopsideStack stack(tmp, {.systemType = 0, .sonarType = 1});
    auto peer = stack.peer(0);
    for (uint16_t type : {SystemCodeMessage, RecordStatusMessage, PingEnableMessage})
        EXPECT_TRUE(isNotice(peer->ask(type, CommandGet), type, NoticeNotPermitted)) << type;
    // Link 0 of a playback-only system counts as an external topside: that refusal comes first.
    EXPECT_TRUE(isNotice(peer->askWord(PingEnableMessage, CommandSet, 1), PingEnableMessage, NoticeRefused));
    EXPECT_TRUE(isNotice(peer->askWord(DataTypeMessage, CommandSet, 1), DataTypeMessage, NoticeNotPermitted));
    EXPECT_TRUE(isNotice(peer->ask(BathyOptionsMessage, CommandSet), BathyOptionsMessage, NoticeRefused));
}

// --- Sonar commands ----------------------------------------------------------------------------

class TopsideSonarCommandsTest : public TempDirTest {
protected:
    void SetUp() override { ASSERT_TRUE(stack.connected()); }

    SubsystemConfig slot(int s) const { return stack.facade->getSubsystemConfig(s); }
    void change(int s, const std::function<void(SubsystemConfig&)>& f) {
        stack.facade->changeSlot(s, f);
        stack.facade->heartbeat();
    }

    // A model whose peers may set everything on the sub-bottom profiler and the three
    // side-scan frequencies.
    TopsideStack stack{tmp, {.systemType = 75, .sonarType = 42}};
    std::unique_ptr<TopsidePeer> peer = stack.peer(0);
};

TEST_F(TopsideSonarCommandsTest, ARangeReachesTheSonarWithinOneUpdate) {
    EXPECT_FALSE(peer->askWord(RangeMessage, CommandSet, 5000, on(20)));
    EXPECT_EQ(slot(1).RangeOrRate, 1);
    EXPECT_FLOAT_EQ(slot(1).PingRate, 5.0f);
    EXPECT_TRUE(waitUntil([&] { return stack.sonarLastWord(RangeMessage, 20) == 5000; }));
    // The sub-bottom profiler's ranges start at 10 m.
    EXPECT_TRUE(isNotice(peer->askWord(RangeMessage, CommandSet, 5000), RangeMessage, NoticeRefused, 0));
    EXPECT_FALSE(peer->askWord(RangeMessage, CommandSet, 10000));
    // A rate replaces the range; its query answers while the subsystem runs by rate only.
    EXPECT_TRUE(isNotice(peer->ask(PingRateMessage, CommandGet), RangeMessage, NoticeRefused, 0));
    EXPECT_FALSE(peer->askWord(PingRateMessage, CommandSet, 2500));
    EXPECT_TRUE(isReply(peer->ask(PingRateMessage, CommandGet), PingRateMessage, 2500));
    EXPECT_TRUE(isNotice(peer->ask(RangeMessage, CommandGet), RangeMessage, NoticeRefused, 0));
    EXPECT_TRUE(isNotice(peer->askWord(PingRateMessage, CommandSet, 99), PingRateMessage, NoticeRefused, 0));
    EXPECT_TRUE(isReply(peer->ask(RangeMessage, CommandGet, {}, on(20)), RangeMessage, 5000));
}

// A peer setting a slot's range on the link's command thread while the operator changes another
// field of the same slot on the user-interface thread, as the windows do (the pressure sensor's
// zero, one step of its counter per click): every round, both changes are in the record.
TEST_F(TopsideSonarCommandsTest, APeerAndTheOperatorChangingOneSlotAtOnceBothKeepTheirChange) {
    SonarAccess& windows = *stack.facade;
    const int32_t start = slot(1).AuxChannelCommand;
    int32_t clicks = 0;
    for (int round = 1; round <= 60; ++round) {
        std::atomic<bool> peerDone{false};
        int32_t roundClicks = 0;
        // The operator keeps clicking until the peer's request was handled, so the two overlap.
        std::thread operatorSide([&] {
            do {
                windows.changeSlot(1, [](SubsystemConfig& c) { ++c.AuxChannelCommand; });
                ++roundClicks;
            } while (!peerDone.load());
        });
        const int32_t range = 5000 + (round % 40) * 1000;
        const auto answer = peer->askWord(RangeMessage, CommandSet, range, on(20));
        peerDone.store(true);
        operatorSide.join();
        ASSERT_FALSE(answer) << "round " << round;
        clicks += roundClicks;
        const SubsystemConfig c = slot(1);
        ASSERT_EQ(c.AuxChannelCommand, start + clicks) << "an operator's change was lost in round " << round;
        ASSERT_EQ(c.RangeOrRate, 1) << "round " << round;
        ASSERT_FLOAT_EQ(c.PingRate, static_cast<float>(range) / 1000.0f) << "the peer's range was lost in round "
                                                                        << round;
    }
}

TEST_F(TopsideSonarCommandsTest, SideScanPowerIsOffOrFull) {
    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 999, on(20)));
    EXPECT_EQ(slot(1).PulsePower[0], 0.0f);
    EXPECT_EQ(slot(1).PulsePower[1], 0.0f);
    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 1000, on(20)));
    EXPECT_EQ(slot(1).PulsePower[0], 100.0f);
    EXPECT_EQ(slot(1).PulsePower[1], 100.0f);
    EXPECT_TRUE(isReply(peer->ask(PulsePowerMessage, CommandGet, {}, on(20)), PulsePowerMessage, 1000));
    EXPECT_TRUE(isNotice(peer->askWord(PulsePowerMessage, CommandSet, 1001, on(20)), PulsePowerMessage, NoticeRefused));
    // The sub-bottom profiler takes the value itself, and the sonar hears of it.
    change(0, [](SubsystemConfig& c) { c.Transducers = 2; });
    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 455));
    EXPECT_FLOAT_EQ(slot(0).PulsePower[0], 45.5f);
    EXPECT_FLOAT_EQ(slot(0).PulsePower[1], 45.5f);
    EXPECT_TRUE(isReply(peer->ask(PulsePowerMessage, CommandGet), PulsePowerMessage, 455));
    EXPECT_TRUE(waitUntil([&] { return stack.sonarReceived(PulsePowerMessage, 0) > 0; }));
}

TEST_F(TopsideSonarCommandsTest, APulsePairSonarPingsOneFrequencyInMultiPulse) {
    change(1, [](SubsystemConfig& c) {
        c.SonarOn = 1;
        c.PulseMode = 1;
    });
    EXPECT_TRUE(isNotice(peer->askWord(PingEnableMessage, CommandSet, 1, on(21)), PingEnableMessage, NoticeRefused, 21));
    EXPECT_EQ(slot(2).SonarOn, 0);

    change(1, [](SubsystemConfig& c) { c.PulseMode = 0; });
    change(2, [](SubsystemConfig& c) { c.PulseMode = 1; });
    EXPECT_FALSE(peer->askWord(PingEnableMessage, CommandSet, 1, on(21)));
    EXPECT_EQ(slot(2).SonarOn, 1);
    EXPECT_EQ(slot(1).SonarOn, 0);
    EXPECT_EQ(stack.facade->transmitState().pingFlags() & 3u, 2u);
    EXPECT_TRUE(waitUntil([&] { return stack.sonar.model().pingOn(21) && !stack.sonar.model().pingOn(20); }));

    // A dual sonar pings both as long as their modes agree.
    stack.setReportedSonarType(30);
    change(1, [](SubsystemConfig& c) { c.PulseMode = 1; });
    EXPECT_FALSE(peer->askWord(PingEnableMessage, CommandSet, 1, on(20)));
    EXPECT_EQ(slot(1).SonarOn, 1);
    EXPECT_EQ(slot(2).SonarOn, 1);
    EXPECT_FALSE(peer->askWord(PingEnableMessage, CommandSet, 0, on(21)));
    EXPECT_EQ(slot(2).SonarOn, 0);
    EXPECT_EQ(stack.facade->transmitState().pingFlags() & 3u, 1u);
}

TEST_F(TopsideSonarCommandsTest, SwitchingOnStopsPlaybackFirstEvenWhenRefused) {
    stack.storage.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackPlay;
        c.playing = 1;
    });
    // Refused by the validation: nothing happens.
    EXPECT_TRUE(isNotice(peer->askWord(PingEnableMessage, CommandSet, 1, on(22, 1)), PingEnableMessage,
                         NoticeChannelNotZero));
    EXPECT_EQ(stack.storage.getStorageControl().playbackCommand, PlaybackPlay);

    // The third frequency pings only while the other two do not both ping: refused, but
    // playback stopped all the same.
    change(1, [](SubsystemConfig& c) { c.SonarOn = 1; });
    change(2, [](SubsystemConfig& c) { c.SonarOn = 1; });
    EXPECT_TRUE(isNotice(peer->askWord(PingEnableMessage, CommandSet, 1, on(22)), PingEnableMessage, NoticeRefused, 22));
    EXPECT_EQ(slot(3).SonarOn, 0);
    const StorageControl c = stack.storage.getStorageControl();
    EXPECT_EQ(c.playbackCommand, PlaybackStop);
    EXPECT_EQ(c.playing, 0);
}

TEST_F(TopsideSonarCommandsTest, DataTypeTriggersAndTheAcquisitionWindow) {
    EXPECT_TRUE(isNotice(peer->askWord(DataTypeMessage, CommandSet, 4, on(20)), DataTypeMessage, NoticeRefused, 20));
    EXPECT_TRUE(isNotice(peer->askWord(DataTypeMessage, CommandSet, 3, on(5)), DataTypeMessage, NoticeRefused, 5));
    EXPECT_FALSE(peer->askWord(DataTypeMessage, CommandSet, 3, on(20)));
    EXPECT_TRUE(isReply(peer->ask(DataTypeMessage, CommandGet, {}, on(20)), DataTypeMessage, 3));

    EXPECT_FALSE(peer->askWord(TriggerMasterMessage, CommandSet, 21));
    EXPECT_EQ(stack.facade->getSelectedSubsystem().TriggerMaster, 21);
    EXPECT_TRUE(isNotice(peer->askWord(TriggerMasterMessage, CommandSet, 23), TriggerMasterMessage, NoticeRefused));
    EXPECT_FALSE(peer->askWord(ExternalTriggerMessage, CommandSet, 1));
    EXPECT_EQ(stack.facade->getSelectedSubsystem().ExternalTrigger, 1);
    EXPECT_EQ(stack.facade->getSelectedSubsystem().AutoTriggering, 0);
    EXPECT_TRUE(isReply(peer->ask(ExternalTriggerMessage, CommandGet), ExternalTriggerMessage, 1));

    EXPECT_FALSE(peer->ask(AdcWindowMessage, CommandSet, bodyOf(8, {{0, 120}, {4, 900}})));
    const Msg window = peer->ask(AdcWindowMessage, CommandGet);
    ASSERT_TRUE(isReply(window, AdcWindowMessage, 120));
    EXPECT_EQ(wordOf(*window, 4), 900);
    EXPECT_TRUE(isNotice(peer->ask(AdcWindowMessage, CommandSet, bodyOf(8, {{0, 10001}})), AdcWindowMessage,
                         NoticeRefused));
    stack.multiping.setAlgorithm(1);
    EXPECT_TRUE(isNotice(peer->ask(AdcWindowMessage, CommandGet), AdcWindowMessage, NoticeRefused));
    stack.multiping.setAlgorithm(0);
    // Multi-pulse hands the window to the multi-ping control, single pulse takes it back closed.
    EXPECT_FALSE(peer->askWord(PulseModeMessage, CommandSet, 1));
    EXPECT_EQ(stack.multiping.algorithm(), 1);
    EXPECT_TRUE(isNotice(peer->ask(AdcWindowMessage, CommandGet), AdcWindowMessage, NoticeRefused));
    EXPECT_TRUE(isNotice(peer->ask(PingRateMessage, CommandGet), PingRateMessage, NoticeRefused));
    EXPECT_FALSE(peer->askWord(PulseModeMessage, CommandSet, 0));
    EXPECT_EQ(stack.multiping.algorithm(), 0);
    EXPECT_EQ(slot(0).ADCDelay, 0.0f);
    EXPECT_EQ(slot(0).ADCDepth, 0.0f);
    EXPECT_TRUE(isNotice(peer->askWord(PulseModeMessage, CommandSet, 2, on(0)), PulseModeMessage, NoticeRefused));
}

TEST_F(TopsideSonarCommandsTest, PulseNamesAndRemoteRecording) {
    std::vector<uint8_t> pulse = bodyOf(256);
    putText(pulse, 0, std::string(100, 'P'));  // longer than a pulse name holds
    EXPECT_FALSE(peer->ask(PulseSelectMessage, CommandSet, pulse));
    EXPECT_EQ(std::string(fixedText(slot(0).Pulse)), std::string(79, 'P'));
    EXPECT_TRUE(isNotice(peer->ask(PulseSelectMessage, CommandSet, pulse, on(20)), PulseSelectMessage, NoticeNotPermitted));

    std::vector<uint8_t> remote = bodyOf(260, {{0, 1}});
    putText(remote, 4, "RemoteLine");
    EXPECT_FALSE(peer->ask(RemoteRecordMessage, CommandSet, remote));
    const Msg reply = peer->ask(RemoteRecordMessage, CommandGet);
    ASSERT_TRUE(isReply(reply, RemoteRecordMessage, 1));
    ASSERT_EQ(reply->body().size(), 260u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply->body().data() + 4)), "RemoteLine");
    EXPECT_TRUE(waitUntil([&] { return stack.sonarReceived(RemoteFileNameMessage) > 0; }));
}

// The extended status is the sonar's to answer: the link asks it with its own session, and the
// reply comes back to that link alone.
class TopsideLinkTest : public TempDirTest {};

TEST_F(TopsideLinkTest, TheExtendedStatusReturnsToTheLinkThatAsked) {
    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1, .linksOfType = 29});
    ASSERT_TRUE(stack.connected());
    auto asking = stack.peer(2);
    auto other = stack.peer(3);
    ASSERT_TRUE(isReply(other->ask(SystemCodeMessage, CommandGet), SystemCodeMessage, 6));  // connected
    const size_t before = stack.sonarReceived(ExtendedStatusMessage);
    EXPECT_FALSE(asking->ask(ExtendedStatusRequestMessage, CommandGet, {}, {.sequence = 77}));
    ASSERT_TRUE(asking->waitFor(PeerPort::Command, ExtendedStatusMessage));
    const standin::ReceivedMessage reply = asking->last(PeerPort::Command, ExtendedStatusMessage);
    EXPECT_EQ(reply.session(), 3);
    EXPECT_EQ(wordOf(reply), 1);  // the sonar's type
    ASSERT_EQ(stack.sonarReceived(ExtendedStatusMessage), before + 1);
    for (const auto& m : stack.sonar.received(standin::SonarPort::Command)) {
        if (m.type() != ExtendedStatusMessage || m.session() != 3) continue;
        EXPECT_EQ(m.commandType(), CommandGet);
        EXPECT_EQ(m.sequence(), 77);
        EXPECT_TRUE(m.body().empty());
    }
    EXPECT_EQ(asking->receivedCount(PeerPort::Command, ExtendedStatusRequestMessage), 0u);
    EXPECT_TRUE(isReply(other->ask(SystemCodeMessage, CommandGet), SystemCodeMessage, 6));
    EXPECT_EQ(other->receivedCount(PeerPort::Command, ExtendedStatusMessage), 0u);
}

// --- Recording -----------------------------------------------------------------------------------

std::vector<uint8_t> recordControl(int32_t command, const std::string& name) {
    std::vector<uint8_t> b = bodyOf(260, {{0, command}});
    putText(b, 4, name);
    return b;
}

// A ping on the display bus: the recorder's pass runs.
void pingOnDisplayBus(TopsideStack& stack) {
    SonarMessagePtr ping = qv::test::ping(SubsystemSideScan0, 0, 1);
    ASSERT_EQ(stack.network->displayBus().postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
}

TEST_F(TopsideLinkTest, RecordingUnderThePeersNameInItsFolder) {
    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1});
    auto peer = stack.peer(0);

    EXPECT_FALSE(peer->ask(RecordControlMessage, CommandSet, recordControl(1, "Line7")));
    EXPECT_TRUE(waitUntil([&] {
        pingOnDisplayBus(stack);
        return std::filesystem::exists(std::filesystem::path(stack.recordFolder) / "Line7.okd") &&
               stack.storage.getStorageStatus().recordState == StorageStatus::kRecording;
    }));
    Msg control = peer->ask(RecordControlMessage, CommandGet);
    ASSERT_TRUE(isReply(control, RecordControlMessage, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(control->body().data() + 4)), "Line7");

    const Msg status = peer->ask(RecordStatusMessage, CommandGet);
    ASSERT_TRUE(isReply(status, RecordStatusMessage, 1));
    ASSERT_EQ(status->body().size(), 332u);
    EXPECT_EQ(wordOf(*status, 4), stack.storage.getStorageStatus().lastWrittenFileSize / 1024);
    EXPECT_EQ(static_cast<uint32_t>(wordOf(*status, 8)),
              static_cast<uint32_t>(stack.storage.getStorageStatus().freeDiskSpace >> 20));
    EXPECT_GT(wordOf(*status, 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(status->body().data() + 12)), "Line7");
    EXPECT_EQ(wordOf(*status, 268), 0) << "the disk keeps up";
    // A disk behind the recording: the reply says so after the name, with the pings this
    // recording left out and how far behind it is (milliseconds, KB).
    stack.storage.modifyStatus([](StorageStatus& s) {
        s.recordBehind = true;
        s.recordLagMs = 1'500;
        s.recordLagBytes = 3u << 20;
        s.pingsNotRecordedBehind = 37;
    });
    const Msg behind = peer->ask(RecordStatusMessage, CommandGet);
    ASSERT_TRUE(isReply(behind, RecordStatusMessage, 1));
    EXPECT_EQ(wordOf(*behind, 268), 1);
    EXPECT_EQ(wordOf(*behind, 272), 37);
    EXPECT_EQ(wordOf(*behind, 276), 1'500);
    EXPECT_EQ(wordOf(*behind, 280), 3 * 1024);
    stack.storage.modifyStatus([](StorageStatus& s) { s.recordBehind = false; });

    // A name that would lead out of the folder, or that cannot be opened with every ending the
    // recording appends, is refused, and nothing else of the request done: the recording goes
    // on under its name.
    const std::string tooLong(naming::maxRecordNameBytes() + 1, 'L');
    for (const std::string& bad : {std::string("..\\Elsewhere"), std::string("sub/name"), std::string("a..b"),
                                  std::string("tab\tname"), tooLong, std::string(250, 'M')}) {
        EXPECT_TRUE(isNotice(peer->ask(RecordControlMessage, CommandSet, recordControl(0, bad)), RecordControlMessage,
                             NoticeRefused, 0))
            << bad.size();
        EXPECT_EQ(stack.storage.getStorageControl().recordFileName, "Line7");
        EXPECT_EQ(stack.storage.getStorageControl().recordCommand, RecordCommandRecord);
    }

    EXPECT_FALSE(peer->ask(RecordControlMessage, CommandSet, recordControl(0, "")));
    EXPECT_TRUE(waitUntil([&] {
        pingOnDisplayBus(stack);
        return stack.storage.getStorageStatus().recordState != StorageStatus::kRecording;
    }));
    EXPECT_TRUE(isReply(peer->ask(RecordStatusMessage, CommandGet), RecordStatusMessage, 0));
    // An unknown command still takes the name it carries.
    EXPECT_TRUE(isNotice(peer->ask(RecordControlMessage, CommandSet, recordControl(5, "X")), RecordControlMessage,
                         NoticeRefused, 0));
    EXPECT_EQ(stack.storage.getStorageControl().recordFileName, "X");
    EXPECT_EQ(stack.storage.getStorageControl().recordCommand, RecordCommandStop);

    // The record folder: only an existing one the program can write in, with its ".." and links
    // resolved; anything else is refused and the folder in force stays.
    const std::filesystem::path root = std::filesystem::canonical(stack.recordFolder);
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_symlink(root / "sub", root / "link");
    std::filesystem::create_symlink(root / "gone", root / "dangling");
    struct FolderCase {
        std::string text;
        std::optional<std::filesystem::path> inForce;  // none: refused
    } folders[] = {
        {"", std::nullopt},
        {(root / "missing").string(), std::nullopt},
        {(root / "Line7.okd").string(), std::nullopt},  // a file
        {(root / "dangling").string(), std::nullopt},
        {(root / "sub" / "..").string(), root},
        {root.string() + "\\link", root / "sub"},  // Windows text, through a link
    };
    for (const FolderCase& c : folders) {
        SCOPED_TRACE(c.text);
        const std::string before = stack.storage.getStorageControl().recordDir;
        std::vector<uint8_t> folder = bodyOf(256);
        putText(folder, 0, c.text);
        const Msg answer = peer->ask(RecordFolderMessage, CommandSet, folder);
        const StorageControl control = stack.storage.getStorageControl();
        if (!c.inForce) {
            EXPECT_TRUE(isNotice(answer, RecordFolderMessage, NoticeRefused, 0));
            EXPECT_EQ(control.recordDir, before);
            continue;
        }
        EXPECT_FALSE(answer);
        EXPECT_EQ(control.recordDir, c.inForce->string());
        EXPECT_EQ(control.recordDirFromPeer, control.recordDir) << "the status line shows a peer moved it";
        const Msg dir = peer->ask(RecordFolderMessage, CommandGet);
        ASSERT_TRUE(dir && dir->body().size() == 256u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dir->body().data())), c.inForce->string());
    }
}

// A folder the permissions let the program write in but that cannot hold a file (a kernel
// folder, as root) is refused like a missing one; the recording keeps the folder in force.
TEST_F(TopsideLinkTest, AFolderThatHoldsNoFileIsRefused) {
    std::vector<std::string> candidates;
    for (const char* folder : {"/sys/kernel", "/proc"}) {
        if (::access(folder, W_OK | X_OK) != 0) continue;  // not root: refused before the probe
        const std::string probe = std::string(folder) + "/record-probe-test";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            continue;
        }
        candidates.push_back(folder);
    }
    if (candidates.empty()) GTEST_SKIP() << "no writable-looking folder that refuses files here";

    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1});
    auto peer = stack.peer(0);
    const std::string inForce = stack.storage.getStorageControl().recordDir;
    for (const std::string& folder : candidates) {
        SCOPED_TRACE(folder);
        std::vector<uint8_t> body = bodyOf(256);
        putText(body, 0, folder);
        EXPECT_TRUE(isNotice(peer->ask(RecordFolderMessage, CommandSet, body), RecordFolderMessage, NoticeRefused, 0));
        EXPECT_EQ(stack.storage.getStorageControl().recordDir, inForce);
    }
    // A folder that holds files is taken, and the probe leaves nothing behind in it.
    const std::filesystem::path good = std::filesystem::canonical(stack.recordFolder);
    std::vector<uint8_t> body = bodyOf(256);
    putText(body, 0, good.string());
    EXPECT_FALSE(peer->ask(RecordFolderMessage, CommandSet, body));
    EXPECT_EQ(stack.storage.getStorageControl().recordDir, good.string());
    for (const auto& entry : std::filesystem::directory_iterator(good))
        EXPECT_EQ(entry.path().filename().string().find("probe"), std::string::npos) << entry.path();
}

// A folder whose volume has no more room than the recording settings' free-disk minimum is
// refused like a missing one, and the folder in force stays. A recording started in a peer's
// folder that then cannot be opened there (the folder gone) is made in the folder in force
// before the peer's, and the status line says so.
TEST_F(TopsideLinkTest, APeersFolderMustHoldARecording) {
    TopsideStack stack(tmp, {.systemType = 4, .sonarType = 1});
    auto peer = stack.peer(0);
    const std::filesystem::path inForce = std::filesystem::canonical(stack.recordFolder);
    stack.storage.modifyControl([&](StorageControl& c) { c.recordDir = inForce.string(); });
    const std::filesystem::path peers = inForce / "peers";
    std::filesystem::create_directories(peers);
    auto setFolder = [&](const std::filesystem::path& folder) {
        std::vector<uint8_t> body = bodyOf(256);
        putText(body, 0, folder.string());
        return peer->ask(RecordFolderMessage, CommandSet, body);
    };

    // The minimum above any volume's free space: no folder has room.
    struct RoomCase {
        int32_t minimumMb;
        bool taken;
    } rooms[] = {{std::numeric_limits<int32_t>::max(), false}, {0, true}};
    for (const RoomCase& c : rooms) {
        SCOPED_TRACE(c.minimumMb);
        stack.minDiskFreeMb = c.minimumMb;
        const Msg answer = setFolder(peers);
        const StorageControl control = stack.storage.getStorageControl();
        if (!c.taken) {
            EXPECT_TRUE(isNotice(answer, RecordFolderMessage, NoticeRefused, 0));
            EXPECT_EQ(control.recordDir, inForce.string());
            continue;
        }
        EXPECT_FALSE(answer);
        EXPECT_EQ(control.recordDir, peers.string());
        EXPECT_EQ(control.recordDirBeforePeer, inForce.string());
    }

    // The peer's folder goes away before the recording starts: it is made in the folder before.
    std::filesystem::remove(peers);
    EXPECT_FALSE(peer->ask(RecordControlMessage, CommandSet, recordControl(1, "Line9")));
    EXPECT_TRUE(waitUntil([&] {
        pingOnDisplayBus(stack);
        return stack.storage.getStorageStatus().recordState == StorageStatus::kRecording;
    })) << stack.storage.getStorageStatus().statusText;
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(inForce / "Line9.okd"); }));
    const StorageControl control = stack.storage.getStorageControl();
    EXPECT_EQ(control.recordDir, inForce.string());
    EXPECT_EQ(stack.storage.peerRecordDir(), "");
    EXPECT_EQ(stack.storage.peerRecordDirFailed(), peers.string());
    // The peer asking sees where the recording goes.
    const Msg dir = peer->ask(RecordFolderMessage, CommandGet);
    ASSERT_TRUE(dir && dir->body().size() == 256u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dir->body().data())), inForce.string());

    // Another folder chosen: what failed is no longer told.
    std::filesystem::create_directories(inForce / "next");
    EXPECT_FALSE(setFolder(inForce / "next"));
    EXPECT_EQ(stack.storage.peerRecordDirFailed(), "");
}

// --- System and bathymetry ---------------------------------------------------------------------

TEST_F(TopsideLinkTest, BathymetryCommandsOnABathymetricSystem) {
    TopsideStack stack(tmp, {.systemType = 27, .sonarType = 1});
    auto peer = stack.peer(0);
    EXPECT_TRUE(isReply(peer->ask(SystemCodeMessage, CommandGet), SystemCodeMessage, 12));

    // Processing switches through the saved kind; a switch to what is in force writes nothing.
    stack.bathymetry.set(2, 2);
    EXPECT_TRUE(isReply(peer->ask(BathyProcessingEnableMessage, CommandGet), BathyProcessingEnableMessage, 1));
    EXPECT_FALSE(peer->askWord(BathyProcessingEnableMessage, CommandSet, 1));
    EXPECT_EQ(stack.bathymetry.state().processingWrites, 0);
    EXPECT_FALSE(peer->askWord(BathyProcessingEnableMessage, CommandSet, 0));
    EXPECT_EQ(stack.bathymetry.state().processing, 0);
    EXPECT_FALSE(peer->askWord(BathyProcessingEnableMessage, CommandSet, 1));
    EXPECT_EQ(stack.bathymetry.state().processing, 2);
    EXPECT_TRUE(isNotice(peer->askWord(BathyProcessingEnableMessage, CommandSet, 2), BathyProcessingEnableMessage,
                         NoticeRefused));

    EXPECT_TRUE(isNotice(peer->askWord(BinningMethodMessage, CommandSet, 0), BinningMethodMessage, NoticeRefused));
    EXPECT_FALSE(peer->askWord(BinningMethodMessage, CommandSet, 2));
    EXPECT_TRUE(isReply(peer->ask(BinningMethodMessage, CommandGet), BinningMethodMessage, 2));

    auto real = [](float f) {
        std::vector<uint8_t> b = bodyOf(4);
        putFloat(b, 0, f);
        return b;
    };
    EXPECT_TRUE(isNotice(peer->ask(DistanceBinSizeMessage, CommandSet, real(0.02f)), DistanceBinSizeMessage,
                         NoticeRefused));
    EXPECT_FALSE(peer->ask(DistanceBinSizeMessage, CommandSet, real(0.025f)));
    EXPECT_FLOAT_EQ(stack.binning.distanceBinSize.load(), 0.025f);
    EXPECT_TRUE(isNotice(peer->ask(AngleBinSizeMessage, CommandSet, real(std::nanf(""))), AngleBinSizeMessage,
                         NoticeRefused));
    EXPECT_FALSE(peer->ask(AngleBinSizeMessage, CommandSet, real(0.5f)));
    const Msg angle = peer->ask(AngleBinSizeMessage, CommandGet);
    ASSERT_TRUE(angle);
    EXPECT_FLOAT_EQ(floatOf(*angle), 0.5f);

    EXPECT_TRUE(isNotice(peer->ask(SwathWidthMessage, CommandSet, real(9.5f)), SwathWidthMessage, NoticeRefused));
    EXPECT_FALSE(peer->ask(SwathWidthMessage, CommandSet, real(120.0f)));
    EXPECT_EQ(stack.bathymetry.state().swath, 120.0f);
    const Msg swath = peer->ask(SwathWidthMessage, CommandGet);
    ASSERT_TRUE(swath);
    EXPECT_FLOAT_EQ(floatOf(*swath), 120.0f);

    std::vector<uint8_t> gate = bodyOf(8, {{0, 1}});
    putFloat(gate, 4, 30.0f);
    EXPECT_TRUE(isNotice(peer->ask(SwathGateMessage, CommandSet, gate), SwathGateMessage, NoticeRefused));
    putFloat(gate, 4, 12.0f);
    EXPECT_FALSE(peer->ask(SwathGateMessage, CommandSet, gate));
    const Msg g = peer->ask(SwathGateMessage, CommandGet);
    ASSERT_TRUE(g && g->body().size() == 8u);
    EXPECT_EQ(g->body()[0], 1);
    EXPECT_FLOAT_EQ(floatOf(*g, 4), 12.0f);

    // The output mode: a set without a code is refused as short, a peer code selects its mode.
    EXPECT_TRUE(isNotice(peer->ask(OutputModeMessage, CommandSet), OutputModeMessage, NoticeBodyTooShort));
    EXPECT_EQ(stack.app().topsideOutputMode.load(), 0);
    EXPECT_FALSE(peer->askWord(OutputModeMessage, CommandSet, static_cast<int32_t>(peerCode(3))));
    const Msg mode = peer->ask(OutputModeMessage, CommandGet);
    ASSERT_TRUE(isReply(mode, OutputModeMessage, 3));
    EXPECT_EQ(wordOf(*mode, 4), 0);

    // Recording on a bathymetric system records the processed or the binned soundings.
    EXPECT_FALSE(peer->ask(RecordControlMessage, CommandSet, recordControl(1, "")));
    EXPECT_TRUE(stack.storage.getStorageControl().active(KindBinnedOkd));
    EXPECT_FALSE(stack.storage.getStorageControl().active(KindProcessedOkd));
    stack.binning.binningMethod = 0;
    EXPECT_FALSE(peer->ask(RecordControlMessage, CommandSet, recordControl(1, "")));
    EXPECT_TRUE(stack.storage.getStorageControl().active(KindProcessedOkd));
    EXPECT_FALSE(stack.storage.getStorageControl().active(KindBinnedOkd));

    EXPECT_TRUE(isReply(peer->ask(RecordStavesMessage, CommandGet), RecordStavesMessage, 0));
    EXPECT_FALSE(peer->askWord(RecordStavesMessage, CommandSet, 7));
    EXPECT_TRUE(isReply(peer->ask(RecordStavesMessage, CommandGet), RecordStavesMessage, 1));
    EXPECT_TRUE(stack.storage.getStorageControl().active(KindStaveOkd));
}

TEST_F(TopsideLinkTest, SystemCodesAndBathymetryOnlyWhereThereIsSome) {
    {
        TopsideStack stack(tmp, {.systemType = 33, .sonarType = 1});
        auto peer = stack.peer(0);
        EXPECT_TRUE(isReply(peer->ask(SystemCodeMessage, CommandGet), SystemCodeMessage, 13));
        EXPECT_TRUE(isNotice(peer->ask(SystemCodeMessage, CommandReply), SystemCodeMessage, NoticeRefused));
        EXPECT_TRUE(isReply(peer->ask(SonarLinkStatusMessage, CommandGet), SonarLinkStatusMessage, 1));
    }
    {
        TopsideStack stack(tmp, {.systemType = 29, .sonarType = 1});
        auto peer = stack.peer(1);
        EXPECT_TRUE(isNotice(peer->ask(SystemCodeMessage, CommandGet), SystemCodeMessage, NoticeNotPermitted));
    }
    {
        TopsideStack stack(tmp, {.systemType = 27, .sonarType = 1, .bathyFrequency = 0});
        auto peer = stack.peer(0);
        for (uint16_t type : {BathyProcessingEnableMessage, BinningMethodMessage, DistanceBinSizeMessage,
                              AngleBinSizeMessage, SwathWidthMessage, SwathGateMessage})
            EXPECT_TRUE(isNotice(peer->ask(type, CommandGet), type, NoticeRefused, 0)) << type;
    }
}

}  // namespace
}  // namespace qv::topside::test
