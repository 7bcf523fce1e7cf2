#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/messages/MessageTypes.h"
#include "targets/link/ReceiveLinkSettings.h"
#include "targets/link/TopsideReceiveLink.h"
#include "tests/targets/support/LinkRig.h"

namespace qv::glimmark {
namespace {

using test::LinkRig;
using test::portIni;
using test::ScriptedTarget;
using test::TargetDataStandin;
using test::waitUntil;

bool receivedKeepAlive(const TargetDataStandin& s, uint32_t counter) {
    for (const auto& r : s.received()) {
        if (r.header.type == KeepAliveMessage && r.firstWord() == counter) return true;
    }
    return false;
}

TEST(ReceiveLinkSettings, EmptyFileGivesLoopbackAndTheTwoPorts) {
    test::TempDir tmp;
    const std::string ini = tmp.write("target.ini", "");
    const auto link0 = ReceiveLinkSettings::load(ini, 0);
    const auto link1 = ReceiveLinkSettings::load(ini, 1);
    EXPECT_EQ(link0.host, "127.0.0.1");
    EXPECT_EQ(link0.port, 1671);
    EXPECT_EQ(link1.port, 1672);
    EXPECT_EQ(link0.inputBuffer, 0x7E000);
    EXPECT_EQ(link0.outputBuffer, 0x4000);
    EXPECT_FALSE(link0.portConfigured);
    EXPECT_EQ(test::TempDir::read(ini), "");  // readers write nothing back
}

TEST(ReceiveLink, KeepsTheLinkAliveOnTheProgramClock) {
    test::FakeClock clock;
    test::ScopedClock scoped(clock);
    TargetDataStandin standin;
    ASSERT_TRUE(standin.start());
    LinkRig rig(portIni(standin.port()));
    ASSERT_EQ(rig.receive->startTopsideReceive(), 0);
    // A configured port is one server: only link 0 runs.
    EXPECT_EQ(rig.receive->link(1), nullptr);

    ASSERT_TRUE(waitUntil([&] { return !standin.received().empty(); }));
    const auto first = standin.received().front();
    EXPECT_EQ(first.header.marker, 0x1601);
    EXPECT_EQ(first.header.version, 14);
    EXPECT_EQ(first.header.session, 0);
    EXPECT_EQ(first.header.type, KeepAliveMessage);
    EXPECT_EQ(first.header.commandType, 1);
    EXPECT_EQ(first.header.subsystem, 0);
    EXPECT_EQ(first.header.channel, 0);
    EXPECT_EQ(first.header.bodySize, 4u);
    EXPECT_EQ(first.firstWord(), 0u);
    // The survey folder message that greets the connection is ignored by the dispatch.
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dispatch->counters().messagesIgnored >= 1; }));
    EXPECT_TRUE(rig.receive->link(0)->connected());
    // The answer to the connecting keep-alive comes after the greeting: the silence is timed
    // from the last message read, so the clock moves only once that one was read too.
    ASSERT_TRUE(waitUntil([&] { return rig.receive->link(0)->stats().messagesReceived.load() >= 2; }));

    standin.setAnswerKeepAlives(false);
    clock.advance(6'900);
    clock.advance(200);  // 7.1 s of silence
    ASSERT_TRUE(waitUntil([&] { return receivedKeepAlive(standin, 1); }));
    EXPECT_EQ(standin.connections(), 1);
    clock.advance(3'000);  // 3 s more, the keep-alive unanswered
    ASSERT_TRUE(waitUntil([&] { return standin.connections() == 2; }));

    // The shutdown message is ignored too: the link stays and nothing is built.
    standin.send(makeMessage(ShutdownMessage, kShutdownBodySize, CommandSet));
    const auto ignored = rig.dispatch->counters().messagesIgnored;
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dispatch->counters().messagesIgnored > ignored + 1; }));
    EXPECT_EQ(rig.dispatch->incomingTarget(), nullptr);
    EXPECT_TRUE(rig.host.arrived.empty());
}

TEST(ReceiveLink, TwoLinksFeedOneQueue) {
    TargetDataStandin a;
    TargetDataStandin b;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    LinkRig rig(portIni(a.port()));
    std::atomic<bool> stop{false};
    platform::Event wake(platform::Event::Reset::Manual);
    ReceiveLinkSettings sa;
    sa.port = a.port();
    ReceiveLinkSettings sb;
    sb.port = b.port();
    TopsideReceiveLink linkA(0, sa, rig.queue.get(), stop, wake);
    TopsideReceiveLink linkB(1, sb, rig.queue.get(), stop, wake);
    std::thread ta([&] { linkA.run(); });
    std::thread tb([&] { linkB.run(); });
    ScriptedTarget script;
    script.pings = 200;
    script.samples = 500;
    a.send(script);
    script.firstPingNumber = 5000;
    script.pings = 150;
    b.send(script);
    // Two targets interleaved in one queue build one incoming target at a time; what counts
    // here is that every message of both links arrives.
    uint64_t taken = 0;
    const bool all = waitUntil([&] {
        taken += static_cast<uint64_t>(rig.dispatch->step(rig.queue->queue()));
        return linkA.stats().messagesReceived.load() >= 203 && linkB.stats().messagesReceived.load() >= 153 &&
               rig.queue->queue().count() == 0;
    });
    stop.store(true);
    wake.set();
    ta.join();
    tb.join();
    ASSERT_TRUE(all);
    EXPECT_EQ(taken, linkA.stats().messagesReceived.load() + linkB.stats().messagesReceived.load());
}

TEST(ReceiveLink, FullQueueMakesTheLinkWaitInsteadOfDropping) {
    TargetDataStandin standin;
    ASSERT_TRUE(standin.start());
    LinkRig rig(portIni(standin.port()));
    std::filesystem::create_directories(rig.tmp.path() / "cand");
    ASSERT_EQ(rig.receive->startTopsideReceive(), 0);
    ScriptedTarget script;
    script.pings = 1500;  // more than the queue holds between two ticks
    script.samples = 200;
    standin.send(script);
    // Nobody takes entries until the queue is full and the link had to wait.
    ASSERT_TRUE(waitUntil([&] { return rig.queue->fullWaits() > 0; }));
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.host.arrived.size() == 1; }));
    EXPECT_EQ(rig.host.arrived[0]->record.state, StateStoredComplete);  // all 1500 arrived
    EXPECT_EQ(rig.host.arrived[0]->record.pingCount, 1000);
}

}  // namespace
}  // namespace qv::glimmark
