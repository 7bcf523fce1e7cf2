// The sensor inputs of the whole program, in-process against the sonar stand-in: survey
// sentences over UDP, a cable counter, a kilometre-point reader and a USBL reader on
// pseudo-terminals, the serial output and a remote serial bridge, each configured in the
// settings file the program loads at start-up; and the same ports moved by the frame's
// "Load Configuration".
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "core/app/SystemTypeTable.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/serial/SerialDevicePath.h"
#include "core/bus/BusObservation.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpSender.h"
#include "tests/support/Wait.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

constexpr int kSystemType = 20;      // side-scan, no bathymetry
constexpr uint32_t kSonarType = 19;  // what type 20 takes
constexpr int kIceProfilingType = 18;        // the type with the multicast sensor receiver
constexpr uint32_t kIceProfilingSonar = 16;  // one it takes

// The ping headers as they leave the navigation merge.
class PingHeaders : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m || m->header.type != SonarDataMessage) return;
        std::lock_guard lock(mutex_);
        headers_.push_back(*sonarDataHeader(*m));
    }
    std::vector<SonarDataHeader> headers() const {
        std::lock_guard lock(mutex_);
        return headers_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        headers_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<SonarDataHeader> headers_;
};

// The pings start now and carry no sound speed of the sonar's own, so an outside sensor's
// reaches them.
standin::SceneSettings sceneSettings(int64_t startUnixMs) {
    standin::SceneSettings s;
    s.startUnixMs = startUnixMs;
    s.soundSpeedInHeader = false;
    return s;
}

standin::SonarStandinOptions sonarOptions(uint32_t sonarType) {
    standin::SonarStandinOptions o;
    o.model.sonarType = sonarType;
    return o;
}

class SensorWiringTest : public test::TempDirTest {
protected:
    explicit SensorWiringTest(int systemType = kSystemType, uint32_t sonarType = kSonarType)
        : systemType_(systemType), sonar{sonarOptions(sonarType)} {}
    void SetUp() override { ASSERT_TRUE(sonar.start()); }
    void TearDown() override {
        setSerialDevicePrefix("");
        platform::MessageBoxService::instance().clearRecords();
    }

