// The program in-process against the sonar stand-in, where the wiring decides what reaches the
// sonar and the companions: automatic trigger coupling at connect and after a reconnect, the
// port correction of a sonar whose data port was configured as its command port, the main
// frame's option flags, the serial device mapping of the settings, and the companion links'
// ports and survey folder. No windows: each test runs the user-interface tick of the sonar
// facade itself (what the display window's timer does every 100 ms).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/serial/SerialDevicePath.h"
#include "core/links/DiagInterface.h"
#include "core/topside/TopsideLinks.h"
#include "core/topside/TopsideState.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/FreePort.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::SonarPort;
using standin::SonarStandin;

using test::sonarLinkSettings;

// One program over its own files in a folder of its own, started without windows, ended
// without saving.
class LinkedProgram {
public:
    LinkedProgram(const test::TempDir& tmp, int systemType, const std::string& settings,
                  test::CompanionPorts companions = {})
        : systemType_(systemType), folder_((tmp.path() / "program").string()) {
        const std::string startupFile = test::writeProgramFiles(folder_, systemType, settings, companions);
        program_ = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program_->setShutdownWait([](int64_t) {});
    }
    ~LinkedProgram() { program_->exit(startup::ExitKind::DontSaveSettings); }

    void start() { test::startWithoutWindows(*program_, systemType_, folder_); }
    Program& program() { return *program_; }
    const std::string& folder() const { return folder_; }
    // The facade's user-interface tick until cond holds (or the wait gives up).
    bool tickUntil(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            program_->sonar()->heartbeat();
            return cond();
        });
    }

private:
    int systemType_;
    std::string folder_;
    std::unique_ptr<Program> program_;
};

// The trigger commands the stand-in received on its command port before the first slot's
// configuration of a pass: (type, subsystem, first word).
struct TriggerCommand {
    std::uint16_t type;
    int subsystem;
    std::int32_t word;
    bool operator==(const TriggerCommand&) const = default;
};

// Those of the connect sequence whose queries came n-th (0 the first).
std::vector<TriggerCommand> triggerCommandsBeforeTheConfiguration(const SonarStandin& sonar, int n) {
    std::vector<TriggerCommand> out;
    int sequences = 0;
    for (const auto& m : sonar.received(SonarPort::Command)) {
        if (m.type() == SystemTableMessage) ++sequences;
        if (sequences != n + 1) continue;
        if (m.type() == ConfigurationStartMessage) break;
        if (m.type() != CouplingMessage && m.type() != TriggerModeMessage) continue;
        SonarMessageHeader h;
        std::memcpy(&h, m.bytes.data(), sizeof h);
        std::int32_t word = 0;
        if (m.body().size() >= 4) std::memcpy(&word, m.body().data(), 4);
        out.push_back({m.type(), h.subsystem, word});
    }
    return out;
}

class ProgramLinksTest : public test::TempDirTest {
protected:
    void SetUp() override { platform::MessageBoxService::instance().setRecording(true); }
    void TearDown() override {
        platform::MessageBoxService::instance().clearRecords();
        platform::MessageBoxService::instance().setRecording(false);
    }
};

