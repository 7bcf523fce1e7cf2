// The facade against the sonar stand-in over real links: the connect sequence, a range
// change, a ping-rate change, a dropped link and a reconnect request, as the sonar sees them.
// Ticks are heartbeat() passes; time is the fake clock.

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/MessageProcessor.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/NetworkIO.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SonarLinkTime.h"
#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "core/sonarif/SonarIF.h"
#include "core/settings/GeneralSettings.h"
#include "platform/Clock.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::SonarFault;
using standin::SonarPort;
using standin::SonarStandin;
using test::waitUntil;

class FixedLinkTime : public net::SonarLinkTime {
public:
    std::int64_t tickMs() override { return platform::clock().monotonicMs(); }
    TimeStamp programTime() override { return TimeStamp::fromUnixMs(platform::clock().wallUnixMs()); }
    void setTime(const TimeStamp&) override {}
    void slew(std::int32_t) override {}
    std::int32_t sonarSample(std::int32_t, const TimeStamp&, const TimeStamp&) override { return 0; }
};

// The network manager's part: wraps each command into a message and posts it on the
// commandBus, counting what it was given.
class BusSink : public SonarCommandSink {
public:
    explicit BusSink(MessageProcessor& bus) : bus_(bus) {}
    int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override {
        SonarMessageHeader h;
        initMessageHeader(&h);
        h.session = SessionSonarCommand;
        h.type = type;
        h.commandType = commandType;
        h.subsystem = subsystem;
        h.channel = channel;
        auto m = makeMessage(h, body);
        if (std::this_thread::get_id() == tickThread) posted.fetch_add(1);
        return bus_.postMessage(std::move(m), MessageSourceLocal);
    }
    int forwardSonarMessage(const SonarMessage& message) override {
        return bus_.postMessage(copyMessage(message), MessageSourceLocal);
    }
    // Commands posted from the thread that runs the ticks (the bus worker's follow-ups to
    // replies are not counted).
    std::atomic<int> posted{0};
    const std::thread::id tickThread = std::this_thread::get_id();

private:
    MessageProcessor& bus_;
};

// Counts the sonar data traces per subsystem that reach the sonarInputBus.
class TraceCounter : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m) return;
        if (m->header.type == SonarDataMessage) traces[m->header.subsystem % 32].fetch_add(1);
        if (m->header.type == SystemInfoMessage) systemInfos.fetch_add(1);
    }
    std::array<std::atomic<int>, 32> traces{};
    std::atomic<int> systemInfos{0};
};

// Commands of the type (and subsystem, when not negative) the sonar received.
size_t receivedBy(const SonarStandin& sonar, uint16_t type, int subsystem = -1) {
    size_t n = 0;
    for (const auto& m : sonar.received(SonarPort::Command)) {
        SonarMessageHeader h;
        std::memcpy(&h, m.bytes.data(), sizeof h);
        n += h.type == type && (subsystem < 0 || h.subsystem == subsystem);
    }
    return n;
}

class SonarIFStandinTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.setProfileName(tmp.file("Profile.ini"));
        app.systemType = SystemType{20};
        app.applySystemTypeRow(systemTypeRow(SystemType{20}), "");
        general.changeCount = 1;
        general.WaterSoundSpeed = 1500.0f;
        ASSERT_TRUE(sonar.start());
        sonarInputBus.addObserver(&traces);
        ASSERT_TRUE(commandBus.start());
        ASSERT_TRUE(sonarInputBus.start());
        ASSERT_TRUE(manager.start());

        SonarIFDeps deps{sink, app, general, [this] { return states[0].transitions.load(); }};
        deps.sonarInputBus = &sonarInputBus;
        deps.pause = {};
        facade = std::make_unique<SonarIF>(deps);
        facade->start();
        facade->attach(commandBus);
    }
    void TearDown() override {
        command.reset();
        data.reset();
        commandBus.stop();
        sonarInputBus.stop();
    }

    void openLinks() {
        command = std::make_unique<net::NetworkIO>(manager, time, states[0]);
        net::ConnectionSettings c;
        c.port = sonar.commandPort();
        c.noDelay = true;
        command->configure(&commandBus, MessageSourceSonarCommand, c);
        ASSERT_TRUE(command->open(&commandBus));
        data = std::make_unique<net::NetworkIO>(manager, time, states[1]);
        net::ConnectionSettings d;
        d.port = sonar.dataPort();
        data->configure(&sonarInputBus, MessageSourceSonarData, d);
        ASSERT_TRUE(data->open(nullptr));
        ASSERT_TRUE(waitUntil([&] {
            return command->linkState() == net::NetworkIO::Up && data->linkState() == net::NetworkIO::Up;
        }));
    }

    size_t received(uint16_t type, int subsystem = -1) { return receivedBy(sonar, type, subsystem); }
    int32_t lastWord(uint16_t type, int subsystem) {
        int32_t v = 0;
        for (const auto& m : sonar.received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            if (h.type == type && h.subsystem == subsystem && m.body().size() >= 4)
                std::memcpy(&v, m.body().data(), 4);
        }
        return v;
    }
    // Everything posted so far has reached the sonar: a marker query sent last has arrived.
    void drain() {
        const size_t before = received(ExtendedStatusMessage, 99);
        sink.postSonarCommand(ExtendedStatusMessage, CommandGet, 99, 0, {});
        ASSERT_TRUE(waitUntil([&] { return received(ExtendedStatusMessage, 99) == before + 1; }));
    }
    // One display tick, then wait for what it sent.
    void tick() {
        facade->heartbeat();
        drain();
    }
    // Moves the fake clock a second at a time, each step seen by the socket manager.
    bool advanceUntil(const std::function<bool()>& cond, int64_t limitMs) {
        for (int64_t t = 0; t <= limitMs; t += net::SocketManager::kHousekeepingMs) {
            if (cond()) return true;
            uint64_t passes = manager.housekeepingPasses();
            fake.advance(net::SocketManager::kHousekeepingMs);
            manager.wake();
            if (!waitUntil([&] { return manager.housekeepingPasses() > passes; })) return false;
        }
        return cond();
    }

    platform::FakeClock fake;
    platform::ScopedClock scoped{fake};
    SonarStandin sonar{{.model = {.sonarType = 19}}};
    TraceCounter traces;
    MessageProcessor commandBus{"commandBus"};
    MessageProcessor sonarInputBus{"sonarInputBus"};
    BusSink sink{commandBus};
    COkarn2App app;
    GeneralSettings general{app};
    std::unique_ptr<SonarIF> facade;
    FixedLinkTime time;
    std::array<net::LinkStateBlock, 2> states{};
    net::SocketManager manager;
    std::unique_ptr<net::NetworkIO> command, data;
};

TEST_F(SonarIFStandinTest, ConnectRangeAndPingRateAsTheSonarSeesThem) {
    facade->heartbeat();  // no link yet: nothing
    EXPECT_EQ(sink.posted.load(), 0);
    openLinks();
    ASSERT_TRUE(waitUntil([&] { return traces.systemInfos.load() == 1; }));  // the sonar introduced itself

    // Tick 1: the connect queries, answered from the sonar's state.
    tick();
    for (uint16_t type : {SystemTableMessage, SystemInfoMessage, ArrayChoicesMessage, SonarIdentityMessage,
                          HeaveInversionMessage, OnePpsEdgeMessage})
        EXPECT_EQ(received(type), 1u) << type;
    EXPECT_EQ(received(ConfigurationStartMessage), 0u);
    ASSERT_TRUE(waitUntil([&] { return facade->getArrayChoiceCount() == 2 && facade->getOnePpsEdge() == 1; }));
    EXPECT_EQ(facade->getSystemTable()[0], 19);

    // Tick 2: the whole configuration of every slot in use, once.
    tick();
    for (int sub : {20, 21, 22}) {
        EXPECT_EQ(received(ConfigurationStartMessage, sub), 1u) << sub;
        EXPECT_EQ(received(RangeMessage, sub), 1u) << sub;
        EXPECT_EQ(received(PulseListMessage, sub), 1u) << sub;
    }
    EXPECT_EQ(received(ResponderConfigMessage), 1u);
    // The pulse lists arrive with the sonar's session.
    ASSERT_TRUE(waitUntil([&] { return facade->getPulseList(1) && facade->getPulseList(1)->size() == 2; }));

    for (int i = 0; i < 3; ++i) tick();
    for (int sub : {20, 21, 22}) {
        EXPECT_EQ(received(ConfigurationStartMessage, sub), 1u) << sub;
        EXPECT_EQ(received(RangeMessage, sub), 1u) << sub;
    }

    // A range change: one RangeMessage within one tick.
    facade->changeSlot(1, [](SubsystemConfig& c) {
        c.PingRate = 75.0f;
        c.SonarOn = 1;
    });
    tick();
    EXPECT_EQ(received(RangeMessage, 20), 2u);
    EXPECT_EQ(lastWord(RangeMessage, 20), 75'000);
    EXPECT_EQ(received(RangeMessage, 21), 1u);
    EXPECT_EQ(lastWord(PingEnableMessage, 20), 1);

    // Pings of subsystem 20 only, every 100 ms (75 m), then every 200 ms (150 m).
    ASSERT_TRUE(waitUntil([&] { return sonar.pingsSent(20) == 2; }));  // the first ping, both sides
    fake.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return sonar.pingsSent(20) == 22; })) << sonar.pingsSent(20);
    facade->changeSlot(1, [](SubsystemConfig& c) { c.PingRate = 150.0f; });
    tick();
    ASSERT_TRUE(waitUntil([&] { return sonar.model().intervalMs(20) == 200; }));
    fake.advance(1000);
    // The ping due at +100 ms under the old rate, then one every 200 ms.
    ASSERT_TRUE(waitUntil([&] { return sonar.pingsSent(20) == 22 + 2 * 5; })) << sonar.pingsSent(20);
    ASSERT_TRUE(waitUntil([&] { return traces.traces[20].load() == 32; }));
    EXPECT_EQ(sonar.pingsSent(21), 0u);
    EXPECT_EQ(traces.traces[21].load(), 0);
}

