// The program of a sub-bottom profiler with automatic multi-ping, in-process against the
// sonar stand-in: the stand-in pings its sub-bottom subsystem with its scene's altitude and
// pulse code, and the program sets the sonar's ping rate from them. Also: the program's other
// observers of this wiring are where they belong.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "display/multiping/MultipingSBSonarProcessor.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kType = 5;

standin::SonarStandinOptions subBottomSonar() {
    standin::SonarStandinOptions o;
    o.model.sonarType = 5;  // what type 5 takes
    o.model.subsystems = {{0, true}};
    o.model.pulses = {{"Chirp 2-8 kHz", 0, 50, 100, 0.010f, 7, "Chirp 2-8 kHz, 10 ms"}};
    o.scene.altitude = 120.0;
    o.scene.altitudeInHeader = true;
    o.scene.subBottomSamples = 256;
    return o;
}

TEST(MultipingProgram, AutomaticMultipingSetsTheSubBottomPingRate) {
    test::TempDir tmp;
    standin::SonarStandin sonar(subBottomSonar());
    ASSERT_TRUE(sonar.start());
    const std::string folder = tmp.path().string();
    const std::string startupFile = test::writeProgramFiles(
        folder, kType,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[MultipingSB]\nAlgorithm=1\nUpdateInterval=1\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    test::startWithoutWindows(program, kType, folder);

    EXPECT_EQ(program.multiping().get().Algorithm, 1);
    EXPECT_EQ(program.sonar()->getSubsystemConfig(0).PulseMode, 1) << "the load set the pulse mode";
    ASSERT_NE(program.multiping().processor(), nullptr) << "started for the multi-ping models";
    EXPECT_TRUE(program.gapFiller().registered()) << "the gap filler is on the displayBus";

    program.sonar()->changeSlot(0, [&](SubsystemConfig& slot0) {
        slot0.SonarOn = 1;
    });

    // The rate the sonar was last told, in mHz.
    auto sonarRate = [&]() -> int32_t {
        const auto rate = sonar.model().lastSet(PingRateMessage, 0, 0);
        int32_t milli = 0;
        if (rate && rate->size() >= 4) std::memcpy(&milli, rate->data(), 4);
        return milli;
    };
    // The heartbeat's part: changes go out; the queued updates run on this thread. An update
    // made before a ping carried the depth changes nothing: wait for the one that took it.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        program.sonar()->heartbeat();
        return program.multiping().getProcessorStatus().updates > 0 &&
               program.multiping().getProcessorStatus().depth == 120.0f && sonarRate() > 6000 &&
               std::abs(sonarRate() - 1000 * program.sonar()->getSubsystemConfig(0).PingRate) < 2;
    }, 60'000));
    const MultipingStatus status = program.multiping().getProcessorStatus();
    EXPECT_GE(status.pings, 2);
    EXPECT_FLOAT_EQ(status.depth, 120.0f);
    EXPECT_FLOAT_EQ(program.sonar()->getSubsystemConfig(0).ADCDelay, 120.0f);
    EXPECT_GT(sonarRate(), 6000) << "faster than one ping in the water allows";

    // A topside peer sees the program's multi-ping settings: the sub-bottom window is the rate
    // control's while it runs, and switching the pulse mode to single switches it off.
    ASSERT_TRUE(test::waitUntil([&] { return program.topsideLinks().commandPort(0) != 0; }));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());
    const auto refused = peer.ask(AdcWindowMessage, CommandGet);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->commandType(), CommandNotice) << "refused while the rate control runs";
    EXPECT_FALSE(peer.askWord(PulseModeMessage, CommandSet, 0));
    EXPECT_EQ(program.multiping().get().Algorithm, 0);
    EXPECT_EQ(program.sonar()->getSubsystemConfig(0).PulseMode, 0);
    const auto window = peer.ask(AdcWindowMessage, CommandGet);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->commandType(), CommandReply);
    peer.close();

    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(program.gapFiller().registered());
}

}  // namespace
}  // namespace qv