// A multi-frequency sonar is coupled with nothing transmitting (every settings load leaves the
// subsystems off): the chosen master uncoupled (trigger mode 0), then each other slot coupled
// to it (trigger mode 2), before the slots' configuration; again when the sonar asks for a
// reconnect.
TEST_F(ProgramLinksTest, AMultiFrequencySonarIsCoupledAtConnectAndAfterAReconnect) {
    struct Case {
        int systemType;
        std::uint32_t sonarType;
    };
    for (const Case k : {Case{4, 1}, Case{5, 5}}) {
        SCOPED_TRACE(k.systemType);
        test::TempDir folder;
        SonarStandin sonar({.model = {.sonarType = k.sonarType}});
        ASSERT_TRUE(sonar.start());
        LinkedProgram linked(folder, k.systemType, sonarLinkSettings(sonar.commandPort(), sonar.dataPort()));
        linked.start();
        SonarIF& facade = *linked.program().sonar();
        const int master = facade.getSelectedSubsystem().TriggerMaster;
        std::vector<int> subsystems;
        for (int slot = 0; slot < 4; ++slot) subsystems.push_back(facade.getSubsystemConfig(slot).SubSystem);
        std::vector<TriggerCommand> expected{{CouplingMessage, master, master}, {TriggerModeMessage, master, 0}};
        for (int sub : subsystems) {
            if (sub == master) continue;
            expected.push_back({CouplingMessage, sub, master});
            expected.push_back({TriggerModeMessage, sub, 2});
        }

        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "connect" : "reconnect request");
            // The responder's record closes a whole configuration pass.
            ASSERT_TRUE(linked.tickUntil([&] { return sonar.receivedCount(SonarPort::Command, ResponderConfigMessage) > static_cast<size_t>(pass); }));
            EXPECT_EQ(triggerCommandsBeforeTheConfiguration(sonar, pass), expected);
            const auto model = sonar.model();
            EXPECT_EQ(model.triggerMode(static_cast<std::uint8_t>(master)), 0);
            for (int sub : subsystems)
                if (sub != master) { EXPECT_EQ(model.triggerMode(static_cast<std::uint8_t>(sub)), 2) << sub; }

            sonar.send(SonarPort::Command, standin::wireMessage(ReconnectRequestMessage, CommandReply));
        }
    }
}

// The program's command link was given the sonar's data port: the sonar's data arriving on it
// moves both links one port down, on the next tick, and the sonar is then configured through
// its real command port.
TEST_F(ProgramLinksTest, DataOnTheCommandLinkCorrectsThePortsOnTheNextTick) {
    SonarStandin sonar({.consecutivePorts = true, .model = {.sonarType = 19}});
    ASSERT_TRUE(sonar.start());
    const std::uint16_t commandPort = sonar.commandPort();
    LinkedProgram linked(tmp, 20,
                         sonarLinkSettings(sonar.dataPort(), static_cast<std::uint16_t>(sonar.dataPort() + 1)));
    linked.start();
    NetworkManager& network = linked.program().network();
    ASSERT_TRUE(test::waitUntil([&] { return sonar.connected(SonarPort::Data); }));

    sonar.send(SonarPort::Data, standin::wireMessage(SonarDataMessage, CommandReply, std::vector<std::uint8_t>(240)));
    ASSERT_TRUE(linked.tickUntil([&] { return network.getSettings().sonarCommand.port == commandPort; }));
    EXPECT_EQ(network.getSettings().sonarData.port, commandPort + 1);
    ASSERT_TRUE(linked.tickUntil([&] { return sonar.receivedCount(SonarPort::Command, ConfigurationStartMessage) > 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return network.getLinkStatus().links[1].up(); }));
}

// "externalKavrin": a Kavrin sonar (system type 68) triggered from outside takes no automatic
// coupling and runs the external update mode. "onePPSWendrik": a sonar reporting the falling
// one-PPS edge is set back to the rising one. Both as the settings file has them.
TEST_F(ProgramLinksTest, TheMainFramesOptionFlagsReachTheSonar) {
    struct Case {
        int systemType;
        std::uint32_t sonarType;
        std::string general;
        bool automaticCoupling;
        std::int32_t edgeAfterConnect;
    };
    const Case cases[] = {
        {68, 52, "", true, 2},
        {68, 52, "externalKavrin=1\n", false, 2},
        {20, 19, "onePPSWendrik=1\n", true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.systemType) + " " + k.general);
        test::TempDir folder;
        SonarStandin sonar({.model = {.sonarType = k.sonarType}});
        sonar.changeModel([](standin::SonarModel& m) { m.setOnePpsEdge(2); });
        ASSERT_TRUE(sonar.start());
        LinkedProgram linked(folder, k.systemType,
                             sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[General]\n" + k.general);
        linked.start();
        SonarIF& facade = *linked.program().sonar();
        EXPECT_EQ(facade.updateMode(), k.automaticCoupling ? SonarIF::kModeNormal : SonarIF::kModeExternal);
        EXPECT_EQ(facade.getSelectedSubsystem().AutoTriggering, k.automaticCoupling ? 1 : 0);

        ASSERT_TRUE(linked.tickUntil([&] { return sonar.receivedCount(SonarPort::Command, ConfigurationStartMessage) > 0; }));
        ASSERT_TRUE(linked.tickUntil([&] { return facade.getOnePpsEdge() >= 0; }));
        // The one slot a Kavrin sonar has is slot 0; the side-scan slots are coupled only
        // automatically.
        EXPECT_EQ(sonar.model().triggerMode(SubsystemSideScan0).has_value(), k.automaticCoupling);
        if (k.edgeAfterConnect == 1) {
            EXPECT_TRUE(test::waitUntil([&] { return sonar.model().onePpsEdge() == 1; }));
        } else {
            // Whatever the program sent about the edge is there once a later query is.
            const auto before = sonar.receivedCount(SonarPort::Command, SonarHealthMessage);
            NetworkManagerProbe::postSonarCommand(linked.program().network(), {}, SonarHealthMessage, 0, CommandGet, 0);
            ASSERT_TRUE(test::waitUntil([&] { return sonar.receivedCount(SonarPort::Command, SonarHealthMessage) > before; }));
            EXPECT_EQ(sonar.model().onePpsEdge(), 2);
        }
    }
}

