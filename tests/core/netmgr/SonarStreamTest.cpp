// End to end: the sonar stand-in streams compact pings (84) on its data port; the network
// manager's data link puts them on the sonarInputBus, whose pre-processing rebuilds them,
// so observers see full pings (80) with every sample.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkManager.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

struct Seen {
    std::vector<uint8_t> body;
    uint16_t type;
    int32_t source;
};

class Recorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        std::lock_guard lock(mutex_);
        seen_.push_back({{m->body().begin(), m->body().end()}, m->header.type, source});
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

class SonarStreamTest : public test::TempDirTest {
protected:
    void SetUp() override { basics.app.setProfileName(tmp.file("net.ini")); }
    test::ProgramBasics basics{{}, 50};
};

TEST_F(SonarStreamTest, CompactPingsFromTheSonarReachObserversAsFullPings) {
    standin::SonarStandin sonar{{.introduceOnData = false}};  // only pings on the data port
    ASSERT_TRUE(sonar.start());
    Recorder recorder;
    NetworkManager manager(basics.app, basics.clock, basics.timeSync);
    manager.sonarInputBus().addObserver(&recorder);

    manager.setSettings(test::standinLinkSettings(basics.app.profile(), 50, sonar));
    ASSERT_TRUE(test::waitUntil([&] { return manager.getLinkStatus().links[1].up(); }));

    standin::CompactPingOptions ping;
    ping.samples = 1000;
    ping.packing = 1;  // three per word: 1002 samples in 334 words
    ping.intervalMs = 10;
    sonar.streamCompactPings(ping);
    ASSERT_TRUE(test::waitUntil([&] { return recorder.seen().size() >= 3; }));
    sonar.stopPingStream();

    const uint32_t count = 1002;
    for (const Seen& seen : recorder.seen()) {
        ASSERT_EQ(seen.type, SonarDataMessage);
        EXPECT_EQ(seen.source, MessageSourceSonarData);
        ASSERT_EQ(seen.body.size(), kSonarDataHeaderSize + count * 2);
        SonarDataHeader h{};
        ASSERT_TRUE(h.readFrom(seen.body));
        EXPECT_EQ(h.fullSampleCount(), count);
        EXPECT_NE(h.pingTime, 0);
        EXPECT_EQ(h.adcGain, 16);
        const std::vector<uint16_t> sent = standin::compactPingSamples(ping, h.pingNumber);
        ASSERT_EQ(sent.size(), count);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, seen.body.data() + kSonarDataHeaderSize + i * 2, 2);
            // Three per word keep ten bits: returns up to 32767 lose at most six low bits.
            ASSERT_LT(std::abs(int{v} - int{sent[i]}), 64) << "ping " << h.pingNumber << " sample " << i;
        }
    }
    EXPECT_EQ(manager.preprocessor().droppedCount(), 0u);
    manager.sonarInputBus().removeObserver(&recorder);
}

// What must forget the sonar's live state hears of every link that goes down, with the
// link's index; once the hook is cleared it is not called again.
TEST_F(SonarStreamTest, ALinkGoingDownCallsTheHookUntilItIsCleared) {
    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(basics.app, basics.clock, basics.timeSync);
    std::mutex mutex;
    std::vector<int> downs;
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return downs;
    };
    manager.setLinkDownHook([&](int link) {
        std::lock_guard lock(mutex);
        downs.push_back(link);
    });
    manager.setSettings(test::standinLinkSettings(basics.app.profile(), 50, sonar));
    // Both ends: a fault set before the stand-in accepted a connection would close nothing.
    ASSERT_TRUE(test::waitUntil([&] {
        LinkStatus status = manager.getLinkStatus();
        return status.links[0].up() && status.links[1].up() && sonar.connected(standin::SonarPort::Command) &&
               sonar.connected(standin::SonarPort::Data);
    }));
    ASSERT_TRUE(seen().empty());

    sonar.setFault(standin::SonarPort::Data, standin::SonarFault::Close);
    ASSERT_TRUE(test::waitUntil([&] { return !seen().empty(); }));
    EXPECT_EQ(seen(), std::vector<int>{1});

    manager.setLinkDownHook({});
    const std::vector<int> before = seen();
    sonar.setFault(standin::SonarPort::Command, standin::SonarFault::Close);
    ASSERT_TRUE(test::waitUntil([&] { return !manager.getLinkStatus().links[0].up(); }));
    EXPECT_EQ(seen(), before);
}

// A first connect that fails at once (a multicast address takes no TCP connection) reaches
// the hook on the socket manager's thread, as every other link-down does.
TEST_F(SonarStreamTest, AFirstConnectFailingAtOnceCallsTheHookOnTheSocketManagerThread) {
    NetworkManager manager(basics.app, basics.clock, basics.timeSync);
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    manager.setLinkDownHook([&](int link) {
        std::lock_guard lock(mutex);
        if (link == 0) threads.push_back(std::this_thread::get_id());
    });
    NetworkSettings settings;
    settings.load(basics.app.profile(), SystemType{50});
    settings.enableTimeSync = 0;
    settings.sonarCommand.hostName = "224.0.0.1";
    manager.setSettings(settings);
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !threads.empty();
    }));
    // Cleared before the test's own lock is taken: clearing waits for a running hook, and
    // the link retries, so a hook may be waiting on that lock.
    manager.setLinkDownHook({});
    std::lock_guard lock(mutex);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

}  // namespace
}  // namespace qv
