// The sensor inputs of the whole program, in-process against the sonar stand-in: survey
// sentences over UDP, a cable counter on a pseudo-terminal, the serial output and a remote
// serial bridge, each configured in the settings file the program loads at start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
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

namespace qv {
namespace {

constexpr int kSystemType = 20;      // side-scan, no bathymetry
constexpr uint32_t kSonarType = 19;  // what type 20 takes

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

private:
    mutable std::mutex mutex_;
    std::vector<SonarDataHeader> headers_;
};

class SensorWiringTest : public test::TempDirTest {
protected:
    void SetUp() override { ASSERT_TRUE(sonar.start()); }
    void TearDown() override {
        setSerialDevicePrefix("");
        platform::MessageBoxService::instance().clearRecords();
    }

    // Starts the program with the sonar links and these further settings.
    void start(const std::string& settings) {
        const std::string startupFile = test::writeProgramFiles(
            tmp.path().string(), kSystemType,
            test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) +
                // The COM ports of this test are its pseudo-terminals.
                "[SerialPorts]\nDevicePrefix=" + test::PseudoTerminalPort::prefixFor(tmp.path()) + "\n" + settings);
        program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program->setShutdownWait([](int64_t) {});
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
    bool pingUntil(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            pinger.step(platform::clock().wallUnixMs() - sceneStartMs);
            return cond();
        });
    }
    bool latestPing(const std::function<bool(const SonarDataHeader&)>& cond) {
        const auto headers = pings.headers();
        return !headers.empty() && cond(headers.back());
    }
    bool unwired(const std::string& callee) const {
        const auto steps = program->subsystems().unwiredSteps();
        return std::find(steps.begin(), steps.end(), callee) != steps.end();
    }

    standin::SonarStandin sonar{{.model = {.sonarType = kSonarType}}};
    // The pings carry the time they are sent at, as a sonar whose clock is in step: the
    // merge keeps a value only while it is fresh at the ping's time.
    const int64_t sceneStartMs = platform::clock().wallUnixMs();
    const standin::SeafloorScene scene{standin::SceneSettings{.startUnixMs = sceneStartMs}};
    standin::ScenePinger pinger{scene, [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
    PingHeaders pings;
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

    ASSERT_TRUE(pingUntil([&] {
        counter.send("S=2.5\r\nL=12.5\r\n");
        return latestPing([](const SonarDataHeader& h) { return (h.validityFlags & ValidCableOut) && h.cableOut == 125; });
    }));
    EXPECT_EQ(program->cableCounter().getStatus(), 0);
    GeneralSettings& general = program->general();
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

}  // namespace
}  // namespace qv
