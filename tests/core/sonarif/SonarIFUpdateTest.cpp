// The facade's periodic update: the connect sequence, changes, link drops and reconnect
// requests, the trigger coupling master, and the facade used from several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonarif/SonarIF.h"
#include "core/settings/GeneralSettings.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using test::RecordedCommand;
using test::RecordingSink;

size_t countOf(const std::vector<RecordedCommand>& commands, uint16_t type, int subsystem = -1) {
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [&](const RecordedCommand& c) {
        return c.type == type && (subsystem < 0 || c.subsystem == subsystem);
    }));
}

class SonarIFUpdateTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.setProfileName(tmp.file("Profile.ini"));
        general.changeCount = 1;
        general.WaterSoundSpeed = 1500.0f;
        setType(20);  // slots 1..3 side-scan under control, slot 0 off
    }

    void setType(int type) {
        app.systemType = type;
        app.applySystemTypeRow(systemTypeRow(type), "");
        SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
    }

    std::vector<RecordedCommand> tick() {
        sonar->update();
        return sink.take();
    }
    // Link up, the queries tick and the full configuration tick.
    std::vector<RecordedCommand> connect() {
        transitions.store(transitions.load() | 1);
        tick();
        return tick();
    }

    RecordingSink sink;
    COkarn2App app;
    GeneralSettings general{app};
    std::atomic<int32_t> transitions{0};
    std::unique_ptr<SonarIF> sonar;
};

TEST_F(SonarIFUpdateTest, ConnectPostsTheQueriesThenTheWholeConfigurationOnceOnTheNextTick) {
    // No sonar: nothing goes out.
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(app.sonarIdentityState.load(), 0);

    transitions.store(1);
    app.dataArrived.store(1);
    auto queries = tick();
    std::vector<std::pair<uint16_t, uint8_t>> kinds;
    for (const auto& c : queries) kinds.emplace_back(c.type, c.subsystem);
    EXPECT_EQ(kinds, (std::vector<std::pair<uint16_t, uint8_t>>{
                         {SystemTableMessage, 102}, {SystemInfoMessage, 0}, {ArrayChoicesMessage, 0},
                         {SonarIdentityMessage, 0}, {HeaveInversionMessage, 0}, {OnePpsEdgeMessage, 0}}));
    for (const auto& c : queries) EXPECT_EQ(c.commandType, CommandGet);
    EXPECT_EQ(app.sonarIdentityState.load(), 2);
    EXPECT_EQ(app.dataArrived.load(), 0);

    // A change written between the ticks goes out with the forced pass.
    SubsystemConfig c = sonar->getSubsystemConfig(2);
    c.PingRate = 40.0f;
    sonar->setSubsystemConfig(c, 2);

    auto full = tick();
    EXPECT_EQ(app.sonarIdentityState.load(), 3);
    for (int sub : {20, 21, 22}) {
        EXPECT_EQ(countOf(full, ConfigurationStartMessage, sub), 1u) << sub;
        EXPECT_EQ(countOf(full, RangeMessage, sub), 1u) << sub;
        EXPECT_EQ(countOf(full, PingEnableMessage, sub), 1u) << sub;
    }
    EXPECT_EQ(countOf(full, ConfigurationStartMessage, 0), 0u);  // slot 0 is not controlled
    EXPECT_EQ(countOf(full, ResponderConfigMessage), 1u);
    for (const auto& cmd : full)
        if (cmd.type == RangeMessage && cmd.subsystem == 21) EXPECT_EQ(cmd.word(), 40'000);

    // Later ticks send no configuration again.
    for (int i = 0; i < 3; ++i) {
        auto later = tick();
        EXPECT_EQ(countOf(later, ConfigurationStartMessage), 0u);
        EXPECT_EQ(countOf(later, RangeMessage), 0u);
        EXPECT_EQ(countOf(later, ResponderConfigMessage), 0u);
    }
}

TEST_F(SonarIFUpdateTest, AChangeGoesOutAsOneCommandOnTheNextTick) {
    connect();
    tick();
    SubsystemConfig c = sonar->getSubsystemConfig(1);
    c.PingRate = 150.0f;
    sonar->setSubsystemConfig(c, 1);
    auto sent = tick();
    ASSERT_EQ(countOf(sent, RangeMessage), 1u);
    auto range = std::find_if(sent.begin(), sent.end(), [](auto& x) { return x.type == RangeMessage; });
    EXPECT_EQ(range->subsystem, 20);
    EXPECT_EQ(range->word(), 150'000);
    EXPECT_EQ(countOf(sent, ConfigurationStartMessage), 0u);
}

TEST_F(SonarIFUpdateTest, ADroppedLinkSendsNothingUntilItIsUpAgain) {
    connect();
    transitions.store(2);
    EXPECT_TRUE(tick().empty());
    SubsystemConfig c = sonar->getSubsystemConfig(1);
    c.PingRate = 33.0f;
    sonar->setSubsystemConfig(c, 1);
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(app.sonarIdentityState.load(), 0);

    auto full = connect();
    EXPECT_EQ(countOf(full, ConfigurationStartMessage), 3u);
    EXPECT_EQ(countOf(full, RangeMessage, 20), 1u);
}

TEST_F(SonarIFUpdateTest, AReconnectRequestResendsEverything) {
    connect();
    tick();
    auto request = test::makeReply(ReconnectRequestMessage, 0, 0, {});
    sonar->controller().process(request.get(), MessageSourceSonarCommand, 0);
    auto queries = tick();
    EXPECT_EQ(countOf(queries, SystemTableMessage), 1u);
    EXPECT_EQ(countOf(queries, RangeMessage), 0u);
    auto full = tick();
    EXPECT_EQ(countOf(full, ConfigurationStartMessage), 3u);
    EXPECT_EQ(countOf(full, RangeMessage), 3u);
}

TEST_F(SonarIFUpdateTest, AutomaticTriggeringCouplesTheOtherSlotsToTheTransmittingMaster) {
    struct Case {
        int32_t master;
        std::vector<int> on;  // slots transmitting
        int expectedMaster;   // subsystem of the uncoupled slot; -1: no coupling at all
    };
    const Case cases[] = {
        {21, {1}, 20},     // the chosen master is silent: the first transmitting slot leads
        {22, {1, 3}, 22},  // the chosen master transmits
        {20, {}, -1},      // nobody transmits
    };
    for (const Case& k : cases) {
        setType(20);
        TriggerSelection t = sonar->getSelectedSubsystem();
        t.TriggerMaster = k.master;
        t.AutoTriggering = 1;
        sonar->setSelectedSubsystem(t);
        for (int s : k.on) {
            SubsystemConfig c = sonar->getSubsystemConfig(s);
            c.SonarOn = 1;
            sonar->setSubsystemConfig(c, s);
        }
        transitions.store(transitions.load() + 2);
        auto full = connect();
        std::vector<RecordedCommand> couplings;
        for (auto& c : full)
            if (c.type == CouplingMessage) couplings.push_back(c);
        if (k.expectedMaster < 0) {
            EXPECT_TRUE(couplings.empty()) << k.master;
            continue;
        }
        ASSERT_EQ(couplings.size(), 4u) << k.master;
        EXPECT_EQ(couplings[0].subsystem, k.expectedMaster);  // uncoupled: itself, ratio 1
        EXPECT_EQ(couplings[0].word(0), k.expectedMaster);
        EXPECT_EQ(couplings[0].word(4), 1);
        for (size_t i = 1; i < couplings.size(); ++i) {
            EXPECT_NE(couplings[i].subsystem, k.expectedMaster);
            EXPECT_EQ(couplings[i].word(0), k.expectedMaster);
        }
    }
}

TEST_F(SonarIFUpdateTest, TicksAndWritersOnOtherThreadsDoNotInterfere) {
    connect();
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop.load()) {
            sonar->update();
            (void)sonar->getPulseList(1);
            (void)sonar->getSubsystemCount();
        }
    });
    for (int i = 0; i < 300; ++i) {
        SubsystemConfig c = sonar->getSubsystemConfig(1 + i % 3);
        c.PingRate = 50.0f + static_cast<float>(i);
        sonar->setSubsystemConfig(c, 1 + i % 3);
        (void)sonar->getSystemTable();
        (void)sink.take();
    }
    stop.store(true);
    ticker.join();
    sonar->update();
    (void)sink.take();
    // The last values written are the ones the sonar was last sent.
    SubsystemConfig c = sonar->getSubsystemConfig(1);
    c.PingRate = 77.0f;
    sonar->setSubsystemConfig(c, 1);
    auto sent = tick();
    ASSERT_EQ(countOf(sent, RangeMessage), 1u);
    EXPECT_EQ(sonar->controller().getLastSentConfig(1).PingRate, 77.0f);
}


