// The quorvane program as a process: its exit codes, the single-instance rule, and a short
// run against the sonar stand-in, recording, ended by SIGTERM through the exit sequence with
// ping-off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"
#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/recording/playback/PlaybackTestSupport.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/recording/xtf/XtfWalker.h"
#include "tests/support/FreePort.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace qv {
namespace {

// A quorvane process working in a folder, its output captured in files there.
class Program {
public:
    // launcher: a command that runs the program (its path and args follow the launcher's own).
    Program(const test::TempDir& folder, std::vector<std::string> args = {}, std::vector<std::string> launcher = {})
        : folder_(folder) {
        std::vector<std::string> all = std::move(launcher);
        all.push_back(QUORVANE_PROGRAM);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = folder.file("quorvane.out"), err = folder.file("quorvane.err");
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
        started_ = posix_spawnp(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    bool running() const { return started_ && !status_; }
    void signal(int s) const { ::kill(pid_, s); }
    // The exit status, once the process ended within timeoutMs.
    std::optional<int> waitForExit(int64_t timeoutMs) {
        test::waitUntil(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            timeoutMs);
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    std::string out() const { return test::TempDir::read(folder_.file("quorvane.out")); }
    std::string err() const { return test::TempDir::read(folder_.file("quorvane.err")); }

private:
    const test::TempDir& folder_;
    pid_t pid_ = -1;
    bool started_ = false;
    std::optional<int> status_;
};

// The program's last line on stdout.
struct ClosingReport {
    unsigned long long pings = 0;  // from the sonar; a side-scan ping is both its sides
    unsigned long long messages = 0;
    unsigned long long played = 0;  // played back from a file
    unsigned long long playedMessages = 0;
    long long waterfallLines = 0;
    unsigned long long recorded = 0;
    unsigned long long notRecorded = 0;
    std::optional<unsigned long long> lost;  // between the sonar input and the recorder; none if not said
    unsigned long long lostToRecordError = 0;
};
ClosingReport closingReport(const std::string& out);

// The ping records (full and compact) the own-format files under folder hold so far. A file
// still being written is read up to its last whole record.
size_t recordedPingsIn(const std::filesystem::path& folder) {
    size_t pings = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.path().extension() != ".okd") continue;
        for (const auto& r : test::walkOkdFile(entry.path().string()).records)
            pings += r.type == SonarDataMessage || r.type == CompactSonarDataMessage;
    }
    return pings;
}

// Type 4 here: no other test of the suite runs it, so parallel tests never share a title.
constexpr const char* kType = "4";

// How long a program process may take to say or do what a test waits for, to end on a signal,
// or to exit refused: an instrumented program starting beside other builds (load 60 on 8 cores)
// has taken more than 30 s to print its first line. A deadline, not a wait: a passing test
// never sits it out.
constexpr int64_t kProgramMs = 120'000;

TEST(QuorvaneProgram, RefusedSystemTypesEndWithCode156) {
    for (const char* type : {"200", "-1", "2"}) {
        test::TempDir folder;
        folder.write("systemType.ncf", type);
        Program program(folder);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(kProgramMs), 156) << type;
        EXPECT_NE(program.err().find("Configuration Error"), std::string::npos) << program.err();
    }
}

TEST(QuorvaneProgram, RunsAgainstTheStandinAndEndsCleanlyOnSigterm) {
    // A sonar type that system type 4 takes as it is: no choice box stops the run.
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[Storage]\nRecordDir=" +
                                               folder.path().string() + "\nRecordAtStart=1\n" +
                                               "[Nav]\nAftOffset=12.5\n" + test::topsidePortsAnyFree());
    Program program(folder);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil(
        [&] { return sonar.connected(standin::SonarPort::Command) && sonar.connected(standin::SonarPort::Data); },
        kProgramMs))
        << program.err();

    // A second copy with the same title ends quietly while the first runs.
    test::TempDir other;
    other.write("systemType.ncf", kType);
    Program second(other);
    EXPECT_EQ(second.waitForExit(kProgramMs), 0);
    EXPECT_TRUE(program.running());

    // Pings flow while it runs: the program has received and recorded some before it is told
    // to end (what the stand-in sent may still be on its way).
    sonar.streamCompactPings({});
    ASSERT_TRUE(test::waitUntil([&] { return sonar.pingsStreamed() >= 5 && recordedPingsIn(folder.path()) > 0; }, 60'000))
        << sonar.pingsStreamed() << " pings streamed; " << program.err();

    // The facade sent the configuration on connect (its ping enables included).
    ASSERT_TRUE(test::waitUntil(
        [&] { return sonar.receivedCount(standin::SonarPort::Command, PingEnableMessage) > 0; }, kProgramMs));
    const size_t pingEnablesBefore = sonar.receivedCount(standin::SonarPort::Command, PingEnableMessage);
    program.signal(SIGTERM);
    // The sequence pauses 2.5 s in all; a sanitizer build needs some more to unwind.
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();
    EXPECT_GT(closingReport(program.out()).pings, 0u) << program.out();
    EXPECT_TRUE(test::waitUntil([&] { return !sonar.connected(standin::SonarPort::Command); }, 10'000));

    // The exit sequence ordered ping-off before the links closed.
    std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
    size_t pingOffs = 0, pingEnables = 0;
    for (const auto& m : received) {
        if (m.type() != PingEnableMessage) continue;
        if (++pingEnables <= pingEnablesBefore || m.commandType() != CommandSet) continue;
        ASSERT_GE(m.body().size(), 4u);
        EXPECT_EQ(m.body()[0] | m.body()[1] | m.body()[2] | m.body()[3], 0);
        ++pingOffs;
    }
    EXPECT_GT(pingOffs, 0u);

    EXPECT_EQ(program.err().find("System Configuration Error"), std::string::npos) << program.err();

    // The pings passed the display processing onto the displayBus and were recorded in whole
    // own-format files. Each file begins with its start records: the system information, which
    // the sonar's own description (its type, its three subsystem records) replaces as soon as
    // it is there, and the navigation offsets of the settings file.
    size_t recordedPings = 0, files = 0;
    bool sonarsDescription = false, navOffsets = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().extension() != ".okd") continue;
        ++files;
        const std::vector<uint8_t> bytes = test::readBytes(entry.path().string());
        test::Walk walk = test::walkOkd(bytes);
        EXPECT_TRUE(walk.whole) << entry.path();
        ASSERT_FALSE(walk.records.empty()) << entry.path();
        EXPECT_EQ(walk.records.front().type, SystemInfoMessage) << entry.path();
        for (const auto& r : walk.records) {
            if (r.type == SonarDataMessage || r.type == CompactSonarDataMessage) ++recordedPings;
            if (r.type == 181 && r.bodySize == 64) {
                // The layback offset (the fifth) as the navigation settings loaded it.
                float aft = 0;
                std::memcpy(&aft, bytes.data() + r.offset + 16 + 4 * sizeof(float), sizeof aft);
                navOffsets = navOffsets || aft == 12.5f;
            }
            if (r.type != SystemInfoMessage || r.bodySize < 64) continue;
            const uint8_t* body = bytes.data() + r.offset + 16;
            if (body[0] == 1 && body[12] == 3 && r.bodySize == 64 + 3 * 792) sonarsDescription = true;
        }
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(recordedPings, 0u);
    // The report's count is what the files hold (each compact ping is one message), and says
    // what became of every other ping received.
    const ClosingReport report = closingReport(program.out());
    EXPECT_EQ(report.recorded, recordedPings) << program.out();
    EXPECT_EQ(report.recorded + report.notRecorded, report.pings) << program.out();
    EXPECT_EQ(report.lost, 0u) << program.out();
    EXPECT_TRUE(sonarsDescription);
    EXPECT_TRUE(navOffsets);
}

// The own-format files' ping numbers by subsystem, and how many messages each ping has there.
std::map<int, std::set<uint32_t>> okdPingsIn(const std::filesystem::path& folder,
                                             std::map<std::pair<int, uint32_t>, int>& messages) {
    std::map<int, std::set<uint32_t>> pings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".okd") continue;
        const std::vector<uint8_t> bytes = test::readBytes(entry.path().string());
        const test::Walk walk = test::walkOkd(bytes);
        EXPECT_TRUE(walk.whole) << entry.path();
        for (const auto& r : walk.records) {
            if (r.type != SonarDataMessage) continue;
            uint32_t ping = 0;
            std::memcpy(&ping, bytes.data() + r.offset + 16 + 8, sizeof ping);
            pings[r.subsystem].insert(ping);
            ++messages[{r.subsystem, ping}];
        }
    }
    return pings;
}