TEST_F(SonarIFStandinTest, ADroppedLinkStopsAllSendingAndAReconnectRequestResendsEverything) {
    openLinks();
    tick();
    tick();
    ASSERT_EQ(received(ConfigurationStartMessage), 3u);

    // The sonar asks for everything again.
    sonar.send(SonarPort::Command, standin::wireMessage(ReconnectRequestMessage, CommandReply));
    ASSERT_TRUE(waitUntil([&] { return facade->controller().lastSeenTransitions() != states[0].transitions.load(); }));
    tick();
    EXPECT_EQ(received(SystemTableMessage), 2u);
    EXPECT_EQ(received(ConfigurationStartMessage), 3u);
    tick();
    EXPECT_EQ(received(ConfigurationStartMessage), 6u);
    EXPECT_EQ(received(RangeMessage), 6u);

    // The link drops: ticks and changes send nothing.
    sonar.setFault(SonarPort::Command, SonarFault::Close);
    ASSERT_TRUE(waitUntil([&] { return command->linkState() == net::NetworkIO::Down; }));
    const int posted = sink.posted.load();
    facade->changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 60.0f;
    });
    for (int i = 0; i < 3; ++i) facade->heartbeat();
    EXPECT_EQ(sink.posted.load(), posted);
    EXPECT_EQ(facade->connection(), SonarConnection::Down);

    // Up again: queries, then the whole configuration with the change.
    ASSERT_TRUE(advanceUntil([&] { return command->linkState() == net::NetworkIO::Up; }, 30'000));
    tick();
    EXPECT_EQ(received(SystemTableMessage), 3u);
    tick();
    EXPECT_EQ(received(ConfigurationStartMessage), 9u);
    EXPECT_EQ(lastWord(RangeMessage, 21), 60'000);
}


// The program's own wiring: the network manager's buses, links and command posting.
TEST(SonarIFNetworkManagerTest, TheConnectSequenceAndARangeChangeThroughTheNetworkManager) {
    test::TempDir tmp;
    test::ProgramBasics basics(tmp.file("Profile.ini"), 20);
    COkarn2App& app = basics.app;
    app.applySystemTypeRow(systemTypeRow(SystemType{20}), "");
    GeneralSettings general{app};
    general.changeCount = 1;
    general.WaterSoundSpeed = 1500.0f;
    SonarStandin sonar{{.model = {.sonarType = 19}}};
    ASSERT_TRUE(sonar.start());
    {
        NetworkManager network(app, basics.clock, basics.timeSync);
        NetworkSonarCommands sink(network);
        SonarIFDeps deps{sink, app, general, [&] { return commandLinkTransitions(network); }};
        deps.sonarInputBus = &network.sonarInputBus();
        deps.pause = {};
        SonarIF facade(deps);
        facade.start();
        facade.attach(network.commandBus());

        network.setSettings(test::standinLinkSettings(app.profile(), 20, sonar));
        ASSERT_TRUE(waitUntil([&] { return network.getLinkStatus().links[0].up(); }));

        auto count = [&](uint16_t type, int subsystem) { return receivedBy(sonar, type, subsystem); };
        facade.heartbeat();
        ASSERT_TRUE(waitUntil([&] { return count(OnePpsEdgeMessage, 0) == 1; }));
        EXPECT_EQ(count(SystemTableMessage, 102), 1u);
        facade.heartbeat();
        ASSERT_TRUE(waitUntil([&] { return count(ResponderConfigMessage, -1) == 1; }));
        for (int sub : {20, 21, 22}) EXPECT_EQ(count(RangeMessage, sub), 1u) << sub;
        ASSERT_TRUE(waitUntil([&] { return facade.getArrayChoiceCount() == 2; }));

        facade.changeSlot(3, [&](SubsystemConfig& c) {
            c.PingRate = 25.0f;
        });
        facade.heartbeat();
        ASSERT_TRUE(waitUntil([&] { return count(RangeMessage, 22) == 2; }));
        EXPECT_EQ(count(RangeMessage, 20), 1u);
        network.commandBus().stop();  // before the facade's controller goes
    }
}

}  // namespace
}  // namespace qv