    // Starts the program with the sonar links and these further settings.
    void start(const std::string& settings) {
        const std::string startupFile = test::writeProgramFiles(
            tmp.path().string(), systemType_,
            test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) +
                // The COM ports of this test are its pseudo-terminals.
                "[SerialPorts]\nDevicePrefix=" + test::PseudoTerminalPort::prefixFor(tmp.path()) + "\n" + settings);
        program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program->setShutdownWait([](int64_t) {});
        program->setFileChooser(&chooser);
        // The multicast group stays on the loopback interface, so nothing leaves the machine.
        program->multicastSensors().setMembershipInterface("127.0.0.1");
        observation = std::make_unique<BusObservation>(program->network().sonarInputBus(), pings);
        ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
        pinger.setPinging(SubsystemSideScan0, true, 100);
    }
    void TearDownProgram() {
        if (!program) return;
        if (!program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        observation.reset();
        program.reset();
    }
    ~SensorWiringTest() override { TearDownProgram(); }

    // Processes the windows' events and lets the stand-in ping in real time until cond holds.
    // A deadline, not a wait: a loaded machine (load 60 on 8 cores) took more than the usual
    // 10 s to bring a ping past a reader.
    static constexpr int64_t kPingingMs = 60'000;
    bool pingUntil(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            pinger.step(platform::clock().wallUnixMs() - sceneStartMs);
            return cond();
        }, kPingingMs);
    }
    bool latestPing(const std::function<bool(const SonarDataHeader&)>& cond) {
        const auto headers = pings.headers();
        return !headers.empty() && cond(headers.back());
    }
    // "Load Configuration" through the main window of a file that is the start-up settings with
    // each (from, to) replaced and extra added.
    void loadConfiguration(const std::vector<std::pair<std::string, std::string>>& changes,
                           const std::string& extra = "") {
        std::string text = test::TempDir::read(tmp.file(std::string(systemTypeRow(SystemType{systemType_}).lastUsedName.substr(1))));
        for (const auto& [from, to] : changes) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        tmp.write("Loaded.Okg", text + extra);
        chooser.answer(tmp.file("Loaded.Okg"));
        ASSERT_TRUE(program->mainFrame()->triggerCommand(cmd::kLoadConfiguration));
    }
    // Whether text arrives on the port while the stand-in pings (the serial output's lines).
    bool receivedWhilePinging(test::PseudoTerminalPort& port, const std::string& text) {
        std::string written;
        return pingUntil([&] {
            written += port.receive(0);
            const size_t at = written.find(text);
            return at != std::string::npos && written.find("\r\n", at) != std::string::npos;
        });
    }
    // How many headers the merge has sent so far.
    size_t pingCount() const { return pings.headers().size(); }
    // Lets the stand-in ping until n more headers have left the merge.
    bool pingsPass(size_t n) {
        const size_t target = pingCount() + n;
        return pingUntil([&] { return pingCount() >= target; });
    }
    bool unwired(const std::string& callee) const {
        const auto steps = program->subsystems().unwiredSteps();
        return std::find(steps.begin(), steps.end(), callee) != steps.end();
    }

    const int systemType_;
    standin::SonarStandin sonar;
    // The pings carry the time they are sent at, as a sonar whose clock is in step: the
    // merge keeps a value only while it is fresh at the ping's time.
    const int64_t sceneStartMs = platform::clock().wallUnixMs();
    const standin::SeafloorScene scene{sceneSettings(sceneStartMs)};
    standin::ScenePinger pinger{scene, [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
    PingHeaders pings;
    ui::ScriptedFileChooser chooser;
    std::unique_ptr<Program> program;
    std::unique_ptr<BusObservation> observation;
};

// A survey record sent to the configured port reaches the next ping's header: the ship's grid
// position, speed and heading, and the cable out (the cable-out source names a sensor).
TEST_F(SensorWiringTest, ASurveySentenceReachesTheNextPing) {
    const uint16_t port = test::freeUdpPort();
    start("[TarvikMessageReceiver]\nPort=" + std::to_string(port) + "\n[General]\nCableOutSource=1\n");
    for (const char* callee : {"TarvikMessageReceiver::init", "TarvikMessageReceiver::stop",
                               "TarvikMessageReceiver::loadSettings", "TarvikMessageNav::init",
                               "VKRNivoletMulticastReceiver::start"})
        EXPECT_FALSE(unwired(callee)) << callee;
    ASSERT_TRUE(test::waitUntil([&] { return program->surveySentences().receiverState() == UdpReceiver::State::Receiving; }));

    test::UdpSender sender;
    const std::string record = "$KQSSS,2023-02-07T01:41:06.5Z,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB\r\n";
    ASSERT_TRUE(pingUntil([&] {
        sender.send(record, port);
        return latestPing([](const SonarDataHeader& h) {
            return (h.validityFlags & ValidPosition) && h.coordinateUnits == CoordinatesDecimetres;
        });
    }));
    const SonarDataHeader h = pings.headers().back();
    EXPECT_EQ(h.longitudeOrX, 40);
    EXPECT_EQ(h.latitudeOrY, 30);
    EXPECT_TRUE(h.validityFlags & ValidHeading);
    EXPECT_EQ(h.heading, 500);
    EXPECT_TRUE(h.validityFlags & ValidCableOut);
    EXPECT_EQ(h.cableOut, 110);
}

// A cable counter on a pseudo-terminal: its readings reach the next ping and the general
// settings' readouts; the exit ends all four serial sensor threads.
TEST_F(SensorWiringTest, ACableCounterReachesTheNextPingAndTheReadouts) {
    test::PseudoTerminalPort counter{tmp.path(), 3};
    start("[General]\nCableCounterPort=3\nCableOutSource=1\n");
    EXPECT_FALSE(unwired("CableCounterSerialReader::stop"));
    EXPECT_FALSE(unwired("ModemConsoleMonitor::stop"));
    ASSERT_TRUE(test::waitUntil([&] { return program->cableCounter().getStatus() == 3; }))
        << "the reader finds the loaded port: " << program->cableCounter().getStatus();

    // The readouts follow the readings as the pings do: a ping may carry the length while the
    // speed line of the same pair is still on its way (or was cut by the port's opening), so
    // the pinging goes on until both are there.
    GeneralSettings& general = program->general();
    ASSERT_TRUE(pingUntil([&] {
        counter.send("S=2.5\r\nL=12.5\r\n");
        return latestPing([](const SonarDataHeader& h) { return (h.validityFlags & ValidCableOut) && h.cableOut == 125; }) &&
               general.currentCableOut.load() == 12.5f && general.secondCableValue.load() == 2.5f;
    })) << general.currentCableOut.load() << " m out, " << general.secondCableValue.load() << " second value";
    EXPECT_EQ(program->cableCounter().getStatus(), 0);
    EXPECT_FLOAT_EQ(general.currentCableOut.load(), 12.5f);
    EXPECT_FLOAT_EQ(general.secondCableValue.load(), 2.5f);
    EXPECT_FLOAT_EQ(general.thirdCableValue.load(), 0.0f);

    EXPECT_TRUE(program->cableCounter().running());
    program->exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(program->cableCounter().running());
    EXPECT_FALSE(program->kpReader().running());
    EXPECT_FALSE(program->usblReader().running());
    EXPECT_FALSE(program->modemMonitor().running());
}

// The altitude repeated on the output port while the sonar pings, and a bridge between COM 4
// and the sonar's serial channel 4 both ways.
TEST_F(SensorWiringTest, SerialOutputAndABridgeWorkInTheProgram) {
    test::PseudoTerminalPort output{tmp.path(), 5};
    test::PseudoTerminalPort bridge{tmp.path(), 4};
    start("[General]\naltitudeOutput=1\n[OUTPUTSERIAL0]\nport=5\n[REMOTESERIAL0]\nport=4\nlogicalPort=-1\n");
    for (const char* callee : {"SerialOutput::start", "SerialOutput::stop", "RemoteSerial::start", "RemoteSerial::stop",
                               "RemoteSerial::loadSettings", "SerialOutput::saveSettings"})
        EXPECT_FALSE(unwired(callee)) << callee;

    std::string written;
    ASSERT_TRUE(pingUntil([&] {
        written += output.receive(0);
        return written.find("$RKDBT,") != std::string::npos && written.find("\r\n", written.find("$RKDBT,")) != std::string::npos;
    })) << written;

    ASSERT_TRUE(test::waitUntil([&] { return program->network().getLinkStatus().links[0].up(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        bridge.send("typed");
        return sonar.receivedCount(standin::SonarPort::Command, SerialDataMessage) > 0;
    }));
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command)) {
        if (m.type() != SerialDataMessage) continue;
        EXPECT_EQ(m.session(), SessionSonarCommand);
        EXPECT_EQ(m.commandType(), CommandSet);
        EXPECT_EQ(m.channel(), 4);
        EXPECT_EQ(m.bytes[7], SubsystemSonarSerial);
        ASSERT_GT(m.body().size(), kSerialTextPrefixSize);
        EXPECT_EQ(std::string(m.body().begin() + kSerialTextPrefixSize, m.body().end()).substr(0, 5), "typed");
    }

    std::vector<uint8_t> body(kSerialTextPrefixSize, 0);
    const std::string reply = "from the sonar";
    body.insert(body.end(), reply.begin(), reply.end());
    std::string atPort;
    ASSERT_TRUE(test::waitUntil([&] {
        sonar.send(standin::SonarPort::Data,
                   standin::wireMessage(SerialDataMessage, CommandReply, body,
                                        {.subsystem = SubsystemSonarSerial, .channel = 4}));
        atPort += bridge.receive(50);
        return atPort.find(reply) != std::string::npos;
    }));
}

