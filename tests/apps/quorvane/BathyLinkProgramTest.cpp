// The engine link in the running program, against the engine stand-in: its three clients are
// served, and what the engine returns reaches the displayBus. A type without bathymetry has no
// link at all.

#include <gtest/gtest.h>

#include "bathymetry/link/BathyEngineLink.h"
#include "common/engineresults/BathySensorMessages.h"
#include "core/bus/BusObservation.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/TwoPrograms.h"

namespace qv {
namespace {

using test::BathyProgramRig;
using test::EngineSide;

// Keeps the source of the latest message of one chosen type. The source is atomic, so a test can
// poll it while process runs on another thread; -1 means that none has come yet.
class SourceRecorder final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m && m->header.type == type) last = source;
    }
    uint16_t type = 0;
    std::atomic<int32_t> last{-1};
};

TEST(BathyLinkProgram, TheEnginesClientsAreServedAndItsResultsReachTheDisplayBus) {
    BathyProgramRig rig;
    rig.startWithoutWindows();
    Program& program = rig.program();
    ASSERT_NE(program.bathyLink().processor(), nullptr) << "made by the bathymetry state's start";
    std::optional<test::EngineStandinPorts> ports;
    // The wait's condition stores what it polls, so the ports used below are the very ones that
    // ended the wait.
    ASSERT_TRUE(test::waitUntil([&] { return (ports = rig.enginePorts()).has_value(); }));
    test::EngineStandin engine(*ports);
    engine.start();
    // Waiting for the options on Control and a pressure message on Pings shows both connections
    // served before the order on Control is checked.
    ASSERT_TRUE(test::waitUntil([&] {
        return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > 0 &&
               engine.receivedCount(EngineSide::Pings, PressureSensorMessage) > 0;
    }));
    std::vector<uint16_t> control = engine.receivedTypes(EngineSide::Control);
    // A keep-alive between the first messages would shift the indexes below, so they are taken
    // out: parameters, keep-alive, options becomes parameters, options.
    std::erase(control, KeepAliveMessage);
    ASSERT_GE(control.size(), 2u);
    EXPECT_EQ(control[0], BathyParametersMessage);
    EXPECT_EQ(control[1], BathyOptionsMessage);

    SourceRecorder altitudes;
    // Set before the observation begins, because type is a plain field that process reads.
    altitudes.type = BathyAltitudeMessage;
    BusObservation onDisplay(program.network().displayBus(), altitudes);
    BathyAltitudeBody body;
    body.flags = kBathyAltitudeValid;
    body.altitude = 20;
    engine.send(EngineSide::Results, *makeEngineResult(BathyAltitudeMessage, body, 0));
    ASSERT_TRUE(test::waitUntil([&] { return altitudes.last.load() == MessageSourceBathyEngine; }));

    // The program exits while the engine still runs, so the link's threads must end without the
    // engine closing first.
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(program.bathyLink().threadsRunning()) << "the subsystem stop joined the link";
    engine.stop();
}

TEST(BathyLinkProgram, ATypeWithoutBathymetryHasNoLink) {
    test::TempDir tmp;
    test::ProgramUnderTest demo(tmp, test::kTwoPrograms[1], "demo");  // type 75
    demo.startWithoutWindows();
    // Looked at after the start, the step that makes the processor on a bathymetric type.
    EXPECT_EQ(demo.program().bathyLink().processor(), nullptr);
    EXPECT_FALSE(demo.program().bathyLink().threadsRunning());
    EXPECT_EQ(demo.program().bathymetry().flags(), 0u) << "its steps do not run";
    demo.program().exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
