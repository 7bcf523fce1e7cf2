// The sondrel program as a process: one engine at a time, its links to the stand-in for
// Quorvane's side, and the ways it ends (a ShutdownMessage, SIGTERM) with its settings saved.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "platform/PresenceRegistry.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/apps/sondrel/EngineProcess.h"

namespace qv::test {
namespace {

using standin::EnginePort;

class SondrelProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start());
        config.write("Pelworth_Bathymetric_Processing.ini",
                     engineLinkSettings(peer.port(EnginePort::Control), peer.port(EnginePort::Ping),
                                        peer.port(EnginePort::Results)));
    }
    bool allLinksUp() {
        return waitUntil(
            [&] {
                return peer.receivedCount(EnginePort::Control, KeepAliveMessage) > 0 &&
                       peer.receivedCount(EnginePort::Ping, KeepAliveMessage) > 0 &&
                       peer.receivedCount(EnginePort::Results, KeepAliveMessage) > 0;
            },
            30'000);
    }
    std::string settings() const { return TempDir::read(engineSettingsFile(config)); }

    // The element messages of one ping of the synthetic seafloor, 25 m below.
    void sendPing(uint32_t number) {
        for (const auto& m : pings.ping(number)) peer.send(EnginePort::Ping, m->wireBytes());
    }
    // Pings are refused until the parameters the stand-in sent on connecting are in force:
    // pings go out one at a time until an altitude comes back. Returns the next ping number.
    uint32_t warmUp(EngineProcess& engine) {
        uint32_t number = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                if (peer.receivedCount(EnginePort::Results, BathyAltitudeMessage) > 0) return true;
                if (!peer.hasOutput(EnginePort::Ping)) sendPing(number++);
                return false;
            },
            30'000)) << engine.err();
        return number;
    }
    // The altitude messages of the pings numbered from first on.
    std::vector<standin::ReceivedMessage> altitudesFrom(uint32_t first) const {
        std::vector<standin::ReceivedMessage> out;
        for (const auto& m : peer.received(EnginePort::Results))
            if (m.type() == BathyAltitudeMessage && m.sequence() >= first) out.push_back(m);
        return out;
    }

    TempDir config;
    standin::EnginePeerStandin peer;
    const standin::ElementPingGenerator pings{[] {
        standin::ElementSceneSettings scene;
        scene.altitude = 25.0;
        return scene;
    }()};
};

