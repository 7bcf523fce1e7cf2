// The controller's commands through the real network manager, and a port correction taken
// from a reply and applied on this (the interface) thread.

#include "core/sonar/NetworkSonarCommands.h"

#include <gtest/gtest.h>

#include <mutex>

#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class WireRecorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || source != MessageSourceLocal) return;
        std::lock_guard lock(mutex);
        auto bytes = m->wireBytes();
        seen.emplace_back(bytes.begin(), bytes.end());
    }
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> seen;
};

class Host : public SonarControllerHost {
public:
    explicit Host(NetworkSonarCommands& commands) : commands_(commands) {}
    int subsystemCount() const override { return 4; }
    int sonarCommandPort() const override { return commands_.sonarCommandPort(); }
    bool onePpsRisingEdgeFix() const override { return false; }

private:
    NetworkSonarCommands& commands_;
};

class NetworkSonarCommandsTest : public test::TempDirTest {
protected:
    void SetUp() override { basics.app.setProfileName(tmp.file("net.ini")); }
    test::ProgramBasics basics;
};

TEST_F(NetworkSonarCommandsTest, CommandsReachTheCommandBusAndPortCorrectionsApplyOnTheTick) {
    NetworkManager network(basics.app, basics.clock, basics.timeSync);
    NetworkSettings s;
    s.enableNetworkIO = 0;  // buses without sonar links
    s.sonarCommand.port = 4001;
    s.sonarData.port = 4002;
    network.setSettings(s);

    NetworkSonarCommands commands(network);
    Host host(commands);
    COkarn2App app;
    app.systemType = SystemType{4};
    GeneralSettings general{app};
    general.changeCount = 1;
    general.WaterSoundSpeed = 1500.0f;
    SonarController controller(SonarControllerDeps{commands, app, general, host,
                                                   &network.sonarInputBus(), nullptr});
    WireRecorder wire;
    network.commandBus().addObserver(&controller);
    network.commandBus().addObserver(&wire);

    SubsystemConfig c;
    c.Present = 1;
    c.SubSystem = 20;
    controller.setSubsystemConfig(c, 1);
    controller.applySubsystemConfig(1, false);  // not controlled: the two rate queries only

    // A ping on the command link: the data port was given as the command port.
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = SonarDataMessage;
    h.commandType = CommandReply;
    h.subsystem = 20;
    const std::vector<uint8_t> samples(240, 0);
    ASSERT_EQ(network.commandBus().postMessage(makeMessage(h, samples), MessageSourceSonarCommand),
              kPostQueued);

    network.commandBus().stop();  // dispatches what is queued
    ASSERT_EQ(wire.seen.size(), 2u);
    const std::vector<uint8_t> rateQuery{0x01, 0x16, 0x10, 0xFA, 0x7C, 0x00, 0x01, 0x14,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(wire.seen[0], rateQuery);
    EXPECT_EQ(wire.seen[1][4], AdcRateMessage & 0xFF);
    EXPECT_EQ(controller.replyCount(), 1);  // its own commands are not replies

    // Nothing was changed inside the bus dispatch; the tick applies the correction.
    EXPECT_EQ(network.getSettings().sonarCommand.port, 4001);
    const auto correction = controller.takePendingPortCorrection();
    ASSERT_TRUE(correction);
    commands.applyPortCorrection(*correction);
    EXPECT_EQ(network.getSettings().sonarCommand.port, 4000);
    EXPECT_EQ(network.getSettings().sonarData.port, 4001);
}

}  // namespace
}  // namespace qv
