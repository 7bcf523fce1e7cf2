// The facade's heartbeat: the connect sequence, changes, link drops and reconnect requests, the
// trigger coupling master, the sends the changes ask for, and the facade used from several
// threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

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
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
        deps.pause = {};
        deps.wakeSend = [this] { wakes.fetch_add(1); };
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
    }

    std::vector<RecordedCommand> tick() {
        sonar->heartbeat();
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
    std::atomic<int> wakes{0};  // the facade's wakes of its sender
    std::unique_ptr<SonarIF> sonar;
};

TEST_F(SonarIFUpdateTest, ConnectPostsTheQueriesThenTheWholeConfigurationOnceOnTheNextTick) {
    // No sonar: nothing goes out.
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(sonar->connection(), SonarConnection::Down);

    transitions.store(1);
    app.dataArrived.store(1);
    auto queries = tick();
    std::vector<std::pair<uint16_t, uint8_t>> kinds;
    for (const auto& c : queries) kinds.emplace_back(c.type, c.subsystem);
    EXPECT_EQ(kinds, (std::vector<std::pair<uint16_t, uint8_t>>{
                         {SystemTableMessage, 102}, {SystemInfoMessage, 0}, {ArrayChoicesMessage, 0},
                         {SonarIdentityMessage, 0}, {HeaveInversionMessage, 0}, {OnePpsEdgeMessage, 0}}));
    for (const auto& c : queries) EXPECT_EQ(c.commandType, CommandGet);
    EXPECT_EQ(sonar->connection(), SonarConnection::Waited);
    EXPECT_EQ(app.dataArrived.load(), 0);

    // A change written between the ticks goes out with the forced pass.
    sonar->changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 40.0f;
    });

    auto full = tick();
    EXPECT_EQ(sonar->connection(), SonarConnection::Configured);
    for (int sub : {20, 21, 22}) {
        EXPECT_EQ(countOf(full, ConfigurationStartMessage, sub), 1u) << sub;
        EXPECT_EQ(countOf(full, RangeMessage, sub), 1u) << sub;
        EXPECT_EQ(countOf(full, PingEnableMessage, sub), 1u) << sub;
    }
    EXPECT_EQ(countOf(full, ConfigurationStartMessage, 0), 0u);  // slot 0 is not controlled
    EXPECT_EQ(countOf(full, ResponderConfigMessage), 1u);
    for (const auto& cmd : full)
        if (cmd.type == RangeMessage && cmd.subsystem == 21) { EXPECT_EQ(cmd.word(), 40'000); }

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
    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PingRate = 150.0f;
    });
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
    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PingRate = 33.0f;
    });
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(sonar->connection(), SonarConnection::Down);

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
        {21, {}, 21},      // nobody transmits (as after every settings load): the chosen master leads
        {5, {}, -1},       // a chosen master that is no slot's subsystem: no coupling
    };
    for (const Case& k : cases) {
        setType(20);
        TriggerSelection t = sonar->getSelectedSubsystem();
        t.TriggerMaster = k.master;
        t.AutoTriggering = 1;
        sonar->setSelectedSubsystem(t);
        for (int s : k.on) sonar->changeSlot(s, [](SubsystemConfig& c) { c.SonarOn = 1; });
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
        // Each coupling is followed by its trigger mode (0 for the master, 2 for the coupled),
        // and all of them go before the slots' own configuration.
        const auto start = std::find_if(full.begin(), full.end(),
                                        [](const RecordedCommand& c) { return c.type == ConfigurationStartMessage; });
        std::vector<std::pair<uint16_t, int32_t>> trigger;
        for (auto it = full.begin(); it != start; ++it)
            if (it->type == CouplingMessage || it->type == TriggerModeMessage)
                trigger.emplace_back(it->type, it->type == TriggerModeMessage ? it->word() : it->subsystem);
        ASSERT_EQ(trigger.size(), 8u) << k.master;
        for (size_t i = 0; i < trigger.size(); i += 2) {
            EXPECT_EQ(trigger[i].first, CouplingMessage);
            EXPECT_EQ(trigger[i + 1], (std::pair<uint16_t, int32_t>{TriggerModeMessage, i == 0 ? 0 : 2}));
        }
    }
}