// Its settings file made a FIFO: opening it would wait for a writer before the engine could
// act on SIGTERM. The engine names it, runs on its defaults, ends on SIGTERM and leaves the
// FIFO in place instead of writing its settings over it.
TEST(SondrelRefusedFiles, ASettingsFileThatIsAFifoIsNamedAndLeftInPlace) {
    TempDir config;
    const std::string fifo = engineSettingsFile(config);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EngineProcess engine(config);
    ASSERT_TRUE(engine.started());
    const std::string named = "Pelworth_Bathymetric_Processing.ini is a FIFO";
    EXPECT_TRUE(waitUntil([&] { return engine.err().find(named) != std::string::npos || !engine.running(); }, 60'000))
        << engine.err();
    engine.signal(SIGTERM);
    EXPECT_TRUE(engine.waitForExit(60'000).has_value()) << engine.err();
    EXPECT_NE(engine.err().find(named), std::string::npos) << engine.err();
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(SondrelProcess, ASecondEngineEndsAtOnceWithoutTouchingTheLinks) {
    EngineProcess first(config, "first");
    ASSERT_TRUE(allLinksUp()) << first.err();
    EngineProcess second(config, "second");
    EXPECT_EQ(second.waitForExit(30'000), 0) << second.err();
    EXPECT_TRUE(first.running());
    // The second copy opened no socket: each port saw one connection.
    EXPECT_EQ(peer.connections(EnginePort::Control), 1);
    EXPECT_EQ(peer.connections(EnginePort::Ping), 1);
    EXPECT_EQ(peer.connections(EnginePort::Results), 1);
}

TEST_F(SondrelProcess, OfTwoStartedTogetherOneRuns) {
    EngineProcess a(config, "a");
    EngineProcess b(config, "b");
    ASSERT_TRUE(a.started() && b.started());
    ASSERT_TRUE(waitUntil([&] { return !a.running() || !b.running(); }, 30'000));
    EngineProcess& ended = a.running() ? b : a;
    EngineProcess& runs = a.running() ? a : b;
    EXPECT_EQ(ended.waitForExit(1000), 0);
    ASSERT_TRUE(allLinksUp());
    EXPECT_TRUE(runs.running());
    EXPECT_EQ(peer.connections(EnginePort::Control), 1);
}

TEST_F(SondrelProcess, SigtermEndsItWithItsSettingsSaved) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
    const std::string text = settings();
    EXPECT_NE(text.find("[NavigationProcessing]"), std::string::npos) << text;
    EXPECT_NE(text.find("PitchRoll=1"), std::string::npos) << text;
    EXPECT_NE(text.find("GGU=256"), std::string::npos) << text;
}

TEST_F(SondrelProcess, AShutdownMessageEndsItWithTheOptionsItWasSentSaved) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    AuxSensorSelection options = standin::EnginePeerOptions::defaultOptions();
    options[AuxRMC] = 3;
    options[AuxSV] = 0;
    peer.sendOptions(options);
    peer.sendShutdown();
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
    const std::string text = settings();
    EXPECT_NE(text.find("RMC=3"), std::string::npos) << text;
    EXPECT_NE(text.find("SV=0"), std::string::npos) << text;
    // The links closed with the program.
    EXPECT_TRUE(waitUntil([&] { return !peer.connected(EnginePort::Control); }, 10'000));
}

TEST_F(SondrelProcess, EveryPingOfTheSyntheticSeafloorGetsItsAltitudeBack) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    const uint32_t number = warmUp(engine);
    // Twenty pings more, numbered apart from the warm-up ones: one altitude comes back for each.
    const uint32_t first = 100;
    ASSERT_LT(number, first);
    for (uint32_t p = first; p < first + 20; ++p) sendPing(p);
    ASSERT_TRUE(waitUntil([&] { return altitudesFrom(first).size() >= 20; }, 60'000));
    const auto got = altitudesFrom(first);
    ASSERT_EQ(got.size(), 20u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].sequence(), uint8_t(first + i));
        const auto altitude = bathyAltitude(got[i].body());
        ASSERT_TRUE(altitude.has_value());
        EXPECT_NEAR(altitude->metres, 25.0, 0.3);
    }
    // The angle workers return both sides of every ping as bathymetry.
    auto bathymetry = [&](uint8_t side) {
        size_t n = 0;
        for (const auto& m : peer.received(EnginePort::Results)) n += m.type() == BathymetryMessage && m.channel() == side;
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return bathymetry(0) >= 20 && bathymetry(1) >= 20; }, 60'000))
        << bathymetry(0) << " port, " << bathymetry(1) << " starboard";
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

// Quorvane's side across a network: every message on the ping link arrives in three pieces a
// little apart (its marker, the rest of its header, its body). The engine takes each element
// message whole: every ping so sent gets its altitude back.
TEST_F(SondrelProcess, ElementPingsTheNetworkCutsInThreeAreEachTakenWhole) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    const uint32_t number = warmUp(engine);
    peer.setFault(EnginePort::Ping, standin::EnginePeerFault::MessagesInPieces);
    const uint32_t first = 100;
    ASSERT_LT(number, first);
    for (uint32_t p = first; p < first + 3; ++p) sendPing(p);
    ASSERT_TRUE(waitUntil([&] { return altitudesFrom(first).size() >= 3; }, 60'000)) << engine.err();
    const auto got = altitudesFrom(first);
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].sequence(), uint8_t(first + i));
    EXPECT_EQ(peer.connections(EnginePort::Ping), 1);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

// A parameter block no Quorvane sends (no numbers, infinities, 1e30, a negative boxcar length)
// from whatever is at the other end of the control link: the engine names the fields outside
// their ranges, keeps the values in force, goes on running and every ping still gets its
// altitude back.
TEST_F(SondrelProcess, ABlockOfNumbersOutsideTheirRangesLeavesTheAltitudesComingBack) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    const uint32_t number = warmUp(engine);

    ProcessingParameterBlock bad = standin::EnginePeerOptions::defaultParameters();
    bad.BoxcarFilterLength = -20.0f;
    bad.MinProcessingRange = std::nanf("");
    bad.maxProcessRange = INFINITY;
    bad.PortElementSpacing = 1e30f;
    bad.MaxAltitude = -INFINITY;
    bad.DecimationFactor = -2147483647 - 1;
    peer.sendParameters(bad);
    const char* named[] = {"BoxcarFilterLength -20", "MinProcessingRange nan", "maxProcessRange inf",
                           "PortElementSpacing 1e+30", "MaxAltitude -inf", "DecimationFactor -2147483648"};
    ASSERT_TRUE(waitUntil(
        [&] { return engine.err().find("DecimationFactor") != std::string::npos || !engine.running(); }, 30'000));
    for (const char* field : named)
        EXPECT_NE(engine.err().find(field), std::string::npos) << field << "\n" << engine.err();

    const uint32_t first = 100;
    ASSERT_LT(number, first);
    for (uint32_t p = first; p < first + 20; ++p) sendPing(p);
    ASSERT_TRUE(waitUntil([&] { return altitudesFrom(first).size() >= 20 || !engine.running(); }, 60'000))
        << engine.err();
    const auto got = altitudesFrom(first);
    ASSERT_EQ(got.size(), 20u) << engine.err();
    for (const auto& m : got) {
        const auto altitude = bathyAltitude(m.body());
        ASSERT_TRUE(altitude.has_value());
        EXPECT_NEAR(altitude->metres, 25.0, 0.3);
    }
    EXPECT_TRUE(engine.running()) << engine.err();
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

TEST_F(SondrelProcess, AttitudeAndSoundSpeedComeBackAsTheEnginesOwnMessages) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    std::vector<uint8_t> attitude(44, 0);
    const int16_t roll = 910;  // 5 degrees
    std::memcpy(attitude.data() + 26, &roll, 2);
    const uint32_t rollFlag = 0x80;
    std::memcpy(attitude.data() + 36, &rollFlag, 4);
    peer.send(EnginePort::Ping, standin::wireMessage(AttitudeMessage, CommandReply, attitude));
    // The 2060 the stand-in sent on connecting already carried a sound speed.
    ASSERT_TRUE(waitUntil(
        [&] {
            return peer.receivedCount(EnginePort::Results, BathyAttitudeMessage) > 0 &&
                   peer.receivedCount(EnginePort::Results, BathyEnvironmentMessage) > 0;
        },
        30'000));
    for (const auto& m : peer.received(EnginePort::Results)) {
        if (m.type() == BathyAttitudeMessage) { EXPECT_NEAR(*bathyAttitudeRoll(m.body()), 910 * 180.0 / 32768, 1e-4); }
        if (m.type() == BathyEnvironmentMessage) { EXPECT_FLOAT_EQ(*bathyEnvironmentSoundSpeed(m.body()), 1500.0f); }
    }
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

TEST_F(SondrelProcess, StatusMessagesGoOutWithinThreeSeconds) {
    EngineProcess engine(config);
    ASSERT_TRUE(allLinksUp()) << engine.err();
    // The eleventh tick of 250 ms sends them: 2.75 s after the window came up.
    ASSERT_TRUE(waitUntil(
        [&] {
            return peer.receivedCount(EnginePort::Results, EngineStatusMessage) > 0 &&
                   peer.receivedCount(EnginePort::Results, EngineCheckStatusMessage) > 0 &&
                   peer.receivedCount(EnginePort::Results, EngineSensorStatusMessage) > 0;
        },
        10'000));
    for (const auto& m : peer.received(EnginePort::Results)) {
        if (m.type() == EngineStatusMessage) {
            ASSERT_EQ(m.body().size(), 24u);
            for (size_t i = 0; i < 20; ++i) EXPECT_EQ(m.body()[i], 0) << i;  // no pings yet
        }
        if (m.type() == EngineCheckStatusMessage) {
            ASSERT_EQ(m.body().size(), 32u);
            for (uint8_t b : m.body()) EXPECT_EQ(b, 0);
        }
        if (m.type() == EngineSensorStatusMessage) { EXPECT_EQ(m.body().size(), 384u); }
    }
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

TEST(SondrelAlone, WithNoQuorvaneSideSigtermStillSavesItsSettings) {
    TempDir config;
    // Ports nobody listens on: the links keep trying.
    config.write("Pelworth_Bathymetric_Processing.ini", engineLinkSettings(501, 502, 503));
    EngineProcess engine(config);
    // The engine holds its window's name once it handles stop signals.
    ASSERT_TRUE(waitUntil([] { return platform::PresenceRegistry::isHeld("Sondrel"); }, 30'000)) << engine.err();
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
    EXPECT_NE(TempDir::read(engineSettingsFile(config)).find("[NavigationProcessing]"), std::string::npos);
    EXPECT_FALSE(platform::PresenceRegistry::isHeld("Sondrel"));
}

}  // namespace
}  // namespace qv::test