class FakeVehicle : public VehicleStateSource {
public:
    std::array<float, 2> trackState() const override { return track; }
    std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override { return {}; }
    std::array<float, 2> track{0.5f, 2.0f};
};

TEST_F(SonarIFUpdateTest, VehicleTypesSendSummariesAndOnlyWhatChanged) {
    FakeVehicle vehicle;
    app.systemType = 72;
    app.applySystemTypeRow(systemTypeRow(72), "");
    SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
    deps.vehicle = &vehicle;
    deps.pause = {};
    sonar = std::make_unique<SonarIF>(deps);
    sonar->loadSettings();
    ASSERT_EQ(sonar->updateMode(), SonarIF::kModeVehicle);

    transitions.store(1);
    auto connectTick = tick();
    EXPECT_EQ(countOf(connectTick, VehicleConnectMessage), 1u);
    EXPECT_EQ(countOf(connectTick, BathyProcessingStateMessage), 1u);
    EXPECT_EQ(countOf(connectTick, PulseTableMessage), 4u);
    EXPECT_EQ(countOf(connectTick, DisplayTrackStateMessage), 1u);
    EXPECT_EQ(countOf(connectTick, NavigationOverrideMessage), 1u);
    EXPECT_EQ(countOf(connectTick, SubsystemSummaryMessage), 4u);
    EXPECT_EQ(countOf(connectTick, PulsePowerMessage), 1u + 3u * 2u);  // slot 0 has one transducer
    EXPECT_EQ(countOf(connectTick, RangeMessage), 0u);  // the vehicle keeps its own configuration

    EXPECT_TRUE(tick().empty());  // nothing changed

    vehicle.track[0] = 0.7f;
    SubsystemConfig c = sonar->getSubsystemConfig(2);
    c.PulsePower[1] = 50.0f;
    sonar->setSubsystemConfig(c, 2);
    auto changed = tick();
    EXPECT_EQ(countOf(changed, DisplayTrackStateMessage), 1u);
    EXPECT_EQ(countOf(changed, NavigationOverrideMessage), 0u);
    EXPECT_EQ(countOf(changed, SubsystemSummaryMessage), 4u);
    ASSERT_EQ(countOf(changed, PulsePowerMessage), 1u);
    auto power = std::find_if(changed.begin(), changed.end(), [](auto& x) { return x.type == PulsePowerMessage; });
    EXPECT_EQ(power->subsystem, 21);
    EXPECT_EQ(power->channel, 1);
    EXPECT_EQ(power->word(), 500);
}

}  // namespace
}  // namespace qv