// The port correction the controller records on the commandBus worker is applied by the next
// update, on the thread that runs it (the user-interface tick), and only once.
// The main window's permission to switch the sub-bottom on: its withdrawal switches slot 0
// off at the next heartbeat, with no page involved; a sub-bottom switched on again while it
// stays withdrawn (the toolbar greys its button) is left to the operator.
TEST_F(SonarIFUpdateTest, AWithdrawnSubBottomPermissionSwitchesSlotZeroOff) {
    std::atomic<bool> allowed{true};
    sonar->setSubBottomTransmitPermission([&] { return allowed.load(); });
    sonar->changeSlot(0, [](SubsystemConfig& c) { c.SonarOn = 1; });
    tick();
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 1);
    allowed.store(false);
    tick();
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 0);
    sonar->changeSlot(0, [](SubsystemConfig& c) { c.SonarOn = 1; });
    tick();
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 1);
    // Given back and withdrawn again: off again.
    allowed.store(true);
    tick();
    allowed.store(false);
    tick();
    EXPECT_EQ(sonar->getSubsystemConfig(0).SonarOn, 0);
}

// The dual-frequency sonar keeps both frequencies in the survey mode of its mode slot: a mode
// the other slot got elsewhere is brought back at the next heartbeat, with no page involved.
TEST_F(SonarIFUpdateTest, TheDualFrequencySonarKeepsBothSlotsInTheModeSlotsMode) {
    struct Row {
        int type;
        int32_t modeSlotReselect;
        bool restored;
    };
    for (const Row& r : {Row{22, 0, true}, Row{22, -1, false}, Row{20, 0, false}}) {
        setType(r.type);
        sonar->changeSlots([&](SonarAccess::SlotRecords& slots) {
            slots[2].AutoPulseLimit = 3;
            slots[2].PulseMode = 1;
            slots[2].PulseReselect = r.modeSlotReselect;
            slots[1].AutoPulseLimit = 1;
            slots[1].PulseMode = 0;
            return 0b110u;
        });
        tick();
        const SubsystemConfig other = sonar->getSubsystemConfig(1);
        EXPECT_EQ(other.AutoPulseLimit, r.restored ? 3 : 1) << r.type << " " << r.modeSlotReselect;
        EXPECT_EQ(other.PulseMode, r.restored ? 1 : 0) << r.type << " " << r.modeSlotReselect;
        EXPECT_EQ(sonar->getSubsystemConfig(2).PulseMode, 1) << "the mode slot is left as it is";
    }
}

TEST_F(SonarIFUpdateTest, APortCorrectionGoesToTheNetworkSettingsOnTheNextUpdate) {
    std::vector<SonarPortCorrection> applied;
    SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
    deps.pause = {};
    deps.sonarCommandPort = [] { return 4001; };
    deps.applyPortCorrection = [&](const SonarPortCorrection& c) { applied.push_back(c); };
    sonar = std::make_unique<SonarIF>(deps);
    sonar->loadSettings();

    auto ping = test::makeReply(SonarDataMessage, 20, 0, std::vector<uint8_t>(240));
    sonar->controller().process(ping.get(), MessageSourceSonarCommand, 0);
    EXPECT_TRUE(applied.empty()) << "not from the bus worker";
    tick();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].commandPort, 4000);
    EXPECT_EQ(applied[0].dataPort, 4001);
    tick();
    EXPECT_EQ(applied.size(), 1u);
}

