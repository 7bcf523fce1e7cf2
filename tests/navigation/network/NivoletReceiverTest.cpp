// The multicast JSON sensor receiver: the conversions of one datagram, the datagrams that give
// no message, and a datagram multicast over loopback that becomes a 2060 on the bus.
#include "navigation/network/VKRNivoletMulticastReceiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/RefusalLog.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpSender.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Keeps a copy of each pressure message that reaches the bus observers. The three vectors grow
// together, so one index describes the same message in all of them.
class Pressures : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != PressureSensorMessage) return;
        std::lock_guard lock(mutex);
        // Checked before the copy below: on a mismatch the assertion returns from process, so a
        // short body is not read past its end and nothing is recorded.
        ASSERT_EQ(m->bodySize(), kPressureSensorUdpBodySize);
        PressureSensorUdpBody body;
        std::memcpy(&body, m->body().data(), sizeof body);
        bodies.push_back(body);
        subsystems.push_back(m->header.subsystem);
        sources.push_back(source);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return bodies.size();
    }
    std::mutex mutex;
    std::vector<PressureSensorUdpBody> bodies;
    std::vector<uint8_t> subsystems;
    std::vector<int32_t> sources;
};

struct Converted {
    const char* name;
    std::string json;
    // Expected values are scaled integers: temperature in thousandths of a degree Celsius, sound
    // speed in millimetres per second and depth in millimetres, from input in Fahrenheit and feet.
    int32_t pressure, temperature, soundSpeed, depth;
};

// Fractions are dropped, not rounded. 0 degrees Fahrenheit is -17.777... Celsius and gives -17777,
// where rounding would give -17778. One foot is 304.8 mm, so a depth of -1 gives -304 and a sound
// speed of 1 gives 304.
TEST(NivoletReceiverTest, ConvertsTheFourValuesTruncatingTowardZero) {
    const Converted cases[] = {
        {"the sensor system's object",
         R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})", 14503, 10000,
         1463040, 10058},
        {"integer members", R"({"Pressure": 10, "Temperature": 50, "Sound Speed": 4800, "Sensor Depth": 33})", 14503,
         10000, 1463040, 10058},
        {"0 degrees Fahrenheit", R"({"Pressure":0,"Temperature":0,"Sound Speed":0,"Sensor Depth":0})", 0, -17777, 0, 0},
        {"other members ignored",
         R"( {"Id":"a","Pressure":1,"Temperature":32,"Sound Speed":1,"Sensor Depth":-1,"x":[1,2]} )", 1450, 0, 304,
         -304},
    };
    for (const Converted& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = nivoletPressureBody(c.json);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->pressure, c.pressure);
        EXPECT_EQ(body->waterTemperature, c.temperature);
        EXPECT_EQ(body->soundSpeed, c.soundSpeed);
        EXPECT_EQ(body->sensorDepth, c.depth);
        EXPECT_EQ(body->flags, 0x33);
        EXPECT_EQ(body->sourceClass, 3);
        EXPECT_EQ(body->sourceSubClass, 5);
    }
}

// All four members must be present as JSON numbers in a single closed object. A quoted number, a
// boolean, text or a second object after the closing brace, and a bare array each give no body. In
// the last case 1e10 feet would be about 3e12 mm, far above the 32-bit limit of 2147483647.
TEST(NivoletReceiverTest, DatagramsThatGiveNoMessage) {
    const char* cases[] = {
        R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0})",
        R"({"Pressure": "10", "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})",
        R"({"Pressure": true, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})",
        R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0} x)",
        R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0}{})",
        R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0)",
        R"([10.0, 50.0, 4800.0, 33.0])",
        "",
        // Bound for 32-bit fields: values whose conversion would not fit.
        R"({"Pressure": 1e300, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})",
        R"({"Pressure": 10.0, "Temperature": -1e12, "Sound Speed": 4800.0, "Sensor Depth": 33.0})",
        R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 1e10})",
    };
    for (const char* text : cases) EXPECT_FALSE(nivoletPressureBody(text)) << text;
}

// The receiver is built on the profile, the bus and the clock, so it is declared after them and
// destroyed before them.
class NivoletReceiverBusTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        // In Manual mode a posted message waits in the queue until the test steps the bus, which
        // keeps the observer on the test's own thread.
        ASSERT_TRUE(bus.start(100, MessageProcessor::WorkerMode::Manual));
        bus.addObserver(&pressures);
    }
    void TearDown() override {
        // The receiver ends first, so that its thread is not still posting when the bus stops.
        receiver.stop();
        bus.stop();
    }
    void pump() {
        while (bus.queueLength() > 0) bus.step();
    }

    settings::Profile profile;
    MessageProcessor bus{"sonarInputBus"};
    ProgramClock clock;
    Pressures pressures;
    VKRNivoletMulticastReceiver receiver{profile, bus, clock};
};