// "Load Configuration" of a file that names another port: the cable counter reads the new
// port from then on; a file that keeps port and rate leaves the open port alone.
TEST_F(SensorWiringTest, LoadConfigurationMovesTheCableCounterToTheLoadedPort) {
    test::PseudoTerminalPort com3{tmp.path(), 3};
    test::PseudoTerminalPort com4{tmp.path(), 4};
    start("[General]\nCableCounterPort=3\nCableOutSource=1\n");
    CableCounterSerialReader& reader = program->cableCounter();
    auto cableOut = [&](int decimetres) {
        return latestPing([&](const SonarDataHeader& h) { return (h.validityFlags & ValidCableOut) && h.cableOut == decimetres; });
    };
    ASSERT_TRUE(pingUntil([&] {
        com3.send("L=7.5\r\n");
        return cableOut(75);
    }));
    const int opens = reader.openCount();

    loadConfiguration({});
    ASSERT_TRUE(pingUntil([&] {
        com3.send("L=8.5\r\n");
        return cableOut(85);
    }));
    EXPECT_EQ(reader.openCount(), opens) << "an unchanged port is not opened again";

    loadConfiguration({{"CableCounterPort=3", "CableCounterPort=4"}});
    ASSERT_TRUE(pingUntil([&] {
        com4.send("L=12.5\r\n");
        return cableOut(125);
    }));
    EXPECT_EQ(reader.getStatus(), 0);
    EXPECT_EQ(reader.openCount(), opens + 1);

    // COM 3 is read no more: its line reaches no ping while COM 4's next one does.
    const size_t before = pingCount();
    com3.send("L=3.0\r\n");
    ASSERT_TRUE(pingUntil([&] {
        com4.send("L=13.5\r\n");
        return cableOut(135);
    }));
    const auto headers = pings.headers();
    for (size_t i = before; i < headers.size(); ++i) EXPECT_NE(headers[i].cableOut, 30) << i;
}

