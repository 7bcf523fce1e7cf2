// The program in-process with a topside peer on its TopsideCommand port, against the sonar
// stand-in: what the peer asks reaches the sonar and the recorder through the program's own
// subsystems, and an embedded program passes what its peer sets on after applying it. No
// windows: the first test runs the facade's heartbeat itself until the connect sequence is
// through; the second lets the program's own timer and sends run on its event loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/topside/TopsideMessageRules.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/Wait.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {
namespace {

int32_t wordAt(std::span<const uint8_t> body, size_t at) {
    int32_t w = 0;
    if (body.size() >= at + 4) std::memcpy(&w, body.data() + at, 4);
    return w;
}

// The program's sonar links through their connect sequence (this thread runs the sonar timer's
// passes: no event loop runs here) and its topside command port served.
bool configuredAndServing(Program& program) {
    return test::waitUntil([&] {
               program.sonar()->heartbeat();
               return program.sonar()->connection() == SonarConnection::Configured;
           }) &&
           test::waitUntil([&] { return program.topsideLinks().commandPort(0) != 0; });
}

// A type-4 program in folder against the sonar stand-in, started without windows, with the
// settings given beyond the sonar links.
std::unique_ptr<Program> startTopsideProgram(standin::SonarStandin& sonar, const std::string& folder,
                                             const std::string& settings = {}) {
    constexpr int kType = 4;
    const std::string startupFile = test::writeProgramFiles(
        folder, kType, test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + settings);
    auto program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
    program->setShutdownWait([](int64_t) {});
    test::startWithoutWindows(*program, kType, folder);
    return program;
}

// A peer's record command: start, under the name.
std::vector<uint8_t> recordUnder(const std::string& name) {
    std::vector<uint8_t> record(260, 0);
    const int32_t start = 1;
    std::memcpy(record.data(), &start, 4);
    std::memcpy(record.data() + 4, name.data(), name.size());
    return record;
}

// What the peer reads of the recording: recording, under the name.
void expectPeerReadsRecording(test::TopsidePeer& peer, const std::string& name) {
    const std::optional<standin::ReceivedMessage> status = peer.ask(RecordStatusMessage, CommandGet);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->body().size(), 332u);
    EXPECT_EQ(wordAt(status->body(), 0), 1);  // recording
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(status->body().data() + 12)), name);
}

