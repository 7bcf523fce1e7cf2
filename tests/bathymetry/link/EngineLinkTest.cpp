// The engine link against the engine stand-in: what the engine gets on each link and when,
// keep-alives, results back on the bus in ping order, reconnects, and the stop.

#include <gtest/gtest.h>

#include <algorithm>

#include "bathymetry/link/BathyInterfaceProcessor.h"
#include "common/net/ESocket.h"
#include "tests/bathymetry/link/LinkMessages.h"
#include "tests/bathymetry/link/LinkRig.h"

namespace qv::test {
namespace {

std::vector<uint16_t> without(std::vector<uint16_t> types, uint16_t type) {
    std::erase(types, type);
    return types;
}

TEST(BathyEngineLink, TheEngineGetsItsParametersOptionsAndSoundSpeedOnEveryConnection) {
    LinkRig rig;
    // A calibration record of each side is stored (as from the sonar).
    for (uint8_t side : {0, 1}) ASSERT_TRUE(rig.state.takeArrayCalibration(*sonarCalibration(SubsystemSideScan0, side, 230)));
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > 0; }));
    // Each connection opens with the parameters (3031), then the options (3034). On a busy
    // machine a connection can end before its options went out; the next one opens with the
    // parameters again, so only parameters, at most one per connection, come before the options.
    // A connection is counted on either side: the program may drop and take up again a
    // connection the stand-in never saw closed (a read that failed on a slow machine).
    auto programConnects = [&] {
        return static_cast<int>(rig.link->interfaceState().link(BathyLink::Control).stats.connects.load());
    };
    auto opensWithParametersThenOptions = [&](int connections) {
        const auto control = without(engine.receivedTypes(EngineSide::Control), KeepAliveMessage);
        const auto firstOptions = std::find(control.begin(), control.end(), BathyOptionsMessage);
        ASSERT_NE(firstOptions, control.end());
        EXPECT_GE(firstOptions - control.begin(), 1);
        EXPECT_LE(firstOptions - control.begin(), connections);
        EXPECT_TRUE(std::all_of(control.begin(), firstOptions, [](uint16_t t) { return t == BathyParametersMessage; }));
    };
    opensWithParametersThenOptions(std::max(engine.connections(EngineSide::Control), programConnects()));
    const auto parameters = engine.received(EngineSide::Control);
    const auto first = std::find_if(parameters.begin(), parameters.end(),
                                    [](const EngineReceived& r) { return r.type() == BathyParametersMessage; });
    EXPECT_EQ(first->body().size(), 132u);
    EXPECT_EQ(ProcessingParameterBlock::fromBytes(first->body().first<132>()), rig.state.getProcessingBlock());

    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, PressureSensorMessage) == 1; }));
    EngineReceived pressure;
    for (const EngineReceived& r : engine.received(EngineSide::Pings))
        if (r.type() == PressureSensorMessage) pressure = r;
    EXPECT_EQ(pressure.type(), PressureSensorMessage);
    EXPECT_EQ(pressure.body().size(), 76u);
    EXPECT_EQ(pressure.word(32), 1500000u) << "mm/s";
    EXPECT_EQ(pressure.body()[8], 3);
    EXPECT_EQ(pressure.word(24), 16u);

    // Every keep-alive comes back with its counter: command type 1 on control and ping output,
    // 2 on the results link.
    engine.sendKeepAlive(EngineSide::Control, 77, CommandReply);
    engine.sendKeepAlive(EngineSide::Pings, 78, CommandGet);
    engine.sendKeepAlive(EngineSide::Results, 79, CommandReply);
    auto answer = [&](EngineSide side, uint32_t counter) -> int {
        for (const EngineReceived& r : engine.received(side))
            if (r.type() == KeepAliveMessage && r.word(0) == counter) return r.commandType();
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] {
        return answer(EngineSide::Control, 77) >= 0 && answer(EngineSide::Pings, 78) >= 0 &&
               answer(EngineSide::Results, 79) >= 0;
    }));
    EXPECT_EQ(answer(EngineSide::Control, 77), CommandGet);
    EXPECT_EQ(answer(EngineSide::Pings, 78), CommandGet);
    EXPECT_EQ(answer(EngineSide::Results, 79), CommandReply);

    // A reconnect sends the parameters, the options and the sound speed again.
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, BathyResetMessage) >= 2; }))
        << "the first quiet passes send what the link has not sent yet";
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, ArrayCalibrationMessage) == 2; }));
    engine.clearReceived();
    const int connectionsBefore = engine.connections(EngineSide::Control);
    const int programConnectsBefore = programConnects();
    for (EngineSide side : {EngineSide::Control, EngineSide::Pings}) engine.drop(side);
    ASSERT_TRUE(waitUntil([&] {
        return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > 0 &&
               engine.receivedCount(EngineSide::Pings, PressureSensorMessage) > 0;
    }));
    opensWithParametersThenOptions(std::max(engine.connections(EngineSide::Control) - connectionsBefore,
                                            programConnects() - programConnectsBefore));
    // An engine that connects anew has no calibration: both records go again.
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, ArrayCalibrationMessage) == 2; }));
    EXPECT_GE(rig.link->interfaceState().link(BathyLink::Control).stats.connects.load(), 2u);
}