// The ping numbers of the XTF files of the folder whose names end so.
std::set<uint32_t> xtfPingsIn(const std::filesystem::path& folder, const std::string& ending) {
    std::set<uint32_t> pings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.path().string().ends_with(ending)) continue;
        const test::XtfFile f = test::walkXtfFile(entry.path().string());
        EXPECT_TRUE(f.whole) << entry.path() << ": " << f.problem;
        for (const test::XtfRecord& r : f.records) pings.insert(test::xtfwalk::u32(r.bytes, 28));
    }
    return pings;
}

// A side-scan sonar sending on both frequencies as fast as the link takes, recorded to the own
// format and XTF from the start and ended by SIGTERM while its pings still back up behind the
// display processing: every kind of the set ends at the same ping of each subsystem, the
// closing report says which, and its count recorded is what the own-format files hold.
TEST(QuorvaneProgram, ASigtermUnderASaturatedLinkEndsEveryFileKindAtTheSamePing) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    options.keepOwnPings = true;
    options.largestBacklog = 4 << 20;
    options.ownPings = {{SubsystemSideScan0, 0}, {SubsystemSideScan1, 0}};
    options.scene.sideScanSamples = 8192;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[Storage]\nRecordDir=" +
                                               folder.path().string() + "\nRecordAtStart=1\nXTFActive=1\n" +
                                               test::topsidePortsAnyFree());
    Program program(folder);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil([&] { return recordedPingsIn(folder.path()) >= 400; }, kProgramMs)) << program.err();
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(kProgramMs), 0) << program.err();

    std::map<std::pair<int, uint32_t>, int> messages;
    const std::map<int, std::set<uint32_t>> okd = okdPingsIn(folder.path(), messages);
    const ClosingReport report = closingReport(program.out());
    std::smatch m;
    const std::string out = program.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("every file kind of the last recording ends at the same ping: "
                                                     "subsystem 20 ping ([0-9]+), subsystem 21 ping ([0-9]+)")))
        << out;
    const std::map<int, uint32_t> said{{SubsystemSideScan0, std::stoul(m[1])}, {SubsystemSideScan1, std::stoul(m[2])}};
    uint64_t inOkd = 0;
    for (const auto& [subsystem, ending] : {std::pair<int, std::string>{SubsystemSideScan0, "L.xtf"},
                                            std::pair<int, std::string>{SubsystemSideScan1, "H.xtf"}}) {
        SCOPED_TRACE(subsystem);
        ASSERT_TRUE(okd.contains(subsystem));
        const std::set<uint32_t>& own = okd.at(subsystem);
        const std::set<uint32_t> xtf = xtfPingsIn(folder.path(), ending);
        ASSERT_FALSE(xtf.empty());
        EXPECT_EQ(*xtf.rbegin(), *own.rbegin()) << "the XTF and own-format files end at the same ping";
        EXPECT_EQ(*own.rbegin(), said.at(subsystem)) << out;
        EXPECT_EQ(xtf.size(), own.size());
        inOkd += own.size();
    }
    for (const auto& [ping, count] : messages) EXPECT_EQ(count, 2) << ping.first << " " << ping.second;
    EXPECT_EQ(report.recorded, inOkd) << out;
}