// Marking the pulse re-selection is part of the pass that sends the change: it costs no second
// pass with the rate queries again.
TEST_F(SonarIFUpdateTest, AfterAPassTheNextTickSendsNothing) {
    app.sonarFamily = 6;  // a rate change re-selects the pulses of slots 1..3
    auto full = connect();
    EXPECT_EQ(countOf(full, PingRateMessage), 3u) << "the rate queries of the three side-scan slots";
    EXPECT_TRUE(tick().empty());

    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PingRate = 150.0f;
    });
    auto sent = tick();
    EXPECT_EQ(countOf(sent, RangeMessage), 1u);
    EXPECT_EQ(sonar->getSubsystemConfig(2).PulseReselect, 2) << "marked for the next selection";
    EXPECT_TRUE(tick().empty());
}

// What refreshes the local system information; the test lets a reconnect request arrive while
// a pass is under way, between its reading and its hand-over of the link state.
class RequestDuringPass : public LocalSystemInfoRefresh {
public:
    void refreshFromSettings() override {
        if (!controller || !armed) return;
        armed = false;
        auto request = test::makeReply(ReconnectRequestMessage, 0, 0, {});
        controller->process(request.get(), MessageSourceSonarCommand, 0);
    }
    SonarController* controller = nullptr;
    bool armed = false;
};

TEST_F(SonarIFUpdateTest, AReconnectRequestArrivingDuringAPassIsNotLost) {
    RequestDuringPass refresh;
    SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
    deps.pause = {};
    deps.systemInfo = &refresh;
    sonar = std::make_unique<SonarIF>(deps);
    sonar->loadSettings();
    refresh.controller = &sonar->controller();
    connect();
    tick();

    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PingRate = 120.0f;
    });
    refresh.armed = true;
    auto sent = tick();
    EXPECT_FALSE(refresh.armed);
    EXPECT_EQ(countOf(sent, RangeMessage), 1u);
    auto queries = tick();
    EXPECT_EQ(countOf(queries, SystemTableMessage), 1u) << "the request starts the connect sequence";
    auto again = tick();
    EXPECT_EQ(countOf(again, ConfigurationStartMessage), 3u);
}

TEST_F(SonarIFUpdateTest, TicksAndWritersOnOtherThreadsDoNotInterfere) {
    connect();
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop.load()) {
            sonar->heartbeat();
            (void)sonar->getPulseList(1);
            (void)sonar->getSubsystemCount();
        }
    });
    for (int i = 0; i < 300; ++i) {
        sonar->changeSlot(1 + i % 3, [i](SubsystemConfig& c) { c.PingRate = 50.0f + static_cast<float>(i); });
        (void)sonar->getSystemTable();
        (void)sink.take();
    }
    stop.store(true);
    ticker.join();
    sonar->heartbeat();
    (void)sink.take();
    // The last values written are the ones the sonar was last sent.
    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PingRate = 77.0f;
    });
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

// A vehicle bathymetric type (72) whose vehicle state the test gives.
class SonarIFVehicleTest : public SonarIFUpdateTest {
protected:
    void makeVehicle(const FakeVehicle& vehicle) {
        app.systemType = SystemType{72};
        app.applySystemTypeRow(systemTypeRow(SystemType{72}), "");
        SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
        deps.vehicle = &vehicle;
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
    }
};