TEST(BathyEngineLink, ChangesOfOneQuietPeriodGoOutOnConsecutivePassesInTheirOrder) {
    LinkRig rig;
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    // The first quiet passes send what no pass has sent yet; the second reset is the last.
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, BathyResetMessage) >= 2; }));
    engine.clearReceived();
    AuxSensorSelection aux = rig.state.getAuxSelection();
    aux[AuxGGA] = 3;
    rig.state.setAuxSelection(aux);
    rig.setSonarOn(1, true);
    ProcessingParameterBlock b = rig.state.getProcessingBlock();
    b.DecimationFactor = 4;
    rig.state.setProcessingBlock(b);
    ASSERT_TRUE(waitUntil([&] { return without(engine.receivedTypes(EngineSide::Control), KeepAliveMessage).size() >= 3; }));
    EXPECT_EQ(without(engine.receivedTypes(EngineSide::Control), KeepAliveMessage),
              (std::vector<uint16_t>{BathyParametersMessage, BathyResetMessage, BathyOptionsMessage}));

    // A reset request and both calibrations: a 1047, then the stored record of each side.
    engine.clearReceived();
    rig.state.touch();
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, BathyResetMessage) > 0; }));
    EXPECT_EQ(engine.receivedCount(EngineSide::Control, ArrayCalibrationMessage), 0u) << "none is stored";
}

TEST(BathyEngineLink, ResultsReachTheBusInPingOrderWithTheirSource) {
    LinkRig rig;
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    for (uint32_t p = 0; p <= 6; ++p)
        for (uint8_t side : {0, 1}) engine.send(EngineSide::Results, *bathymetryResult(p, side));
    const std::pair<uint32_t, uint8_t> order[] = {{7, 0}, {9, 0}, {8, 0}, {8, 1}, {7, 1}, {9, 1}};
    for (const auto& [p, side] : order) engine.send(EngineSide::Results, *bathymetryResult(p, side));
    BathyEnvironmentBody environment;
    engine.send(EngineSide::Results, *makeEngineResult(BathyEnvironmentMessage, environment, 0));
    ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(BathymetryMessage).size() == 20; }));
    std::vector<int32_t> pings;
    for (const Seen& s : rig.onInput.seen(BathymetryMessage)) {
        pings.push_back(s.ping);
        EXPECT_EQ(s.source, MessageSourceBathyEngine);
    }
    EXPECT_EQ(std::vector<int32_t>(pings.begin() + 14, pings.end()), (std::vector<int32_t>{7, 7, 8, 8, 9, 9}));
    ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(BathyEnvironmentMessage).size() == 1; }));

    // While a file plays, the same results carry source 8; a result too short for its ping
    // number is dropped.
    rig.storage.modifyStatus([](StorageStatus& s) { s.playbackState = StorageStatus::kPlaybackPlaying; });
    SonarMessagePtr stub = makeMessage(BathymetryMessage, 8, CommandReply);
    engine.send(EngineSide::Results, *stub);
    for (uint8_t side : {0, 1}) engine.send(EngineSide::Results, *bathymetryResult(10, side));
    ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(BathymetryMessage).size() == 22; }));
    EXPECT_EQ(rig.onInput.seen(BathymetryMessage).back().source, MessageSourceBathyEnginePlayback);
    EXPECT_EQ(rig.onInput.seen(BathymetryMessage).back().ping, 10);
}