// The demo's model (type 75) and settings with the sonar command port set to the program's own
// topside command port, as a port typed into the network dialog used to become: the sonar
// link would connect to the program itself and every message would come back to be recorded
// again. The link is refused with one line on the standard error, the sonar's data link runs
// on, every ping is recorded once and the closing report adds up.
TEST(QuorvaneProgram, ASonarPortThatIsTheProgramsOwnTopsidePortIsRefused) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 42;  // as system type 75 takes it
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    options.ownPings = {{20, 100}, {21, 100}, {22, 100}, {0, 200}};
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const uint16_t topsideCommand = test::freeLoopbackPort(), topsideData = test::freeLoopbackPort();
    test::TempDir folder;
    folder.write("systemType.ncf", "75");
    // Only the first section of a name counts: the topside ports given here, every other on
    // a free port.
    folder.write("QuorvaneLastGantor.Okg",
                 "[Message]\nEnableNetworkIO=1\n[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                     std::to_string(topsideCommand) + "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                     std::to_string(sonar.dataPort()) + "\n[MessageTopsideCommand]\nPort=" +
                     std::to_string(topsideCommand) + "\n[MessageTopsideData]\nPort=" + std::to_string(topsideData) +
                     "\n[Storage]\nRecordDir=" + folder.path().string() + "\nRecordAtStart=1\n" +
                     test::topsidePortsAnyFree());
    // Type 75 runs in other tests too: a scope of its own keeps the titles apart.
    Program program(folder, {}, {"env", "QV_PRESENCE_SCOPE=own-port-" + std::to_string(::getpid())});
    ASSERT_TRUE(program.started());
    const std::string served = "quorvane: topside link 0 serves command port " + std::to_string(topsideCommand);
    const std::string refused = "quorvane: sonar link refused: 127.0.0.1:" + std::to_string(topsideCommand) +
                                " is a port this program listens on\n";
    ASSERT_TRUE(test::waitUntil([&] { return program.out().find(served) != std::string::npos; }, kProgramMs))
        << program.out() << program.err();
    EXPECT_TRUE(test::waitUntil([&] { return program.err().find(refused) != std::string::npos; }, kProgramMs))
        << program.err();
    // Pings flow on the data link meanwhile, and reach the program's files before it is told to
    // end.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            uint64_t pings = 0;
            for (const auto& [subsystem, counts] : sonar.pingCounts()) pings += counts.pings;
            return pings >= 40 && recordedPingsIn(folder.path()) > 0;
        },
        60'000))
        << program.err();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();

    const std::string err = program.err();
    EXPECT_EQ(err.find(refused), err.rfind(refused)) << "said once: " << err;
    EXPECT_EQ(sonar.connectionsAccepted(standin::SonarPort::Command), 0);

    // Every ping recorded once: no (type, subsystem, channel, ping number) twice.
    std::set<std::tuple<uint16_t, uint8_t, uint8_t, uint32_t>> seen;
    size_t pingRecords = 0, repeated = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().extension() != ".okd") continue;
        const std::vector<uint8_t> bytes = test::readBytes(entry.path().string());
        const test::Walk walk = test::walkOkd(bytes);
        EXPECT_TRUE(walk.whole) << entry.path();
        for (const auto& r : walk.records) {
            if (r.type != SonarDataMessage || r.bodySize < kSonarDataHeaderSize) continue;
            ++pingRecords;
            uint32_t pingNumber = 0;
            std::memcpy(&pingNumber, bytes.data() + r.offset + kMessageHeaderSize + 8, sizeof pingNumber);
            if (!seen.insert({r.type, r.subsystem, r.channel, pingNumber}).second) ++repeated;
        }
    }
    EXPECT_GT(pingRecords, 0u);
    EXPECT_EQ(repeated, 0u);
    const ClosingReport report = closingReport(program.out());
    EXPECT_GT(report.pings, 0u) << program.out();
    EXPECT_GT(report.recorded, 0u) << program.out();
    EXPECT_EQ(report.recorded + report.notRecorded, report.pings) << program.out();
    EXPECT_EQ(report.lost, 0u) << program.out();
}