// Receives the navigation text messages the serial readers post.
class NmeaTexts : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != NmeaTextMessage || source != MessageSourceSensor) return;
        auto fields = readNmeaTextMessage(*m);
        if (!fields) return;
        std::lock_guard lock(mutex_);
        texts_.emplace_back(fields->text);
    }
    std::vector<std::string> texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// "DevicePrefix" of [SerialPorts] decides where COM n lives: a GNSS receiver behind a device
// the settings name (here a pseudo-terminal linked under the test's folder) is read as COM3.
TEST_F(ProgramLinksTest, TheSerialDevicesOfTheSettingsAreWhereTheNavigationIsRead) {
    test::PseudoTerminalPort receiver(tmp.path(), 3);
    SonarStandin sonar({.model = {.sonarType = 19}});
    ASSERT_TRUE(sonar.start());
    struct DefaultPrefixAfterwards {
        ~DefaultPrefixAfterwards() { setSerialDevicePrefix(""); }
    } restore;
    LinkedProgram linked(tmp, 20,
                         sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[SerialPorts]\nDevicePrefix=" +
                             test::PseudoTerminalPort::prefixFor(tmp.path()) + "\n[Nav0]\nEnable=1\nPort=3\nBaud=4800\n");
    NmeaTexts texts;
    BusObservation observing(linked.program().network().sonarInputBus(), texts);
    linked.start();
    EXPECT_EQ(serialDevicePrefix(), test::PseudoTerminalPort::prefixFor(tmp.path()));

    NavigationInput& navigation = linked.program().navigation()->input();
    ASSERT_TRUE(test::waitUntil([&] { return navigation.portOpen(0); }));
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    receiver.send(gga + "\r\n");
    ASSERT_TRUE(test::waitUntil([&] { return !texts.texts().empty(); }));
    EXPECT_EQ(texts.texts()[0], gga + "\n");
}

// The lines of a log recorded from a real device, each ended with CR LF as the device sent it.
std::vector<std::string> recordedLog(const std::string& file) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/data/nmea/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '$') lines.push_back(line + "\r\n");
    }
    return lines;
}

// A GGA sentence without its time field and its checksum: what retiming must leave alone.
std::string afterTheTime(const std::string& sentence) {
    const size_t time = sentence.find(',');
    const size_t rest = sentence.find(',', time + 1);
    return sentence.substr(rest, sentence.rfind('*') - rest);
}

