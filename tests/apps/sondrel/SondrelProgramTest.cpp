// The engine object in-process: its shutdown order, and its threads under ThreadSanitizer
// while the stand-in for Quorvane's side talks to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sondrel/SondrelProgram.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

using standin::EnginePort;

class SondrelProgramTest : public test::TempDirTest {
protected:
    // The engine's settings file in the test's folder, its links at the stand-in's ports.
    void pointLinksAt(SondrelProgram& program, const standin::EnginePeerStandin& p, const test::TempDir* folder = nullptr) {
        program.profile().setConfigFolder((folder ? folder : &tmp)->path().string());
        const struct {
            const char* section;
            EnginePort port;
        } rows[] = {{"controlStatus", EnginePort::Control}, {"dataInput", EnginePort::Ping}, {"dataOutput", EnginePort::Results}};
        for (const auto& r : rows) settings::ProfileSection(program.profile(), r.section).writeInt("Port", p.port(r.port));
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
    pointLinksAt(program, peer);
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return program.records().assembler(0).parametersReceived.load(); }));
    standin::ElementSceneSettings scene;
    scene.samples = 1500;
    const standin::ElementPingGenerator generator(scene);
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

}  // namespace
}  // namespace qv::engine
