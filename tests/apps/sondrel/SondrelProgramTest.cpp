// The engine object in-process: its shutdown order, and its threads under ThreadSanitizer
// while the stand-in for Quorvane's side talks to it.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "apps/sondrel/SondrelProgram.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/apps/sondrel/EngineInProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

using standin::EnginePort;

class SondrelProgramTest : public test::TempDirTest {
protected:
    // The engine's settings file in the test's folder, its links at the stand-in's ports.
    void pointLinksAt(SondrelProgram& program, const standin::EnginePeerStandin& p, const test::TempDir* folder = nullptr) {
        test::pointLinksAt(program, p, folder ? *folder : tmp);
    }
    // Started with its links at the stand-in; true once worker 0 has its parameters.
    bool startLinked(SondrelProgram& program, const standin::EnginePeerStandin& p) {
        pointLinksAt(program, p);
        program.start();
        return test::waitUntil([&] { return program.records().assembler(0).parametersReceived.load(); });
    }
    // The stand-in's element pings, 16 elements a side.
    static standin::ElementPingGenerator pings() {
        standin::ElementSceneSettings scene;
        scene.samples = 1500;
        return standin::ElementPingGenerator(scene);
    }
};

TEST_F(SondrelProgramTest, ShutdownStopsEachPartBeforeWhatItUsesGoes) {
    standin::EnginePeerStandin peer;
    ASSERT_TRUE(peer.start());
    std::vector<std::string> steps;
    SondrelProgram::Options options;
    options.onShutdownStep = [&](std::string_view s) { steps.emplace_back(s); };
    {
        SondrelProgram program(options);
        pointLinksAt(program, peer);
        program.start();
        ASSERT_TRUE(test::waitUntil([&] { return peer.receivedCount(EnginePort::Control, KeepAliveMessage) > 0; }));
        // The parameters the stand-in sent on connecting reached the records.
        ASSERT_TRUE(test::waitUntil([&] { return program.records().assembler(6).parametersReceived.load(); }));
        program.shutdown();
        EXPECT_EQ(program.records().channelState(0), nullptr);
        EXPECT_FALSE(program.workers().worker(0).running());
        EXPECT_FALSE(program.controlQueue().running());
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"links", "status", "workers", "assemblers", "situation", "dispatcher",
                                               "channel records"}));
    EXPECT_NE(test::TempDir::read(tmp.file("Pelworth_Bathymetric_Processing.ini")).find("[NavigationProcessing]"),
              std::string::npos);
}

TEST_F(SondrelProgramTest, TwoEnginesRunInOneProcess) {
    standin::EnginePeerStandin a, b;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    SondrelProgram first;
    pointLinksAt(first, a);
    test::TempDir otherFolder;
    SondrelProgram second;
    pointLinksAt(second, b, &otherFolder);
    first.start();
    second.start();
    EXPECT_TRUE(test::waitUntil([&] {
        return a.receivedCount(EnginePort::Results, KeepAliveMessage) > 0 &&
               b.receivedCount(EnginePort::Results, KeepAliveMessage) > 0;
    }));
    a.sendShutdown();
    EXPECT_TRUE(test::waitUntil([&] { return first.records().closeRequested.load(); }));
    EXPECT_FALSE(second.records().closeRequested.load());
}