// After 10 s without traffic each quiet pass counts; the eleventh tests the connection, and a
// client waiting to connect takes the place of the silent one. All on the program clock.
TEST(BathyEngineLink, AnIdleLinkIsTestedAndAWaitingClientTakesItsPlace) {
    FakeClock clock;
    ScopedClock scoped(clock);
    LinkRig rig;
    rig.fakeClock = &clock;
    rig.startWithEngine();
    BathyInterfaceState::Link& control = rig.link->interfaceState().link(BathyLink::Control);
    ASSERT_TRUE(rig.settle([&] { return rig.engine->receivedCount(EngineSide::Control, BathyResetMessage) >= 2; }));
    net::ESocket newcomer;
    newcomer.setHost("127.0.0.1");
    newcomer.setPort(rig.link->interfaceState().port(BathyLink::Control));
    newcomer.setMode(net::ESocket::kModeClient);
    newcomer.setConfigSource(net::ESocket::kConfigFromCaller);
    newcomer.open();
    ASSERT_TRUE(newcomer.hasConnection());
    // The engine's last word, read no earlier than quietFrom: the link's idle time starts at
    // or after it.
    const int64_t quietFrom = clock.monotonicMs();
    const size_t answers = rig.engine->receivedCount(EngineSide::Control, KeepAliveMessage);
    rig.engine->sendKeepAlive(EngineSide::Control, 1, CommandReply);
    ASSERT_TRUE(rig.settle([&] { return rig.engine->receivedCount(EngineSide::Control, KeepAliveMessage) > answers; }));
    ASSERT_TRUE(advanceUntil(clock, [&] { return control.stats.disconnects.load() >= 1; }, 100, 60'000));
    EXPECT_GE(clock.monotonicMs() - quietFrom, 10'000 + 10 * 100) << "ten passes after ten idle seconds";
    EXPECT_EQ(control.stats.connects.load(), 1u);
    // The newcomer is the engine now: its first message marks the link connected again.
    SonarMessagePtr keepAlive = makeMessage(KeepAliveMessage, 4, CommandReply);
    ASSERT_TRUE(waitUntil([&] { return newcomer.write(keepAlive->wireBytes().data(), 20, 1000) == 20; }));
    ASSERT_TRUE(advanceUntil(clock, [&] { return control.stats.connects.load() == 2; }, 100, 10'000));
    newcomer.close(true);
}

// The local engine is the only peer: then the ports listen on this computer alone; an engine
// elsewhere is served on the configured address.
TEST(BathyEngineLink, TheLocalEnginesPortsListenOnLoopbackOnly) {
    for (const char* local : {"1", "0"}) {
        SCOPED_TRACE(local);
        LinkRig rig(41, std::string("localProcessor=") + local + "\n");
        rig.launcher.running = true;
        NetworkSettings s = rig.network.getSettings();
        for (net::ConnectionSettings* c : {&s.bathyCommand, &s.bathyDataIn, &s.bathyDataOut}) c->hostName = "0.0.0.0";
        rig.network.setSettings(s);
        rig.link->createProcessor();
        ASSERT_TRUE(waitUntil([&] { return rig.link->interfaceState().port(BathyLink::DataOut) != 0; }));
        for (BathyLink l : {BathyLink::Control, BathyLink::DataIn, BathyLink::DataOut}) {
            ASSERT_TRUE(waitUntil([&] { return !rig.link->interfaceState().link(l).host().empty(); }));
            EXPECT_EQ(rig.link->interfaceState().link(l).host(), local[0] == '1' ? "127.0.0.1" : "0.0.0.0");
        }
        rig.link->deleteProcessor();
    }
}

TEST(BathyEngineLink, TheStopShutsTheLocalEngineDownJoinsEveryThreadAndLeavesNoMessage) {
    const int64_t live = liveMessageCount();
    {
        LinkRig rig(41, "localProcessor=1\n");
        rig.launcher.running = true;  // an engine is open: nothing to launch
        rig.startWithEngine();
        for (uint8_t side : {0, 1}) rig.engine->send(EngineSide::Results, *bathymetryResult(3, side));  // waits
        ASSERT_TRUE(waitUntil([&] { return rig.engine->receivedCount(EngineSide::Control, BathyOptionsMessage) > 0; }));
        rig.state.stop();  // the subsystem stop: deleteProcessor
        EXPECT_FALSE(rig.link->threadsRunning());
        EXPECT_EQ(rig.link->processor(), nullptr);
        EXPECT_EQ(rig.link->outputQueue(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return rig.engine->receivedCount(EngineSide::Control, ShutdownMessage) == 1; }));
        EXPECT_EQ(rig.launcher.launches.load(), 0);
    }
    EXPECT_EQ(liveMessageCount(), live);
}

}  // namespace
}  // namespace qv::test