// "Load Configuration" moves the serial output (a new writer on the new port) and a bridge
// (reopened on its new port, which is also its channel); an unchanged file keeps the writer.
TEST_F(SensorWiringTest, LoadConfigurationMovesTheSerialOutputAndABridge) {
    test::PseudoTerminalPort out5{tmp.path(), 5};
    test::PseudoTerminalPort out6{tmp.path(), 6};
    test::PseudoTerminalPort com4{tmp.path(), 4};
    test::PseudoTerminalPort com7{tmp.path(), 7};
    start("[General]\naltitudeOutput=1\n[OUTPUTSERIAL0]\nport=5\n[REMOTESERIAL0]\nport=4\nlogicalPort=-1\n");
    ASSERT_TRUE(receivedWhilePinging(out5, "$RKDBT,"));
    ASSERT_TRUE(test::waitUntil([&] { return program->network().getLinkStatus().links[0].up(); }));

    const SerialOutputController* writer = program->serialOutput().controller();
    loadConfiguration({});
    EXPECT_EQ(program->serialOutput().controller(), writer) << "an unchanged output keeps its writer";

    loadConfiguration({{"[OUTPUTSERIAL0]\nport=5", "[OUTPUTSERIAL0]\nport=6"},
                       {"[REMOTESERIAL0]\nport=4", "[REMOTESERIAL0]\nport=7"}});
    ASSERT_TRUE(receivedWhilePinging(out6, "$RKDBT,"));
    ASSERT_TRUE(test::waitUntil([&] {
        com7.send("typed");
        for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command))
            if (m.type() == SerialDataMessage && m.channel() == 7) return true;
        return false;
    }));
}

// A program that started without an output port has a writer once a loaded file names one.
TEST_F(SensorWiringTest, LoadConfigurationGivesAnOutputWithoutAPortItsWriter) {
    test::PseudoTerminalPort out6{tmp.path(), 6};
    start("[General]\naltitudeOutput=1\n");
    loadConfiguration({}, "[OUTPUTSERIAL0]\nport=6\n");
    EXPECT_EQ(program->serialOutput().getPort(), 6);
    ASSERT_TRUE(receivedWhilePinging(out6, "$RKDBT,"));
}