TEST(QuorvaneTopside, APeerSetsTheRangeStartsPingingAndRecordsUnderItsName) {
    standin::SonarStandin sonar({.model = {.sonarType = 1}});
    ASSERT_TRUE(sonar.start());
    test::TempDir tmp;
    const std::string folder = (tmp.path() / "program").string();
    const std::string records = (tmp.path() / "rec").string();
    std::filesystem::create_directories(records);
    const std::unique_ptr<Program> started = startTopsideProgram(sonar, folder, "[Storage]\nRecordDir=" + records + "\n");
    Program& program = *started;
    ASSERT_TRUE(configuredAndServing(program));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());

    // The range goes to the sonar as the peer gave it.
    EXPECT_FALSE(peer.askWord(RangeMessage, CommandSet, 25000, {.subsystem = SubsystemSideScan0}));
    // No event loop runs here: the test runs the sonar timer's passes itself.
    EXPECT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();
        const auto body = sonar.model().lastSet(RangeMessage, SubsystemSideScan0, 0);
        return body && wordAt(*body, 0) == 25000;
    }));

    // A folder the peer names must hold a file: a kernel folder, writable to root by its
    // permissions alone, is refused, and the recording below stays in the folder in force.
    if (::access("/sys/kernel", W_OK | X_OK) == 0) {
        std::vector<uint8_t> folderBody(256, 0);
        std::memcpy(folderBody.data(), "/sys/kernel", 11);
        const std::optional<standin::ReceivedMessage> answer = peer.ask(RecordFolderMessage, CommandSet, folderBody);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->commandType(), CommandNotice);
        EXPECT_EQ(wordAt(answer->body(), 0), topside::NoticeRefused);
    }

    // Recording under the peer's name, of what the sonar sends once the peer switched it on.
    EXPECT_FALSE(peer.ask(RecordControlMessage, CommandSet, recordUnder("PeerLine")));
    EXPECT_FALSE(peer.askWord(PingEnableMessage, CommandSet, 1, {.subsystem = SubsystemSideScan0}));
    const std::filesystem::path file = std::filesystem::path(records) / "PeerLine.okd";
    ASSERT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();
        std::error_code ec;
        return std::filesystem::exists(file) && std::filesystem::file_size(file, ec) > 0 &&
               program.pingCounter().pings() > 0;
    }));

    expectPeerReadsRecording(peer, "PeerLine");

    peer.close();
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A topside peer across a network: each request arrives in three pieces a little apart (its
// marker, the rest of its header, its body). The command link takes every one whole: each
// keep-alive is answered with its own counter and the range set reaches the sonar.
TEST(QuorvaneTopside, RequestsTheNetworkCutsInThreeAreEachTakenWhole) {
    standin::SonarStandin sonar({.model = {.sonarType = 1}});
    ASSERT_TRUE(sonar.start());
    test::TempDir tmp;
    const std::string folder = (tmp.path() / "program").string();
    const std::unique_ptr<Program> started = startTopsideProgram(sonar, folder);
    Program& program = *started;
    ASSERT_TRUE(configuredAndServing(program));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());

    const auto sendInThree = [&](const std::vector<uint8_t>& bytes) {
        const std::span<const uint8_t> all(bytes);
        peer.sendRaw(test::PeerPort::Command, all.first(2));
        // Short pauses in the sender, as a network's segments arrive apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        peer.sendRaw(test::PeerPort::Command, all.subspan(2, kMessageHeaderSize - 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        peer.sendRaw(test::PeerPort::Command, all.subspan(kMessageHeaderSize));
    };
    const auto wordBody = [](int32_t word) {
        std::vector<uint8_t> body(4);
        std::memcpy(body.data(), &word, 4);
        return body;
    };
    std::vector<int32_t> sent;
    for (int32_t counter = 0x7100; counter < 0x7106; ++counter) {
        sendInThree(standin::wireMessage(KeepAliveMessage, CommandGet, wordBody(counter)));
        sent.push_back(counter);
    }
    sendInThree(standin::wireMessage(RangeMessage, CommandSet, wordBody(35000), {.subsystem = SubsystemSideScan0}));

    std::vector<int32_t> answered;
    EXPECT_TRUE(test::waitUntil([&] {
        answered.clear();
        for (const standin::ReceivedMessage& m : peer.received(test::PeerPort::Command))
            if (m.type() == KeepAliveMessage) answered.push_back(wordAt(m.body(), 0));
        return answered.size() >= sent.size();
    }));
    EXPECT_EQ(answered, sent);
    EXPECT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();
        const auto body = sonar.model().lastSet(RangeMessage, SubsystemSideScan0, 0);
        return body && wordAt(*body, 0) == 35000;
    }));
    EXPECT_TRUE(peer.connected(test::PeerPort::Command));

    peer.close();
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A folder the peer chose that filled before the recording began (checked when chosen, it had
// room): the files are made there but their first ping does not go in, whether nothing at all
// fits or only what a file begins with (its start records). The recording goes on in the
// folder in force before the peer's, from its first ping, the peer's folder keeps no file, and
// what the status line shows (the failed peer's folder) and the peer reads (record state, name)
// say so. It stopped with "Insufficient Space" and every ping lost until the operator moved the
// folder back.
TEST(QuorvaneTopside, APeersFolderWithNoRoomForTheFirstPingRecordsInTheFolderBefore) {
    const struct {
        const char* what;
        size_t room;  // a write into the peer's folder below this many bytes still goes in
    } rows[] = {{"no room at all", 0}, {"room for the start records only", 3000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        standin::SonarStandin sonar({.model = {.sonarType = 1}});
        ASSERT_TRUE(sonar.start());
        test::TempDir tmp;
        const std::string folder = (tmp.path() / "program").string();
        const std::filesystem::path records = tmp.path() / "rec";
        const std::filesystem::path peers = tmp.path() / "peer";
        std::filesystem::create_directories(records);
        std::filesystem::create_directories(peers);
        constexpr int kType = 4;
        const std::string startupFile = test::writeProgramFiles(
            folder, kType,
            test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[Storage]\nRecordDir=" + records.string() +
                "\n");
        // The peer's folder fills once it was chosen: a write into it then finds no room unless
        // it is smaller than the row's room (the size of each write is told just before it).
        auto full = std::make_shared<std::atomic<bool>>(false);
        auto writing = std::make_shared<std::atomic<size_t>>(0);
        auto letIn = std::make_shared<std::atomic<int>>(0);
        const std::string peersPrefix = peers.string() + "/";
        ProgramOptions options{.startupFile = startupFile};
        options.recordWriteGate = [writing](size_t bytes) { writing->store(bytes); };
        options.recordWriteRefusal = [full, writing, letIn, peersPrefix, room = row.room](const std::string& path) {
            if (!full->load() || path.rfind(peersPrefix, 0) != 0) return 0;
            if (writing->load() >= room) return ENOSPC;
            letIn->fetch_add(1);
            return 0;
        };
        Program program(std::move(options));
        program.setShutdownWait([](int64_t) {});
        test::startWithoutWindows(program, kType, folder);
        ASSERT_TRUE(configuredAndServing(program));
        test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
        ASSERT_TRUE(peer.connect());

        std::vector<uint8_t> folderBody(256, 0);
        std::memcpy(folderBody.data(), peers.string().data(), peers.string().size());
        EXPECT_FALSE(peer.ask(RecordFolderMessage, CommandSet, folderBody)) << "accepted: it had room";
        ASSERT_EQ(program.storage().getStorageControl().recordDir, peers.string());
        full->store(true);

        EXPECT_FALSE(peer.ask(RecordControlMessage, CommandSet, recordUnder("FullLine")));
        EXPECT_FALSE(peer.askWord(PingEnableMessage, CommandSet, 1, {.subsystem = SubsystemSideScan0}));
        const std::filesystem::path file = records / "FullLine.okd";
        EXPECT_TRUE(test::waitUntil([&] {
            program.sonar()->heartbeat();
            std::error_code ec;
            return std::filesystem::file_size(file, ec) > 0 && !ec && program.recordedPings().recorded >= 5;
        })) << program.storage().getStorageStatus().statusText;

        EXPECT_EQ(program.storage().getStorageStatus().recordState, StorageStatus::kRecording);
        EXPECT_EQ(program.recordedPings().recordError, 0u) << "no ping lost to the full folder";
        EXPECT_EQ(program.storage().getStorageControl().recordDir, records.string());
        EXPECT_EQ(program.storage().peerRecordDirFailed(), peers.string()) << "the status line tells it";
        EXPECT_TRUE(std::filesystem::is_empty(peers)) << "no file stays in the peer's folder";
        if (row.room > 0) {
            EXPECT_GT(letIn->load(), 0) << "the start records went in before the first ping did not";
        }
        // The file begins with a whole message: the write that failed went again, from its start.
        std::ifstream in(file, std::ios::binary);
        uint8_t marker[2] = {};
        in.read(reinterpret_cast<char*>(marker), 2);
        EXPECT_EQ(marker[0] | marker[1] << 8, 0x1601);

        expectPeerReadsRecording(peer, "FullLine");

        peer.close();
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

// An embedded program (type 69) beside the sonar, the remote topside program its peer, with a
// stored overall pulse power of 50 % on the low frequency: a pulse power the peer sets is
// applied here (every transducer at 80 %, which this program sends scaled to 40 %) and then
// passed on as the peer sent it, so the sonar ends at the peer's 80 %.
TEST(QuorvaneTopside, AnEmbeddedProgramPassesThePeersPulsePowerOnAfterApplyingIt) {
    standin::SonarStandin sonar({.model = {.sonarType = 47}});
    ASSERT_TRUE(sonar.start());
    test::TempDir tmp;
    const std::string folder = (tmp.path() / "program").string();
    constexpr int kType = 69;
    const std::string startupFile = test::writeProgramFiles(
        folder, kType, test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[SBSonar1]\nOverallPulsePower=50\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    test::startWithoutWindows(program, kType, folder);
    // The program's own sonar timer and sends run on this thread's event loop.
    auto waitProcessing = [](const std::function<bool()>& done) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            return done();
        });
    };
    SonarIF& facade = *program.sonar();
    ASSERT_EQ(facade.getSubsystemConfig(1).OverallPulsePower, 50.0f);
    ASSERT_TRUE(waitProcessing([&] { return facade.connection() == SonarConnection::Configured; }));
    // Everything posted so far has reached the sonar once a marker posted behind it has.
    auto drain = [&] {
        if (!waitProcessing([&] { return !facade.sendPending(); })) return false;
        const size_t before = test::markersReceived(sonar);
        NetworkManagerProbe::postSonarCommand(program.network(), {}, ExtendedStatusMessage, 0, CommandGet, test::kMarkerSubsystem);
        return waitProcessing([&] { return test::markersReceived(sonar) > before; });
    };
    ASSERT_TRUE(drain());

    ASSERT_TRUE(waitProcessing([&] { return program.topsideLinks().commandPort(0) != 0; }));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());
    sonar.clearReceived();
    // Asked and answered while this thread runs no event: the link's thread does it all.
    EXPECT_FALSE(peer.askWord(PulsePowerMessage, CommandSet, 800, {.subsystem = SubsystemSideScan0}));
    ASSERT_TRUE(drain());
    EXPECT_EQ(facade.getSubsystemConfig(1).PulsePower[0], 80.0f);
    std::vector<int32_t> transducer0;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command)) {
        if (m.type() == PulsePowerMessage && m.commandType() == CommandSet && m.bytes[7] == SubsystemSideScan0 &&
            m.channel() == 0)
            transducer0.push_back(wordAt(m.body(), 0));
    }
    EXPECT_EQ(transducer0, (std::vector<int32_t>{400, 800})) << "this program's own value first, the peer's last";
    const auto last = sonar.model().lastSet(PulsePowerMessage, SubsystemSideScan0, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(wordAt(*last, 0), 800);

    peer.close();
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