TEST(QuorvaneProgram, AFifoOnTheCommandLineFailsToPlayAndTheProgramStillEndsOnSigterm) {
    test::TempDir folder;
    folder.write("systemType.ncf", "0");
    folder.write("QuorvaneLastUsed.Okg", test::topsidePortsAnyFree());
    ASSERT_EQ(::mkfifo(folder.file("x.okd").c_str(), 0600), 0);
    Program program(folder, {folder.file("x.okd")});
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(test::waitUntil([&] { return program.out().find("x.okd failed") != std::string::npos; }, kProgramMs))
        << program.out() << program.err();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();
}

TEST(QuorvaneProgram, AFullRecordDiskSaysSoAndCountsThePingsLostToIt) {
    // The record folder is a small tmpfs of the program's own (a user and mount namespace).
    test::TempDir folder;
    const std::string disk = folder.file("disk");
    std::filesystem::create_directories(disk);
    const std::string mount = "mount -t tmpfs -o size=256k tmpfs \"$0\"";
    if (std::system(("unshare -rm sh -c '" + mount + "' '" + disk + "' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (unshare -rm with mount -t tmpfs failed)";
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[Storage]\nRecordDir=" + disk +
                                               "\nRecordAtStart=1\n" + test::topsidePortsAnyFree());
    Program program(folder, {}, {"unshare", "-rm", "sh", "-c", mount + " && exec \"$1\"", disk});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil(
        [&] { return sonar.connected(standin::SonarPort::Command) && sonar.connected(standin::SonarPort::Data); },
        kProgramMs))
        << program.err();
    sonar.streamCompactPings({});
    ASSERT_TRUE(test::waitUntil([&] { return program.out().find("failed: Insufficient Space") != std::string::npos; },
                                60'000))
        << program.out() << program.err();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();
    const ClosingReport report = closingReport(program.out());
    EXPECT_GT(report.recorded, 0u) << program.out();
    EXPECT_GT(report.lostToRecordError, 0u) << program.out();
    EXPECT_EQ(report.lost, 0u) << program.out();
}

TEST(QuorvaneProgram, AnotherSystemTypeLeavesTheSurveyStoreAlone) {
    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    // The survey/team edition's root on the drive this program sees.
    const std::string surveyIni = folder.write("drives/C/Users/Public/Desktop/My Sonar Data/survey.ini",
                                               "; the survey/team edition's\r\n[Survey]\r\nName=Harbour\r\n");
    const auto writtenAt = std::filesystem::last_write_time(surveyIni);
    ::setenv("QUORVANE_DRIVE_ROOT", folder.file("drives").c_str(), 1);
    Program program(folder);
    ::unsetenv("QUORVANE_DRIVE_ROOT");
    ASSERT_TRUE(program.started());
    // Running once its window holds its title.
    ASSERT_TRUE(test::waitUntil([&] { return platform::PresenceRegistry::isHeld(systemTypeRow(SystemType{std::stoi(kType)}).title); }, kProgramMs))
        << program.err();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();
    EXPECT_NE(program.out().find("waterfall lines shown"), std::string::npos) << "it ran its exit sequence";
    EXPECT_EQ(test::TempDir::read(surveyIni), "; the survey/team edition's\r\n[Survey]\r\nName=Harbour\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(surveyIni), writtenAt);
    const std::filesystem::directory_iterator root(std::filesystem::path(surveyIni).parent_path());
    EXPECT_EQ(std::distance(begin(root), end(root)), 1) << "no teams folder, no temporary file";
}

// A topside peer moves the recording. A full volume (a 1 MB tmpfs, filled, mounted in a mount
// namespace of the program's own, so no privileges are needed where user namespaces are
// allowed) cannot hold a recording: the folder is refused with the refusal notice and the
// folder in force kept. A folder that goes away after the peer chose it: the recording the peer
// then starts is made in the folder in force before, and nothing is lost to a record error.
TEST(QuorvaneProgram, APeersRecordFolderMustHoldTheRecording) {
    test::TempDir folder;
    const std::filesystem::path inForce = folder.path() / "records", full = folder.path() / "full",
                                peers = folder.path() / "peers";
    for (const auto& f : {inForce, full, peers}) std::filesystem::create_directories(f);
    if (std::system(("unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs \"$0\"' '" + full.string() +
                     "' >/dev/null 2>&1")
                        .c_str()) != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (unshare -rm with mount -t tmpfs failed)";
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const uint16_t command = test::freeLoopbackPort();
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[MessageTopsideCommand]\nPort=" +
                                               std::to_string(command) + "\n[Storage]\nRecordDir=" +
                                               inForce.string() + "\n" + test::topsidePortsAnyFree());
    // The volume mounted and filled before the program starts, in the namespace it runs in.
    const std::string mountAndRun =
        "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 90; dd if=/dev/zero of=\"$1/fill\" bs=64k 2>/dev/null; "
        "shift; exec \"$0\" \"$@\"";
    Program program(folder, {full.string()}, {"unshare", "-rm", "sh", "-c", mountAndRun});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil([&] { return sonar.connected(standin::SonarPort::Data); }, 30'000)) << program.err();
    test::TopsidePeer peer(command, 0);
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect(); }, 30'000)) << program.err();
    auto setFolder = [&](const std::filesystem::path& f) {
        std::vector<uint8_t> body(256, 0);
        std::memcpy(body.data(), f.string().data(), f.string().size());
        return peer.ask(RecordFolderMessage, CommandSet, body);
    };
    auto folderInForce = [&] {
        const auto answer = peer.ask(RecordFolderMessage, CommandGet);
        return answer && answer->body().size() == 256u ? std::string(reinterpret_cast<const char*>(answer->body().data()))
                                                       : std::string();
    };

    const auto refused = setFolder(full);
    EXPECT_TRUE(refused && refused->commandType() == CommandNotice) << "the full volume was taken";
    EXPECT_EQ(folderInForce(), inForce.string());

    EXPECT_FALSE(setFolder(peers));
    EXPECT_EQ(folderInForce(), peers.string());
    std::filesystem::remove(peers);
    std::vector<uint8_t> record(260, 0);
    const int32_t start = 1;
    std::memcpy(record.data(), &start, 4);
    std::memcpy(record.data() + 4, "PeerLine", 8);
    EXPECT_FALSE(peer.ask(RecordControlMessage, CommandSet, record));
    sonar.streamCompactPings({});
    const std::filesystem::path file = inForce / "PeerLine.okd";
    EXPECT_TRUE(test::waitUntil(
        [&] {
            std::error_code ec;
            return std::filesystem::exists(file) && std::filesystem::file_size(file, ec) > 0;
        },
        30'000))
        << program.err();
    const auto status = peer.ask(RecordStatusMessage, CommandGet);
    ASSERT_TRUE(status && status->body().size() >= 4u);
    int32_t state = -1;
    std::memcpy(&state, status->body().data(), 4);
    EXPECT_EQ(state, 1) << "recording";
    EXPECT_EQ(folderInForce(), inForce.string());

    peer.close();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
    const ClosingReport report = closingReport(program.out());
    EXPECT_GT(report.recorded, 0u) << program.out();
    EXPECT_EQ(report.lostToRecordError, 0u) << program.out();
}

ClosingReport closingReport(const std::string& out) {
    ClosingReport r;
    std::smatch m;
    if (std::regex_search(out, m,
                          std::regex("quorvane: ([0-9]+) pings received from the sonar.* in ([0-9]+) messages, ([0-9]+) pings "
                                     "played back in ([0-9]+) messages, ([0-9]+) waterfall lines shown"))) {
        r.pings = std::stoull(m[1]);
        r.messages = std::stoull(m[2]);
        r.played = std::stoull(m[3]);
        r.playedMessages = std::stoull(m[4]);
        r.waterfallLines = std::stoll(m[5]);
    }
    if (std::regex_search(out, m, std::regex("quorvane: ([0-9]+) pings recorded, ([0-9]+) not recorded"))) {
        r.recorded = std::stoull(m[1]);
        r.notRecorded = std::stoull(m[2]);
    }
    if (std::regex_search(out, m, std::regex("([0-9]+) lost between the sonar input and the recorder")))
        r.lost = std::stoull(m[1]);
    if (std::regex_search(out, m, std::regex("([0-9]+) lost to a record error"))) r.lostToRecordError = std::stoull(m[1]);
    return r;
}

// The stand-in's seafloor, port and starboard of 20 pings, as a sonar would have sent it,
// one message per entry.
std::vector<test::Bytes> recordedLine() {
    std::vector<test::Bytes> messages;
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    for (uint32_t ping = 0; ping < 20; ++ping) {
        for (uint8_t side = 0; side < 2; ++side) {
            const SonarMessagePtr m = seafloor.sideScanPing(ping, SubsystemSideScan0, side);
            const auto wire = m->wireBytes();
            messages.emplace_back(wire.begin(), wire.end());
        }
    }
    return messages;
}

// Plays file (named name) from the command line to its end; the program's output.
std::string playToTheEnd(const test::Bytes& file, ClosingReport& report) {
    test::TempDir folder;
    folder.write("systemType.ncf", "0");  // playback only
    folder.write("QuorvaneLastUsed.Okg", test::topsidePortsAnyFree());
    test::writeFile(folder.file("line1.okd"), file);
    Program program(folder, {folder.file("line1.okd")});
    EXPECT_TRUE(program.started());
    EXPECT_TRUE(test::waitUntil([&] { return program.out().find("to its end") != std::string::npos; }, kProgramMs))
        << program.out() << program.err();
    EXPECT_NE(program.out().find("line1.okd"), std::string::npos);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kProgramMs), 0) << program.err();
    report = closingReport(program.out());
    return program.out();
}

TEST(QuorvaneProgram, ADataFileOnTheCommandLinePlaysBack) {
    test::Bytes file;
    for (const test::Bytes& m : recordedLine()) test::append(file, m);
    ClosingReport report;
    const std::string out = playToTheEnd(file, report);
    EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
    // Played, not received from a sonar.
    EXPECT_EQ(report.played, 20u) << out;
    EXPECT_EQ(report.playedMessages, 40u) << out;
    EXPECT_EQ(report.pings, 0u) << out;
    EXPECT_EQ(report.messages, 0u) << out;
    EXPECT_EQ(report.recorded + report.notRecorded, 20u) << out;
    EXPECT_EQ(report.lost, 0u) << out;
    // That the played pings are shown on the waterfalls as live ones are is checked where the
    // test can wait for the display (DiskPageProgramTest): the end of the file is reported when
    // the player has read it, and a termination signal right after it may come before the
    // display's next tick.
}

TEST(QuorvaneProgram, ADamagedDataFilePlaysPastItsDamageAndSaysWhatWasSkipped) {
    // Junk before the first message, and the port side of the sixth ping with a size that reads
    // negative: every other message plays (the sixth ping by its starboard side), and the end
    // says how many bytes were passed over.
    std::vector<test::Bytes> messages = recordedLine();
    const uint32_t negative = 0xFFFFFFF0;
    std::memcpy(messages[10].data() + 12, &negative, 4);
    test::Bytes file(50'000, 0x5A);
    for (const test::Bytes& m : messages) test::append(file, m);
    ClosingReport report;
    const std::string out = playToTheEnd(file, report);
    const size_t skipped = 50'000 + messages[10].size();
    EXPECT_NE(out.find("to its end, " + std::to_string(skipped) + " bytes of damaged data skipped"), std::string::npos)
        << out;
    EXPECT_EQ(report.played, 20u) << out;
    EXPECT_EQ(report.playedMessages, 39u) << out;
    EXPECT_EQ(report.pings, 0u) << out;
}

}  // namespace
}  // namespace qv