// A kilometre-point reader on a pseudo-terminal: with parser 0 a number reaches the next ping's
// kilometre point; with parser 1 the same line reaches no ping.
TEST_F(SensorWiringTest, AKilometrePointReachesTheNextPingOnlyWithItsParser) {
    for (int parser : {0, 1}) {
        SCOPED_TRACE(parser);
        test::PseudoTerminalPort com3{tmp.path(), 3};
        start("[General]\nKPPort=3\nKPBaud=9600\nKPParser=" + std::to_string(parser) + "\n");
        ASSERT_TRUE(test::waitUntil([&] { return program->kpReader().getStatus() == 3; }))
            << program->kpReader().getStatus();
        auto kilometrePoint = [](const SonarDataHeader& h) { return (h.validityFlags & ValidKilometrePoint) != 0; };
        if (parser == 0) {
            ASSERT_TRUE(pingUntil([&] {
                com3.send("12.345\r\n");
                return latestPing(kilometrePoint);
            }));
            EXPECT_FLOAT_EQ(pings.headers().back().kilometrePoint, 12.345f);
            EXPECT_EQ(program->kpReader().getStatus(), 0);
        } else {
            const int lines = program->kpReader().getActivityCount();
            com3.send("12.345\r\n");
            // The reader took the line (its activity moved), then pings pass without it.
            ASSERT_TRUE(test::waitUntil([&] { return program->kpReader().getActivityCount() > lines; }));
            ASSERT_TRUE(pingsPass(5));
            for (const SonarDataHeader& h : pings.headers()) EXPECT_FALSE(kilometrePoint(h));
            EXPECT_NE(program->kpReader().getStatus(), 0);
        }
        TearDownProgram();
        pings.clear();
    }
}

// A USBL reader on a pseudo-terminal: a line beginning with '$' goes to the sonar's command
// port as an NmeaTextMessage of the local serial readers on the port's channel; other lines
// send nothing.
TEST_F(SensorWiringTest, AUsblSentenceReachesTheSonarCommandPort) {
    test::PseudoTerminalPort com3{tmp.path(), 3};
    start("[General]\nUSBLPort=3\n");
    ASSERT_TRUE(test::waitUntil([&] { return program->network().getLinkStatus().links[0].up(); }));
    ASSERT_TRUE(test::waitUntil([&] { return program->usblReader().getStatus() == 3; }))
        << program->usblReader().getStatus();
    const std::string sentence = "$PSIMSSB,123456.00,B01,A,,C,H,M,1.5,2.5,30.0,T,,,N,,";
    com3.send("no sentence here\r\n" + sentence + "\r\n");
    ASSERT_TRUE(test::waitUntil([&] { return sonar.receivedCount(standin::SonarPort::Command, NmeaTextMessage) > 0; }));
    std::vector<std::string> texts;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command)) {
        if (m.type() != NmeaTextMessage) continue;
        EXPECT_EQ(m.bytes[7], SubsystemLocalSerial);
        EXPECT_EQ(m.channel(), 3);
        ASSERT_GT(m.body().size(), kSerialTextPrefixSize);
        const auto text = m.body().subspan(kSerialTextPrefixSize);
        texts.emplace_back(text.begin(), std::find(text.begin(), text.end(), uint8_t{0}));
    }
    EXPECT_EQ(texts, std::vector<std::string>{sentence});
}

// The ice-profiling type's multicast sensor datagrams, and the same program on a type without
// the receiver.
class MulticastSensorTest : public SensorWiringTest {
protected:
    explicit MulticastSensorTest(int systemType = kIceProfilingType, uint32_t sonarType = kIceProfilingSonar)
        : SensorWiringTest(systemType, sonarType) {}
    static constexpr const char* kGroup = "224.1.1.3";
    const uint16_t port = test::freeUdpPort();
    std::string settings() const {
        return "[VKRNivoletMulticastReceiver]\nAddress=" + std::string(kGroup) + "\nPort=" + std::to_string(port) +
               "\n[General]\nDepthSource=2\n";
    }
    const std::string datagram = R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})";
    static bool fromTheDatagram(const SonarDataHeader& h) {
        return (h.validityFlags & ValidPressure) && h.pressure == 14503;
    }
};