// A bathymetric model's NMEA output once a peer chose output mode 1: a fishing sonar's GPS on
// the navigation port writes whole-second times, and every GGA goes out retimed with each
// field after the time as the receiver wrote it and a checksum that holds.
TEST_F(ProgramLinksTest, TheNmeaOutputRetimesOnlyTheTimeOfAFishingSonarsSentences) {
    test::PseudoTerminalPort receiver(tmp.path(), 3);
    SonarStandin sonar({.model = {.sonarType = 38}});
    ASSERT_TRUE(sonar.start());
    struct DefaultPrefixAfterwards {
        ~DefaultPrefixAfterwards() { setSerialDevicePrefix(""); }
    } restore;
    LinkedProgram linked(tmp, 41,
                         sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[SerialPorts]\nDevicePrefix=" +
                             test::PseudoTerminalPort::prefixFor(tmp.path()) +
                             "\n[Nav0]\nEnable=1\nPort=3\nBaud=4800\n");
    NmeaTexts read;
    BusObservation observing(linked.program().network().sonarInputBus(), read);
    linked.start();
    topside::TopsideLinks& links = linked.program().topsideLinks();
    ASSERT_TRUE(test::waitUntil([&] { return links.commandPort(0) != 0 && links.nmeaPort() != 0; }));
    test::TopsidePeer peer(links.commandPort(0), 0), nmea(0, links.nmeaPort());
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect() && nmea.connect(); }));
    EXPECT_FALSE(peer.askWord(OutputModeMessage, CommandSet, static_cast<int32_t>(topside::peerCode(1))));
    const auto mode = peer.ask(OutputModeMessage, CommandGet);
    ASSERT_TRUE(mode);
    ASSERT_GE(mode->body().size(), 4u);
    EXPECT_EQ(mode->body()[0], 1) << "output mode 1";
    ASSERT_TRUE(test::waitUntil([&] { return linked.program().navigation()->input().portOpen(0); }));

    const std::vector<std::string> log = recordedLog("humminbird-M37.log");
    std::vector<std::string> sent;
    for (const std::string& line : log)
        if (line.compare(3, 4, "GGA,") == 0) sent.push_back(afterTheTime(line));
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent[0].substr(0, 12), ",4426.1138,N");

    // Line by line, as the receiver sends them: each read before the next goes.
    for (const std::string& line : log) {
        const size_t before = read.texts().size();
        receiver.send(line);
        ASSERT_TRUE(test::waitUntil([&] { return read.texts().size() > before; })) << line;
    }
    std::vector<std::string> gga;
    ASSERT_TRUE(test::waitUntil([&] {
        gga.clear();
        const std::string text = nmea.rawText(test::PeerPort::Data);
        for (size_t at = text.find("$INGGA,"); at != std::string::npos; at = text.find("$INGGA,", at + 1)) {
            const size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            gga.push_back(text.substr(at, end + 1 - at));
        }
        return gga.size() >= sent.size();
    })) << nmea.rawText(test::PeerPort::Data);
    EXPECT_EQ(gga.size(), sent.size());
    bool firstSeen = false;
    for (const std::string& s : gga) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), afterTheTime(s)), sent.end()) << s;
        firstSeen = firstSeen || afterTheTime(s) == sent[0];
        // "hhmmss.ss," from the message's own time.
        EXPECT_EQ(s.find(','), 6u);
        EXPECT_EQ(s.find(',', 7), 16u) << s;
        EXPECT_EQ(s[13], '.') << s;
        uint8_t sum = 0;
        const size_t star = s.rfind('*');
        for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(s[i]);
        EXPECT_EQ(std::stoul(s.substr(star + 1, 2), nullptr, 16), sum) << s;
    }
    EXPECT_TRUE(firstSeen) << "4426.1138,N went out as it came";
}

// The companion links listen on the ports the settings give (not the defaults) and greet each
// companion with the recording folder.
TEST_F(ProgramLinksTest, TheCompanionLinksListenWhereTheSettingsSay) {
    SonarStandin sonar({.model = {.sonarType = 19}});
    ASSERT_TRUE(sonar.start());
    const std::uint16_t targetPort = test::freeLoopbackPort(), coveragePort = test::freeLoopbackPort();
    const std::string recordFolder = "D:\\survey\\line7";
    LinkedProgram linked(tmp, 20,
                         sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[Storage]\nRecordDir=" +
                             recordFolder + "\n",
                         {.targetData = targetPort, .coverageMap = coveragePort});
    linked.start();
    Program& program = linked.program();
    ASSERT_TRUE(test::waitUntil([&] {
        return program.glimmarkLink().listeningPort() != 0 && program.coverageMapperLink().listeningPort() != 0;
    }));
    EXPECT_EQ(program.glimmarkLink().listeningPort(), targetPort);
    EXPECT_EQ(program.coverageMapperLink().listeningPort(), coveragePort);

    // Glimmark's side: the first message on a new connection is the survey folder.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(targetPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::uint8_t keepAlive[20] = {0x01, 0x16, 16, 1, 41, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0};
    ASSERT_EQ(::send(s, keepAlive, sizeof keepAlive, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof keepAlive));
    std::vector<std::uint8_t> greeting;
    ASSERT_TRUE(test::waitUntil([&] {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 10) == 1) {
            std::uint8_t buf[1024];
            ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n > 0) greeting.insert(greeting.end(), buf, buf + n);
        }
        return greeting.size() >= kMessageHeaderSize + kSurveyFolderBodySize;
    }));
    ::close(s);
    SonarMessageHeader h;
    std::memcpy(&h, greeting.data(), sizeof h);
    EXPECT_EQ(h.type, SurveyFolderMessage);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(greeting.data() + kMessageHeaderSize)), recordFolder);
}

