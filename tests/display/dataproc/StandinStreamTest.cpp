// End to end: the sonar stand-in streams side-scan pings of a dual-frequency side-scan type
// (subsystems 20 and 21) on its data port; the network manager puts them on the
// sonarInputBus, where the display data processor pairs them, queues two display records
// per ping and re-posts every side on the displayBus.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkManager.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

struct Seen {
    uint8_t subsystem, channel;
    uint32_t ping, bodySize;
};

// Collects the sonar data messages of the bus it observes. The mutex lets a test poll seen() while
// messages are still being delivered. Entries stay in the order of delivery, which the order
// checks rely on.
class SideRecorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        // The type is tested first because the sonar data header is read below; a null message or
        // another type leaves no entry.
        if (!m || m->header.type != SonarDataMessage) return;
        std::lock_guard lock(mutex_);
        seen_.push_back({m->header.subsystem, m->header.channel, sonarDataHeader(*m)->pingNumber, m->bodySize()});
    }
    // Returns a copy, so the caller can walk it without the lock while more entries arrive.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

class StandinStreamTest : public test::ProcessingFixture {};

TEST_F(StandinStreamTest, DualFrequencySideScanPingsReachTheDisplaysAndTheDisplayBus) {
    constexpr int kType = 4;
    constexpr uint32_t kPings = 5;
    test::mapDisplayChannels(store, systemTypeRow(SystemType{kType}).channelMap);

    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(app, basics.clock, basics.timeSync);
    SideRecorder sides;
    // Observing starts before the link settings are given, so the first ping cannot slip by.
    manager.displayBus().addObserver(&sides);

    BathyBinningSettings binning(app);
    const DataProcessorServices dp =
        test::busServices(services, manager.displayBus(), manager.sonarInputBus(), app, binning);
    // Made before the link comes up, so it is in place when the first ping arrives, and held by
    // pointer so the test can end it before the checks.
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(dp);

    manager.setSettings(test::standinLinkSettings(app.profile(), kType, sonar));
    ASSERT_TRUE(test::waitUntil([&] { return manager.getLinkStatus().links[1].up() && sonar.connected(standin::SonarPort::Data); }));

    standin::SceneSettings scene;
    scene.sideScanSamples = 1024;
    const standin::SeafloorScene seafloor(scene);
    // Each message is turned into its wire bytes and sent through the data port, so the manager
    // has to rebuild it from the stream.
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(20, true, 100);
    pinger.setPinging(21, true, 100);
    // The step advances by the same 100 given to setPinging(), so the times 0, 100, 200, 300 and
    // 400 yield one ping of each subsystem apiece.
    for (uint32_t n = 0; n < kPings; ++n) pinger.step(n * 100);

    std::vector<std::unique_ptr<DisplayMessage>> out;
    // The predicate gathers as it polls: out keeps the records of earlier rounds. Both counts must
    // reach 4 * 5 = 20, two subsystems with two sides over five pings. The comparison is >= so
    // that a surplus ends the wait and then fails the exact counts below.
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto& r : records()) out.push_back(std::move(r));
        return out.size() >= 4 * kPings && sides.seen().size() >= 4 * kPings;
    }));
    processor.reset();

    EXPECT_EQ(out.size(), 4 * kPings) << "two records per ping and frequency";
    int kinds[10] = {};
    for (const auto& r : out) {
        ASSERT_GE(r->displayKind, 2);
        ASSERT_LE(r->displayKind, 5);
        ++kinds[r->displayKind];
        EXPECT_EQ(r->sampleCount, 1024);
    }
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(kinds[k], static_cast<int>(kPings)) << "kind " << k;

    const std::vector<Seen> seen = sides.seen();
    ASSERT_EQ(seen.size(), 4 * kPings);
    // Order is checked within one subsystem at a time, so how the two interleave does not matter.
    // Entry 3, for instance, must be ping 3 / 2 = 1, channel 3 % 2 = 1.
    for (uint8_t subsystem : {uint8_t{20}, uint8_t{21}}) {
        std::vector<std::pair<uint32_t, uint8_t>> order;
        for (const Seen& x : seen) {
            if (x.subsystem != subsystem) continue;
            order.emplace_back(x.ping, x.channel);
            EXPECT_EQ(x.bodySize, kSonarDataHeaderSize + 2 * 1024);
        }
        ASSERT_EQ(order.size(), 2 * kPings);
        for (uint32_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i].first, i / 2) << "each ping once, in order";
            EXPECT_EQ(order[i].second, i % 2) << "port, then starboard";
        }
    }
    // sides was declared after manager and so is destroyed first; the bus must have let go of it
    // by then.
    manager.displayBus().removeObserver(&sides);
}

// The stand-in's interferometric element stream on a bathymetric type: the processor combines
// elements 8..11 of each ping into the motion-tolerant sides of subsystem 70, which go on to
// the displayBus beside the element messages.
TEST_F(StandinStreamTest, ElementPingsBecomeMotionTolerantSidesOnTheDisplayBus) {
    constexpr int kType = 27;
    constexpr uint32_t kPings = 4;
    test::mapDisplayChannels(store, systemTypeRow(SystemType{kType}).channelMap);

    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(app, basics.clock, basics.timeSync);
    SideRecorder sides;
    manager.displayBus().addObserver(&sides);

    app.bathyFrequency = systemTypeRow(SystemType{kType}).bathyFrequency;
    BathyBinningSettings binning(app);
    const DataProcessorServices dp =
        test::busServices(services, manager.displayBus(), manager.sonarInputBus(), app, binning);
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(dp);

    manager.setSettings(test::standinLinkSettings(app.profile(), kType, sonar));
    ASSERT_TRUE(test::waitUntil([&] { return manager.getLinkStatus().links[1].up() && sonar.connected(standin::SonarPort::Data); }));

    standin::SceneSettings scene;
    scene.elements.samples = 800;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemElements0, true, 100);
    for (uint32_t n = 0; n < kPings; ++n) pinger.step(n * 100);

    auto combined = [&] {
        std::vector<Seen> out;
        for (const Seen& x : sides.seen())
            if (x.subsystem == SubsystemBathyChannel0) out.push_back(x);
        return out;
    };
    auto elements = [&] {
        size_t n = 0;
        for (const Seen& x : sides.seen()) n += x.subsystem == SubsystemElements0;
        return n;
    };
    // Four pings need 2 * 4 = 8 combined sides and 32 * 4 = 128 element messages, and either group
    // may be complete first.
    ASSERT_TRUE(test::waitUntil([&] { return combined().size() >= 2 * kPings && elements() >= 32 * kPings; }));
    processor.reset();
    const std::vector<Seen> sidesSeen = combined();
    ASSERT_EQ(sidesSeen.size(), 2 * kPings);
    for (uint32_t i = 0; i < sidesSeen.size(); ++i) {
        EXPECT_EQ(sidesSeen[i].ping, i / 2);
        EXPECT_EQ(sidesSeen[i].channel, i % 2) << "port, then starboard";
        // Two bytes a sample: 800 samples make 1600 bytes after the header.
        EXPECT_EQ(sidesSeen[i].bodySize, kSonarDataHeaderSize + 2 * 800) << "one magnitude a sample";
    }
    EXPECT_EQ(elements(), 32 * kPings) << "the element messages go on too";
    manager.displayBus().removeObserver(&sides);
}

}  // namespace
}  // namespace qv