TEST_F(MulticastSensorTest, ADatagramToTheGroupReachesTheNextPing) {
    start(settings());
    EXPECT_FALSE(unwired("VKRNivoletMulticastReceiver::start"));
    VKRNivoletMulticastReceiver& receiver = program->multicastSensors();
    ASSERT_TRUE(test::waitUntil([&] { return receiver.receiverState() != UdpReceiver::State::Starting; }));
    if (receiver.receiverState() == UdpReceiver::State::Failed) {
        // A host without a multicast route (a CI container without a network) refuses the
        // membership on the default interface: the group is joined on the loopback interface,
        // where the datagrams are sent.
        receiver.setMembershipInterface("127.0.0.1");
        receiver.start();
        ASSERT_TRUE(test::waitUntil([&] { return receiver.receiverState() != UdpReceiver::State::Starting; }));
    }
    if (receiver.receiverState() == UdpReceiver::State::Failed)
        GTEST_SKIP() << "this host refuses the multicast membership on the loopback interface";
    EXPECT_EQ(receiver.port(), port);
    test::UdpSender sender;
    ASSERT_TRUE(sender.useLoopbackForMulticast());
    // Sent again until a ping carries it: the first may pass before the membership took effect.
    ASSERT_TRUE(pingUntil([&] {
        sender.send(datagram, port, kGroup);
        return latestPing(fromTheDatagram);
    }));
    const SonarDataHeader h = pings.headers().back();
    const uint32_t bits = ValidPressure | ValidWaterTemperature | ValidSoundSpeed | ValidDepth;
    EXPECT_EQ(h.validityFlags & bits, bits);
    EXPECT_EQ(h.waterTemperature, 100);  // 1/10 degree
    EXPECT_FLOAT_EQ(h.soundSpeed, 1463.04f);
    EXPECT_EQ(h.depth, 10058);
}

// Whether a datagram sent to the group as these tests send it reaches a member of the group
// on the loopback interface at all (a probe of its own port): some hosts drop loopback
// multicast, and there no datagram could reach a ping whatever the program does.
bool loopbackMulticastArrives(const char* group) {
    const uint16_t probePort = test::freeUdpPort();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(probePort);
    ip_mreq membership{};
    ::inet_pton(AF_INET, group, &membership.imr_multiaddr);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    bool arrived = false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0) {
        test::UdpSender sender;
        if (sender.useLoopbackForMulticast()) {
            arrived = test::waitUntil(
                [&] {
                    sender.send("probe", probePort, group);
                    char buffer[16];
                    return ::recv(fd, buffer, sizeof buffer, 0) > 0;
                },
                3'000);
        }
    }
    ::close(fd);
    return arrived;
}

// Type 20 has no multicast receiver: its start step does not run, the port is never bound and
// the datagram reaches no ping.
class NoMulticastSensorTest : public MulticastSensorTest {
protected:
    NoMulticastSensorTest() : MulticastSensorTest(kSystemType, kSonarType) {}
};

TEST_F(NoMulticastSensorTest, TheDatagramChangesNothing) {
    start(settings());
    EXPECT_EQ(program->multicastSensors().receiverState(), UdpReceiver::State::Stopped);
    if (!loopbackMulticastArrives(kGroup))
        GTEST_SKIP() << "this host drops multicast on the loopback interface: a datagram to " << kGroup
                     << " reaches no receiver here, so that none reached a ping shows nothing";
    test::UdpSender sender;
    ASSERT_TRUE(sender.useLoopbackForMulticast());
    const size_t before = pingCount();
    ASSERT_TRUE(pingUntil([&] {
        sender.send(datagram, port, kGroup);
        return pingCount() >= before + 5;
    }));
    for (const SonarDataHeader& h : pings.headers()) EXPECT_FALSE(fromTheDatagram(h));
    EXPECT_EQ(program->multicastSensors().receiverState(), UdpReceiver::State::Stopped);
}

}  // namespace
}  // namespace qv