// Pings through every thread of the engine: link, worker 0, the angle workers, the output.
TEST_F(SondrelProgramTest, PingsFlowThroughTheWorkersWhileParametersChange) {
    standin::EnginePeerStandin peer;
    ASSERT_TRUE(peer.start());
    SondrelProgram program;
    ASSERT_TRUE(startLinked(program, peer));
    const standin::ElementPingGenerator generator = pings();
    for (uint32_t p = 0; p < 12; ++p) {
        for (const auto& m : generator.ping(p)) peer.send(EnginePort::Ping, m->wireBytes());
        peer.sendParameters(standin::EnginePeerOptions::defaultParameters());
    }
    EXPECT_TRUE(test::waitUntil([&] { return program.records().statistics[0].processedPings.load() == 12; }))
        << program.records().statistics[0].partialPings.load();
    EXPECT_TRUE(test::waitUntil([&] { return peer.receivedCount(EnginePort::Results, BathyAltitudeMessage) == 12; }));
    uint32_t angleWorkerPings = 0;
    for (int k = 1; k <= 6; ++k) angleWorkerPings += program.records().statistics[size_t(k)].processedPings.load();
    EXPECT_TRUE(test::waitUntil([&] {
        angleWorkerPings = 0;
        for (int k = 1; k <= 6; ++k) angleWorkerPings += program.records().statistics[size_t(k)].processedPings.load();
        return angleWorkerPings == 12;
    }));
    program.shutdown();
}

// "Partial Pings" counts, message by message, what the ping assembly refuses as well as the
// incomplete pings it discards: with 10 elements a side configured and 16 a side arriving, the
// 6 + 6 elements beyond the arrays of every ping are counted while the ping itself is
// processed, so the counter rises twelve times as fast as "Processed Pings".
TEST_F(SondrelProgramTest, PartialPingsCountTheElementMessagesBeyondTheConfiguredArrays) {
    standin::EnginePeerOptions options;
    options.parameters.PortArrayElements = options.parameters.StbdArrayElements = 10;
    standin::EnginePeerStandin peer(options);
    ASSERT_TRUE(peer.start());
    SondrelProgram program;
    ASSERT_TRUE(startLinked(program, peer));
    const standin::ElementPingGenerator generator = pings();
    constexpr uint32_t kPings = 5;
    for (uint32_t p = 1; p <= kPings; ++p) {
        for (const auto& m : generator.ping(p)) peer.send(EnginePort::Ping, m->wireBytes());
        ASSERT_TRUE(test::waitUntil([&] { return program.records().statistics[0].processedPings.load() == p; }));
    }
    // The last ping's refused elements may still be on their way behind its completing one.
    ASSERT_TRUE(test::waitUntil([&] { return program.records().statistics[0].partialPings.load() == 12 * kPings; }))
        << program.records().statistics[0].partialPings.load();
    const StatusTick::Result shown = program.statusTick().step();
    EXPECT_EQ(shown.texts.processedPings, std::to_string(kPings));
    EXPECT_EQ(shown.texts.partialPings, std::to_string(12 * kPings));
    program.shutdown();
}

using test::HeaderRecorder;