// A fake clock, the program's while it lives, moved on by stepMs every 10 ms of real time: the
// program's timers run on it, and a test can still move it further at once.
class TickingClock {
public:
    explicit TickingClock(int64_t stepMs)
        : thread_([this, stepMs](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  clock_.advance(stepMs);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    void advance(int64_t ms) { clock_.advance(ms); }
    int64_t nowMs() const { return clock_.monotonicMs(); }

private:
    test::FakeClock clock_;
    test::ScopedClock use_{clock_};
    std::jthread thread_;
};

// The standard error of the process into a file of the test while it lives, readable meanwhile.
class StderrInFile {
public:
    explicit StderrInFile(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrInFile() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    StderrInFile(const StderrInFile&) = delete;
    StderrInFile& operator=(const StderrInFile&) = delete;
    std::string text() const {
        std::fflush(stderr);
        return test::TempDir::read(path_);
    }

private:
    std::string path_;
    int saved_ = -1;
};

// The diagnostics link named with 0.0.0.0 and the program's own topside command port (type 66,
// the command link on 127.0.0.1 only): a connect to 0.0.0.0 stays on this computer, so the link
// would reach the program itself. It is refused once, with one line, and never connects again:
// a topside peer on that port keeps its link (a one-client server takes a newcomer in its peer's
// place) and the program's own queries never reach its topside handler. The program runs on a
// fake clock moved at four times the real pace, past the link's retry time several times.
TEST_F(ProgramLinksTest, TheDiagnosticsLinkNeverConnectsToTheProgramsOwnPort) {
    TickingClock clock(40);
    const uint16_t own = test::freeLoopbackPort();
    auto linked = std::make_unique<LinkedProgram>(
        tmp, 66,
        "[Message]\nEnableNetworkIO=0\n[General]\nRemoteDiagnostic=1\nHalvernPort=0\n"
        "[MessageTopsideCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(own) +
            "\n[MessageDiagnosticIO]\nHostName=0.0.0.0\nPort=" + std::to_string(own) + "\n");
    const std::string refused =
        "quorvane: diagnostics link refused: 0.0.0.0:" + std::to_string(own) + " is a port this program listens on\n";
    StderrInFile err(tmp.file("stderr.txt"));
    linked->start();
    Program& program = linked->program();
    topside::TopsideState& topside = program.topsideLinks().state(0);
    links::DiagInterface& diag = program.diagInterface();
    // Served, and the diagnostics link refused.
    ASSERT_TRUE(test::waitUntil([&] {
        return topside.commandStats.statusValue.load() == own && err.text().find(refused) != std::string::npos;
    }, 30'000)) << err.text();

    test::TopsidePeer peer(own, 0);
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect(); }));
    size_t answered = 0;
    const int64_t watchEnd = clock.nowMs() + 45'000;
    bool peerKept = true;
    while (peerKept && clock.nowMs() < watchEnd) {
        peer.sendWord(test::PeerPort::Command, KeepAliveMessage, CommandGet, 1);
        peerKept = peer.waitFor(test::PeerPort::Command, KeepAliveMessage, answered, 10'000) &&
                   peer.connected(test::PeerPort::Command);
        ++answered;
        EXPECT_EQ(diag.getConnectionState().connected, 0);
        // A quiet peer: the port looks for a newcomer after a second without requests.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    EXPECT_TRUE(peerKept) << "the peer lost its link after " << answered << " keep-alives";
    EXPECT_EQ(diag.stats().connects.load(), 0u);
    EXPECT_EQ(diag.stats().messagesSent.load(), 0u) << "a query went to the program's own port";
    EXPECT_EQ(topside.commandStats.messagesReceived.load(), answered) << "only the peer's keep-alives arrived";

    linked.reset();
    const std::string said = err.text();
    EXPECT_EQ(said.find(refused), said.rfind(refused)) << "said once: " << said;
}

// A loopback connection to a port, for bytes no peer program would send; closed when it goes.
class RawConnection {
public:
    explicit RawConnection(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool send(const std::vector<std::uint8_t>& bytes) const {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 5000) != 1) return false;
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_ = -1;
};

std::vector<std::uint8_t> keepAliveHeader(std::uint32_t bodySize) {
    std::vector<std::uint8_t> h = {0x01, 0x16, 16, 1, 41, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(h.data() + 12, &bodySize, sizeof bodySize);
    return h;
}

// The lines of the text that begin with the prefix.
std::vector<std::string> linesBeginning(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        found.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return found;
}

// Garbage, huge lengths, cut messages and a crowd of connections at the program's topside
// command port, each battery twice within the minute: one line per kind, naming the port and
// the peer; a minute later (fake clock) the next one is said with what was held back.
TEST_F(ProgramLinksTest, WhatThePortsTurnAwayIsSaidOncePerKindAMinute) {
    TickingClock clock(10);
    const uint16_t port = test::freeLoopbackPort();
    auto linked = std::make_unique<LinkedProgram>(
        tmp, 66, "[Message]\nEnableNetworkIO=0\n[MessageTopsideCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(port) + "\n");
    StderrInFile err(tmp.file("stderr.txt"));
    linked->start();
    topside::TopsideState& topside = linked->program().topsideLinks().state(0);
    ASSERT_TRUE(test::waitUntil([&] { return topside.commandStats.statusValue.load() == port; }, 30'000));

    const std::string prefix = "quorvane: port " + std::to_string(port) + ": ";
    std::vector<std::uint8_t> garbage = {0x55, 0x01, 0x99, 0x16, 0x42, 0x00, 0x17};
    std::vector<std::uint8_t> cut = keepAliveHeader(400);
    cut.resize(cut.size() + 40, 0);
    struct Row {
        const char* kind;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"bad bytes", garbage},
        {"a huge length", keepAliveHeader(0x7FFFFFF0)},
        {"a cut message", cut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        for (int time = 0; time < 2; ++time) {
            RawConnection peer(port);
            ASSERT_TRUE(peer.send(row.bytes));
            // Each gone only once the port took what it sent.
            ASSERT_TRUE(test::waitUntil([&] { return !linesBeginning(err.text(), prefix + row.kind).empty(); }, 30'000))
                << err.text();
        }
    }
    {
        std::vector<std::unique_ptr<RawConnection>> crowd;
        for (int i = 0; i < 200; ++i) crowd.push_back(std::make_unique<RawConnection>(port));
        EXPECT_TRUE(test::waitUntil([&] { return !linesBeginning(err.text(), prefix + "too many connections").empty(); },
                                    30'000))
            << err.text();
    }
    const std::string said = err.text();
    for (const char* kind : {"bad bytes", "a huge length", "a cut message", "too many connections"}) {
        const std::vector<std::string> lines = linesBeginning(said, prefix + kind);
        ASSERT_EQ(lines.size(), 1u) << kind << ":\n" << said;
        EXPECT_EQ(lines[0].rfind(prefix + kind + " from 127.0.0.1:", 0), 0u) << lines[0];
    }

    // A minute on, more garbage is said again, counting what was held back meanwhile.
    clock.advance(60'000);
    {
        RawConnection peer(port);
        ASSERT_TRUE(peer.send(garbage));
        ASSERT_TRUE(test::waitUntil([&] { return linesBeginning(err.text(), prefix + "bad bytes").size() == 2; }, 30'000))
            << err.text();
    }
    const std::string second = linesBeginning(err.text(), prefix + "bad bytes")[1];
    EXPECT_NE(second.find(" more since the last line)"), std::string::npos) << second;
    linked.reset();
}

}  // namespace
}  // namespace qv