// The handler is called directly, with no socket. Of the three datagrams one is complete; the one
// with a single member and the one that is not JSON leave the queue as it was, hence a count of
// exactly 1.
TEST_F(NivoletReceiverBusTest, TheHandlerPostsOneMessageOrNone) {
    receiver.onDatagram(R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})", 0);
    receiver.onDatagram(R"({"Pressure": 10.0})", 0);
    receiver.onDatagram("not json", 0);
    pump();
    ASSERT_EQ(pressures.count(), 1u);
    EXPECT_EQ(pressures.subsystems[0], SubsystemNetworkSensor);
    EXPECT_EQ(pressures.sources[0], MessageSourceSensor);
    EXPECT_EQ(pressures.bodies[0].pressure, 14503);
}

// The first load finds an empty profile and gives the defaults. The second receiver shares nothing
// with the first but the profile, so what it loads must have been written by saveSettings.
TEST_F(NivoletReceiverBusTest, SettingsKeepTheGroupAndPort) {
    receiver.loadSettings();
    EXPECT_EQ(receiver.address(), "224.1.1.1");
    EXPECT_EQ(receiver.port(), 5007);
    receiver.setAddress("224.1.1.2");
    receiver.setPort(6007);
    receiver.saveSettings();
    VKRNivoletMulticastReceiver other{profile, bus, clock};
    other.loadSettings();
    EXPECT_EQ(other.address(), "224.1.1.2");
    EXPECT_EQ(other.port(), 6007);
}

// The group joined on the loopback interface and the datagram sent there, so nothing leaves
// the machine. One that gives no reading is said on the program's refusal log.
TEST_F(NivoletReceiverBusTest, AMulticastDatagramBecomesAPressureMessage) {
    const uint16_t port = test::freeUdpPort();
    settings::ProfileSection(profile, VKRNivoletMulticastReceiver::kSection).writeInt("Port", port);
    receiver.loadSettings();
    receiver.setMembershipInterface("127.0.0.1");
    std::mutex linesMutex;
    std::vector<std::string> lines;
    net::RefusalLog refusals("quorvane");
    // The sink is called from the receiver's thread, so lines is touched under linesMutex both
    // here and in the checks.
    refusals.setSink([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    receiver.setRefusals(&refusals);
    receiver.start();
    // The socket is opened in the background; sending or judging the outcome before the state
    // leaves Starting would race with it.
    ASSERT_TRUE(test::waitUntil([&] { return receiver.receiverState() != UdpReceiver::State::Starting; }));
    if (receiver.receiverState() == UdpReceiver::State::Failed)
        GTEST_SKIP() << "this host refuses the multicast membership on the loopback interface";
    test::UdpSender sender;
    ASSERT_TRUE(sender.useLoopbackForMulticast());
    const std::string datagram = R"({"Pressure": 10.0, "Temperature": 50.0, "Sound Speed": 4800.0, "Sensor Depth": 33.0})";
    // Sent again until it arrives: the first may pass before the membership took effect.
    ASSERT_TRUE(test::waitUntil([&] {
        sender.send(datagram, port, "224.1.1.1");
        // The bus does not run by itself in Manual mode, so the wait has to pump it or the count
        // would stay 0.
        pump();
        return pressures.count() > 0;
    }));
    EXPECT_EQ(pressures.bodies[0].sensorDepth, 10058);

    // (Copies of the reading sent above may still be on their way: the refusal is waited for
    // itself, not for the next reading.)
    ASSERT_TRUE(sender.send("not json", port, "224.1.1.1"));
    // The result is kept and asserted after the stop below. An assertion here would leave the test
    // on failure while the receiver could still write to the local log.
    const bool said = test::waitUntil([&] {
        pump();
        std::lock_guard lock(linesMutex);
        return !lines.empty();
    });
    // The receiver's thread says its lines into this test's log: it ends before the log does.
    receiver.stop();
    ASSERT_TRUE(said);
    std::lock_guard lock(linesMutex);
    EXPECT_EQ(lines.back(), "quorvane: port " + std::to_string(port) + ": an unknown datagram from 127.0.0.1:" +
                                std::to_string(sender.localPort()));
}

}  // namespace
}  // namespace qv