TEST_F(SondrelProgramTest, PingsAfterAnAttitudeAndASoundSpeedCarryThem) {
    standin::EnginePeerStandin peer;
    ASSERT_TRUE(peer.start());
    std::vector<SonarDataHeader> seen;
    std::mutex mutex;
    SondrelProgram::Options options;
    options.angleFinders = [&](ChannelState&) { return std::make_unique<HeaderRecorder>(seen, mutex); };
    SondrelProgram program(options);
    ASSERT_TRUE(startLinked(program, peer));

    std::vector<uint8_t> attitude(44, 0);
    const int16_t pitch = -364, roll = 910;
    std::memcpy(attitude.data() + 24, &pitch, 2);
    std::memcpy(attitude.data() + 26, &roll, 2);
    const uint32_t ms = 640, flags = 0xC0;
    std::memcpy(attitude.data() + 4, &ms, 4);
    std::memcpy(attitude.data() + 36, &flags, 4);
    std::vector<uint8_t> pressure(76, 0);
    const uint32_t soundFlag = 0x10;
    const int32_t soundSpeed = 1493500;
    std::memcpy(pressure.data() + 24, &soundFlag, 4);
    std::memcpy(pressure.data() + 32, &soundSpeed, 4);
    // The sensor switches come with the auxiliary options on the control link, apart from the
    // parameters startLinked waits for: a measurement arriving before them is dropped.
    // The sound speed of a pressure message is read only under its own switch. The stand-in
    // greets the ping link with Quorvane's water sound speed once the link first speaks: sent
    // before that, the measurement would be followed by the greeting's speed.
    ASSERT_TRUE(test::waitUntil([&] {
        return program.situation().switchOn(SourceSwitch::PitchRoll) && program.situation().switchOn(SourceSwitch::Pressure) &&
               program.situation().switchOn(SourceSwitch::SoundSpeed) && peer.receivedCount(EnginePort::Ping) > 0;
    }));
    peer.send(EnginePort::Ping, standin::wireMessage(AttitudeMessage, CommandReply, attitude));
    peer.send(EnginePort::Ping, standin::wireMessage(PressureSensorMessage, CommandReply, pressure));
    ASSERT_TRUE(test::waitUntil([&] {
        return peer.receivedCount(EnginePort::Results, BathyAttitudeMessage) > 0 &&
               peer.receivedCount(EnginePort::Results, BathyEnvironmentMessage) >= 2;
    }));
    // The situation holds the measurement before the ping is sent: the ping's assembly reads it
    // from there, on another worker.
    ASSERT_TRUE(test::waitUntil([&] { return program.situation().measuredSoundSpeed() == 1493.5f; }))
        << program.situation().measuredSoundSpeed();
    standin::ElementSceneSettings scene;
    scene.samples = 1000;
    for (const auto& m : standin::ElementPingGenerator(scene).ping(0)) peer.send(EnginePort::Ping, m->wireBytes());
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    std::lock_guard lock(mutex);
    const SonarDataHeader& h = seen.front();
    EXPECT_EQ(h.roll, static_cast<int16_t>(roll * 180.0 / 32768.0 / 180.0 * 32768.0));
    EXPECT_EQ(h.pitch, static_cast<int16_t>(pitch * 180.0 / 32768.0 / 180.0 * 32768.0));
    EXPECT_EQ(h.attitudeMilliseconds, 640);
    EXPECT_FLOAT_EQ(h.soundSpeed, 1493.5f);
    EXPECT_EQ(h.validityFlags & (ValidAttitude | ValidSoundSpeed | ValidAltitude), ValidAttitude | ValidSoundSpeed | ValidAltitude);
}

// A compass's HDG with its deviation left empty, as Quorvane forwards it on a bathymetric
// type: the heading the engine sends back (and the merge writes into each ping) is corrected
// by the variation.
TEST_F(SondrelProgramTest, ACompassHeadingWithAnEmptyDeviationIsCorrectedByTheVariation) {
    standin::EnginePeerStandin peer;
    ASSERT_TRUE(peer.start());
    SondrelProgram program;
    pointLinksAt(program, peer);
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return program.records().assembler(0).parametersReceived.load(); }));

    const std::string sentence = "$HCHDG,98.3,,,12.6,W";
    std::vector<uint8_t> body(kSerialTextPrefixSize + sentence.size() + 1, 0);
    const uint32_t seconds = 1'767'225'600, ms = 250;
    std::memcpy(body.data(), &seconds, 4);
    std::memcpy(body.data() + 4, &ms, 4);
    std::memcpy(body.data() + kSerialTextPrefixSize, sentence.data(), sentence.size());
    peer.send(EnginePort::Ping, standin::wireMessage(NmeaTextMessage, CommandReply, body, {.channel = 1}));

    ASSERT_TRUE(test::waitUntil([&] { return peer.receivedCount(EnginePort::Results, BathyAttitudeMessage) > 0; }));
    for (const auto& m : peer.received(EnginePort::Results)) {
        if (m.type() != BathyAttitudeMessage) continue;
        BathyAttitudeBody attitude;
        ASSERT_EQ(m.body().size(), sizeof attitude);
        std::memcpy(&attitude, m.body().data(), sizeof attitude);
        EXPECT_NEAR(attitude.heading, 85.7f, 1e-4f);
        EXPECT_EQ(attitude.flags & 0x01u, 0x01u);
    }
    program.shutdown();
}

}  // namespace
}  // namespace qv::engine