TEST_F(SonarIFVehicleTest, VehicleTypesSendSummariesAndOnlyWhatChanged) {
    FakeVehicle vehicle;
    makeVehicle(vehicle);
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
    sonar->changeSlot(2, [&](SubsystemConfig& c) {
        c.PulsePower[1] = 50.0f;
    });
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

// A transmit level from the settings file beyond what the message holds saturates, and a slot
// whose subsystem number is no sonar subsystem sends nothing (not to subsystem 255).
TEST_F(SonarIFVehicleTest, VehicleTransmitLevelsSaturateAndInvalidSubsystemsSendNothing) {
    FakeVehicle vehicle;
    makeVehicle(vehicle);
    sonar->changeSlot(1, [&](SubsystemConfig& c) {
        c.PulsePower[0] = 3.0e38f;
        c.OverallPulsePower = 100.0f;
    });
    sonar->changeSlot(3, [&](SubsystemConfig& off) {
        off.SubSystem = -1;
    });

    transitions.store(1);
    auto sent = tick();
    std::vector<RecordedCommand> powers;
    for (auto& x : sent)
        if (x.type == PulsePowerMessage) powers.push_back(x);
    ASSERT_EQ(powers.size(), 1u + 2u * 2u) << "slots 0, 1 and 2; none for slot 3";
    for (const auto& p : powers) EXPECT_NE(p.subsystem, 255);
    auto huge = std::find_if(powers.begin(), powers.end(),
                             [](const RecordedCommand& p) { return p.subsystem == 20 && p.channel == 0; });
    ASSERT_NE(huge, powers.end());
    EXPECT_EQ(huge->word(), std::numeric_limits<int32_t>::max());
}

// Writers on several threads change slots at once: the first ask wakes the sender once, every
// later ask rides on that wake, and the one send carries each slot's last values, once.
TEST_F(SonarIFUpdateTest, AsksFromManyThreadsWakeTheSenderOnceAndOneSendCarriesThemAll) {
    connect();
    tick();
    wakes.store(0);
    constexpr int kWriters = 4;
    constexpr int kChanges = 200;
    std::atomic<int> ready{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            ready.fetch_add(1);
            while (ready.load() < kWriters) std::this_thread::yield();
            const int slot = 1 + w % 3;
            for (int i = 0; i < kChanges; ++i)
                sonar->changeSlot(slot, [&](SubsystemConfig& c) { c.PingRate = static_cast<float>(100 + w * 1000 + i); });
        });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(sonar->sendPending());
    EXPECT_TRUE(sink.take().empty()) << "an ask sends nothing by itself";

    EXPECT_TRUE(sonar->sendAsked());
    const auto sent = sink.take();
    EXPECT_EQ(countOf(sent, RangeMessage), 3u) << "one range per changed slot";
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(sonar->controller().getLastSentConfig(slot).PingRate, sonar->getSubsystemConfig(slot).PingRate);
    EXPECT_FALSE(sonar->sendPending());
    EXPECT_FALSE(sonar->sendAsked()) << "nothing asked since";
    EXPECT_TRUE(sink.take().empty());

    // The next change wakes the sender again; a heartbeat answers it as well.
    sonar->changeSlot(1, [](SubsystemConfig& c) { c.PingRate = 33.0f; });
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(countOf(tick(), RangeMessage), 1u);
    EXPECT_FALSE(sonar->sendAsked()) << "the heartbeat sent it";
}

// A send between heartbeats sends only over a configured link that did not move since the last
// heartbeat; otherwise the change waits for the heartbeat, which runs the connect sequence.
TEST_F(SonarIFUpdateTest, ASendLeavesTheConnectSequenceToTheHeartbeat) {
    struct Case {
        const char* name;
        std::function<void()> before;  // where the link stands when the change is made
        bool sends;
    };
    const Case cases[] = {
        {"no link", [] {}, false},
        {"queries posted", [&] { transitions.store(1); tick(); }, false},
        {"configured", [&] { connect(); tick(); }, true},
        {"configured, then the link came again", [&] { connect(); tick(); transitions.store(transitions.load() + 2); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transitions.store(0);
        setType(20);
        c.before();
        (void)sink.take();
        sonar->changeSlot(1, [](SubsystemConfig& r) { r.PingRate = 61.0f; });
        EXPECT_EQ(sonar->sendAsked(), c.sends);
        EXPECT_EQ(countOf(sink.take(), RangeMessage), c.sends ? 1u : 0u);
        EXPECT_FALSE(sonar->sendPending()) << "the ask is answered either way";
    }
}

}  // namespace
}  // namespace qv
