// The engine's three links against the stand-in for Quorvane's side, on the fake clock.
#include <gtest/gtest.h>

#include <cstring>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "engine/links/EngineLinks.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

using standin::EnginePeerFault;
using standin::EnginePort;

// Reads the first four body bytes in the host's byte order. A shorter body gives 0, which is also
// the counter of a first keep-alive, so callers should check the message type before relying on
// the value.
uint32_t counterOf(const standin::ReceivedMessage& m) {
    uint32_t c = 0;
    if (m.body().size() >= 4) std::memcpy(&c, m.body().data(), 4);
    return c;
}

// Keeps the order of reception, so the result shows both how many keep-alives came on that port
// and whether their numbering has gaps or restarts.
std::vector<uint32_t> keepAliveCounters(const standin::EnginePeerStandin& peer, EnginePort port) {
    std::vector<uint32_t> counters;
    for (const auto& m : peer.received(port)) {
        if (m.type() == KeepAliveMessage) counters.push_back(counterOf(m));
    }
    return counters;
}

class EngineLinksTest : public ::testing::Test {
protected:
    explicit EngineLinksTest(int64_t startMs = 1'000'000) : clock(startMs), scoped(clock) {}

    void SetUp() override { ASSERT_TRUE(peer.start()); }
    // The links stop first because they deliver into the queues of the workers and the control
    // thread, which must outlast them.
    void TearDown() override {
        links.stop();
        workers.stop();
        control.stop();
    }

    std::array<EngineLinkSettings, kEngineLinkCount> settingsFor(const standin::EnginePeerStandin& p) {
        std::array<EngineLinkSettings, kEngineLinkCount> s;
        // The order must follow the numeric values of EngineLinkKind, since one index serves both:
        // 0 is data input on the ping port, 1 is control, 2 is data output on the results port.
        const EnginePort ports[] = {EnginePort::Ping, EnginePort::Control, EnginePort::Results};
        for (int i = 0; i < kEngineLinkCount; ++i) {
            s[static_cast<size_t>(i)] = defaultLinkSettings(static_cast<EngineLinkKind>(i));
            s[static_cast<size_t>(i)].port = p.port(ports[i]);
        }
        return s;
    }
    // Queues without threads: what the links deliver stays there for the test to see.
    void startLinks() {
        // All queues are created before the links start, because the peer's greeting is delivered
        // as soon as a link connects and tests count those messages later.
        for (int k = 0; k < kWorkerCount; ++k) ASSERT_TRUE(workers.worker(k).createQueue());
        ASSERT_TRUE(control.createQueue());
        ASSERT_TRUE(links.start(settingsFor(peer), workers, control));
        // Connected, and each link has read what the peer sent it on connecting: the answer
        // to its keep-alive, on the control link the parameters and options, on the data input
        // link the sound speed. From here on the fake clock alone moves the idle time.
        auto receivedOn = [&](EngineLinkKind k) { return links.states().link(k).stats.messagesReceived.load(); };
        ASSERT_TRUE(test::waitUntil([&] {
            return allConnected() && receivedOn(EngineLinkKind::Control) >= 3 &&
                   receivedOn(EngineLinkKind::DataInput) >= 2 && receivedOn(EngineLinkKind::DataOutput) >= 1;
        }));
    }
    bool allConnected() const {
        for (auto k : {EngineLinkKind::DataInput, EngineLinkKind::Control, EngineLinkKind::DataOutput})
            if (links.states().link(k).connected.load() != 1) return false;
        return true;
    }
    // Moves the fake clock in steps, letting the link run two passes after each step.
    bool advanceStepwise(EngineLinkKind kind, int64_t stepMs, int64_t limitMs, const std::function<bool()>& cond) {
        // The condition is tested before each move and once more after the last one. Two passes
        // are awaited because the first to finish may have begun before the clock moved; the
        // second surely ran with the new time. The result is false when the limit is used up or
        // the link stops passing. With 250 ms steps and a 30 000 ms limit the clock moves at most
        // 120 times.
        for (int64_t moved = 0; moved < limitMs; moved += stepMs) {
            if (cond()) return true;
            clock.advance(stepMs);
            const uint64_t before = links.passes(kind);
            if (!test::waitUntil([&] { return links.passes(kind) >= before + 2; })) return false;
        }
        return cond();
    }
    // A silent peer: the keep-alive goes out 10 s after the last traffic, the reconnection
    // 15 s after it; the counters go on across the reconnection. The data input link runs
    // the same idle handling as the others and passes fastest.
    void silentPeerReconnects() {
        peer.setFault(EnginePort::Ping, EnginePeerFault::SilentKeepAlives);
        // The clock has not moved since the links read the greeting, so the idle time counts from
        // this same moment.
        const int64_t start = now();
        int64_t keepAliveAt = -1, reconnectAt = -1;
        // Timed by what the link itself did at each step of the fake clock: the peer's thread
        // reads in real time and may see a keep-alive several steps later on a loaded machine.
        const auto& stats = links.states().link(EngineLinkKind::DataInput).stats;
        // The keep-alive sent on connecting is already in the counter, so only growth beyond this
        // value marks the idle one.
        const uint64_t sentBefore = stats.messagesSent.load();
        ASSERT_TRUE(advanceStepwise(EngineLinkKind::DataInput, 250, 30'000, [&] {
            // Each time is stored once, at the first step that shows the event, and is therefore a
            // multiple of 250 ms. The one-second windows checked below leave room for that step
            // width.
            if (keepAliveAt < 0 && stats.messagesSent.load() > sentBefore) keepAliveAt = now() - start;
            if (reconnectAt < 0 && stats.disconnects.load() >= 1) reconnectAt = now() - start;
            return keepAliveAt >= 0 && reconnectAt >= 0;
        }));
        // The clock stands still here while the peer's own thread catches up in real time. Two
        // keep-alives are the one on connecting and the unanswered one.
        ASSERT_TRUE(test::waitUntil([&] { return keepAliveCounters(peer, EnginePort::Ping).size() >= 2; }));
        ASSERT_TRUE(test::waitUntil([&] { return peer.connections(EnginePort::Ping) >= 2; }));
        EXPECT_GE(keepAliveAt, 10'000);
        EXPECT_LE(keepAliveAt, 11'000);
        EXPECT_GE(reconnectAt, 15'000);
        EXPECT_LE(reconnectAt, 16'000);
        EXPECT_EQ(links.states().link(EngineLinkKind::DataInput).stats.disconnects.load(), 1u);
        // The fault is lifted before the clock moves on, so the keep-alives of the new connection
        // are answered again. The third keep-alive carries 2 and not 0, because the reconnection
        // does not reset the counter.
        peer.clearFault(EnginePort::Ping);
        ASSERT_TRUE(advanceStepwise(EngineLinkKind::DataInput, 1000, 120'000,
                                    [&] { return keepAliveCounters(peer, EnginePort::Ping).size() >= 3; }));
        EXPECT_EQ(keepAliveCounters(peer, EnginePort::Ping), (std::vector<uint32_t>{0, 1, 2}));
    }
    int64_t now() const { return clock.monotonicMs(); }

    // The order of declaration matters: scoped is built from clock and workers from records, so
    // each must follow its source. Members are destroyed in reverse, so links goes first and clock
    // last.
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    standin::EnginePeerStandin peer;
    EngineRecords records;
    WorkerPool workers{records};
    QueueThread control{"control", 64};
    EngineLinks links;
};

TEST_F(EngineLinksTest, EachLinkConnectsWithItsFirstKeepAlive) {
    startLinks();
    struct Row {
        EnginePort port;
        // The one header field checked here that differs between links: the results link sends its
        // keep-alive as CommandGet, the other two as CommandReply.
        uint8_t commandType;
    } rows[] = {{EnginePort::Control, CommandReply}, {EnginePort::Ping, CommandReply}, {EnginePort::Results, CommandGet}};
    for (const Row& r : rows) {
        const auto received = peer.received(r.port);
        ASSERT_FALSE(received.empty());
        // The keep-alive has to be the very first message on the connection, not merely one among
        // those received.
        const auto& first = received.front();
        SonarMessageHeader h;
        // The header is copied out of the raw bytes, so nothing depends on how that buffer is
        // aligned.
        std::memcpy(&h, first.bytes.data(), sizeof h);
        EXPECT_EQ(h.marker, 0x1601);
        EXPECT_EQ(h.version, 0x90);
        EXPECT_EQ(h.session, 1);
        EXPECT_EQ(h.type, KeepAliveMessage);
        EXPECT_EQ(h.commandType, r.commandType);
        EXPECT_EQ(h.subsystem, 0);
        EXPECT_EQ(h.channel, 0);
        EXPECT_EQ(h.bodySize, 4u);
        EXPECT_EQ(counterOf(first), 0u);
    }
    for (auto k : {EngineLinkKind::DataInput, EngineLinkKind::Control, EngineLinkKind::DataOutput}) {
        EXPECT_EQ(links.states().link(k).stats.connects.load(), 1u);
        EXPECT_GE(links.states().link(k).stats.messagesSent.load(), 1u);
    }
    // The stand-in greeted the control link with the parameters and options.
    EXPECT_TRUE(test::waitUntil([&] { return control.count() == 2; }));
}

TEST_F(EngineLinksTest, WhileThePeerAnswersTheLinkStaysUp) {
    startLinks();
    // The condition never holds, so the helper goes on to its limit and returns false: 40 s in 80
    // steps of 500 ms, well beyond the 15 s after which a silent link reconnects.
    ASSERT_TRUE(advanceStepwise(EngineLinkKind::DataInput, 500, 40'000, [] { return false; }) == false);
    // Every keep-alive was answered: no reconnection on any link.
    EXPECT_EQ(peer.connections(EnginePort::Control), 1);
    EXPECT_EQ(peer.connections(EnginePort::Ping), 1);
    EXPECT_EQ(peer.connections(EnginePort::Results), 1);
    // One keep-alive on connecting and one after each 10 s of idle time make more than three in 40
    // s; the lower bound allows for a peer that reads late.
    EXPECT_GE(keepAliveCounters(peer, EnginePort::Ping).size(), 3u);
}

class EngineLinksAcrossTheWrap : public EngineLinksTest {
protected:
    // The clock starts 12 s short of 2^32 ms. The keep-alive at 10 s then falls before that point
    // and the reconnection at 15 s after it, so the idle time is measured across it.
    EngineLinksAcrossTheWrap() : EngineLinksTest((int64_t{1} << 32) - 12'000) {}
};

TEST_F(EngineLinksTest, ASilentPeerGetsAKeepAliveAfterTenSecondsAndAReconnectionAfterFifteen) {
    startLinks();
    silentPeerReconnects();
}

TEST_F(EngineLinksAcrossTheWrap, NothingChangesWhenTheClockPassesTwoToTheThirtyTwo) {
    startLinks();
    silentPeerReconnects();
    // Confirms that the run really crossed the boundary; without it the test could pass on the
    // near side alone.
    EXPECT_GT(clock.monotonicMs(), int64_t{1} << 32);
}

TEST_F(EngineLinksTest, AKeepAliveAfterMoreThanFifteenSecondsOfSilenceDoesNotArmTheReconnection) {
    startLinks();
    peer.setFault(EnginePort::Ping, EnginePeerFault::SilentKeepAlives);
    for (int round = 1; round <= 2; ++round) {
        // One jump passes the 10 s and the 15 s mark together, unlike the small steps of the other
        // tests. The link answers it with a keep-alive and stays connected. Counting the one sent
        // on connecting, the peer holds 2 after the first round and 3 after the second.
        clock.advance(16'000);
        ASSERT_TRUE(test::waitUntil([&] { return keepAliveCounters(peer, EnginePort::Ping).size() == size_t(round + 1); }))
            << round;
    }
    // The link gets three more passes in which a pending reconnection would show, so the unchanged
    // counts below mean more than that the test looked too early.
    const uint64_t before = links.passes(EngineLinkKind::DataInput);
    ASSERT_TRUE(test::waitUntil([&] { return links.passes(EngineLinkKind::DataInput) >= before + 3; }));
    EXPECT_EQ(peer.connections(EnginePort::Ping), 1);
    EXPECT_EQ(links.states().link(EngineLinkKind::DataInput).stats.disconnects.load(), 0u);
}

TEST_F(EngineLinksTest, APeerRestartIsSurvivedAndCounted) {
    startLinks();
    // The links keep the ports they were started with, so the second peer must listen on the same
    // three. The first one is stopped before the second starts, which frees them.
    standin::EnginePeerOptions same;
    same.controlPort = peer.port(EnginePort::Control);
    same.pingPort = peer.port(EnginePort::Ping);
    same.resultsPort = peer.port(EnginePort::Results);
    peer.stop();
    ASSERT_TRUE(test::waitUntil([&] { return links.states().link(EngineLinkKind::DataInput).connected.load() == 0; }));
    standin::EnginePeerStandin again(same);
    ASSERT_TRUE(again.start());
    // Reconnected links say so with their next keep-alive.
    ASSERT_TRUE(advanceStepwise(EngineLinkKind::DataInput, 1000, 200'000, [&] {
        return again.receivedCount(EnginePort::Ping, KeepAliveMessage) > 0 &&
               again.receivedCount(EnginePort::Control, KeepAliveMessage) > 0 &&
               again.receivedCount(EnginePort::Results, KeepAliveMessage) > 0;
    }));
    for (auto k : {EngineLinkKind::DataInput, EngineLinkKind::Control, EngineLinkKind::DataOutput}) {
        EXPECT_GE(links.states().link(k).stats.disconnects.load(), 1u);
        EXPECT_GE(links.states().link(k).stats.connects.load(), 2u);
    }
    // Keep-alive counters went on from where they were.
    for (const auto& m : again.received(EnginePort::Control)) {
        // The first peer received counter 0, so a link that began counting again would show up
        // here as 0.
        if (m.type() == KeepAliveMessage) { EXPECT_GE(counterOf(m), 1u); }
    }
    // The second peer is local to this test and is destroyed before TearDown runs, so the links
    // are stopped while it still exists. TearDown then calls stop once more.
    links.stop();
}

TEST_F(EngineLinksTest, PingsGoToWorkerZeroSensorsToWorkerSevenTheRestNowhere) {
    startLinks();
    // Taken after the greeting was read, so messages already waiting in the queues are part of the
    // baseline.
    const int64_t liveBefore = liveMessageCount();
    const std::vector<uint8_t> small(8, 0);
    std::vector<uint8_t> pingBody(260, 0);
    peer.send(EnginePort::Ping, standin::wireMessage(SonarDataMessage, CommandReply, pingBody));
    for (uint16_t type : {NmeaTextMessage, AttitudeMessage, PressureSensorMessage, AltimeterMessage, SensorMessage2091})
        peer.send(EnginePort::Ping, standin::wireMessage(type, CommandReply, small));
    // These go out last on the same connection, so the count of worker 7 can reach its goal before
    // they are read.
    for (uint16_t type : {KeepAliveMessage, DvlMessage, BathymetryMessage})
        peer.send(EnginePort::Ping, standin::wireMessage(type, CommandReply, small));
    // The 2060 of the greeting is queued for worker 7 too.
    ASSERT_TRUE(test::waitUntil([&] { return workers.worker(kNavigationWorker).count() == 6; }));
    EXPECT_EQ(workers.worker(0).count(), 1u);
    for (int k = 1; k < kChannelCount; ++k) EXPECT_EQ(workers.worker(k).count(), 0u);
    // Five more passes give the link time to read the three unwanted messages; a wrongly queued
    // one would then raise a count.
    const uint64_t before = links.passes(EngineLinkKind::DataInput);
    ASSERT_TRUE(test::waitUntil([&] { return links.passes(EngineLinkKind::DataInput) >= before + 5; }));
    EXPECT_EQ(workers.worker(kNavigationWorker).count(), 6u);
    // The six are one ping for worker 0 and five sensor messages for worker 7.
    EXPECT_EQ(liveMessageCount(), liveBefore + 6);  // nothing else was kept
}

TEST_F(EngineLinksTest, ABurstForABusyWorkerFillsItsQueueAndCountsTheRestWhileTheLinkKeepsReading) {
    startLinks();
    std::vector<uint8_t> pingBody(300, 0);
    // No worker thread empties the queue, so 512 of the 600 pings stay in it and the remaining 600
    // - 512 = 88 are counted as refused.
    for (int i = 0; i < 600; ++i) peer.send(EnginePort::Ping, standin::wireMessage(SonarDataMessage, CommandReply, pingBody));
    ASSERT_TRUE(test::waitUntil([&] { return records.statistics[0].queue.queueFull.load() == 88; }, 30'000));
    EXPECT_EQ(workers.worker(0).count(), 512u);
    EXPECT_FLOAT_EQ(records.statistics[0].queue.fill.load(), 1.0f);
    peer.send(EnginePort::Ping, standin::wireMessage(AttitudeMessage, CommandReply, pingBody));
    // Two are the greeting's message and this attitude message, which the link could read only by
    // getting past the whole burst.
    EXPECT_TRUE(test::waitUntil([&] { return workers.worker(kNavigationWorker).count() == 2; }));
}

TEST_F(EngineLinksTest, ResultsReachThePeerInOrder) {
    startLinks();
    for (uint32_t i = 0; i < 20; ++i) {
        SonarMessagePtr m = makeMessage(BathyAltitudeMessage, 24, CommandReply);
        // The running number goes where keep-alives hold their counter, so counterOf reads it back
        // on the peer's side.
        std::memcpy(m->body().data(), &i, 4);
        EXPECT_EQ(links.postEngineOutput(std::move(m)), 0);
    }
    ASSERT_TRUE(test::waitUntil([&] { return peer.receivedCount(EnginePort::Results, BathyAltitudeMessage) == 20; }));
    uint32_t expected = 0;
    for (const auto& m : peer.received(EnginePort::Results)) {
        // Keep-alives share this port, so the expected number advances only on altitude messages.
        if (m.type() == BathyAltitudeMessage) { EXPECT_EQ(counterOf(m), expected++); }
    }
    EXPECT_EQ(links.states().link(EngineLinkKind::DataOutput).dropped.load(), 0u);
}

TEST_F(EngineLinksTest, WhatTheFullOutputQueueRefusesIsFreedAndCountedAsDropped) {
    startLinks();
    peer.setFault(EnginePort::Results, EnginePeerFault::RefuseConnections);
    const int64_t live = liveMessageCount();
    uint32_t refused = 0;
    for (int i = 0; i < 6000; ++i) {
        const int r = links.postEngineOutput(makeMessage(BathyAltitudeMessage, 24, CommandReply));
        // Only the full-queue result is counted, because that refusal is the one that raises the
        // dropped counter; a result of -1 does not.
        if (r == kQueueFull) ++refused;
    }
    EXPECT_GT(refused, 0u);
    // Every refused message is counted; the link also counts the message in its hands when a
    // send to the closing peer fails, at most one per connection it had.
    const uint64_t dropped = links.states().link(EngineLinkKind::DataOutput).dropped.load();
    EXPECT_GE(dropped, refused);
    EXPECT_LE(dropped, uint64_t{refused} + static_cast<uint64_t>(peer.connections(EnginePort::Results)));
    // What was refused is gone; at most a queue's worth is still waiting, and one more in the
    // link's hands.
    EXPECT_LE(liveMessageCount(), live + int64_t{EngineLinks::kOutputQueueCapacity} + 1);
}

TEST(EngineOutput, ANullMessageAMissingQueueOrABadMarkerGiveMinusOneAndFree) {
    const int64_t liveBefore = liveMessageCount();
    EngineLinks links;
    EXPECT_EQ(links.postEngineOutput(nullptr), -1);
    // These links were never started and so have no output queue. The call still takes ownership
    // and frees the message, as the live count shows.
    EXPECT_EQ(links.postEngineOutput(makeMessage(BathyAltitudeMessage, 24)), -1);  // not started
    EXPECT_EQ(liveMessageCount(), liveBefore);
    // Refusals with -1 are not counted as dropped, unlike those of a full queue.
    EXPECT_EQ(links.states().link(EngineLinkKind::DataOutput).dropped.load(), 0u);
}

TEST_F(EngineLinksTest, AMessageWithoutMarkerIsRefused) {
    startLinks();
    // Taken before the message is made, so an equal count afterwards proves that the refused
    // message was freed.
    const int64_t liveBefore = liveMessageCount();
    SonarMessagePtr m = makeMessage(BathyAltitudeMessage, 24);
    m->header.marker = 0x1234;
    EXPECT_EQ(links.postEngineOutput(std::move(m)), -1);
    EXPECT_EQ(liveMessageCount(), liveBefore);
}

TEST_F(EngineLinksTest, GarbageBeforeAMarkerCostsNothingButTheGarbage) {
    startLinks();
    // Both greeting messages must be in before the fault is set; the third one can then only be
    // the shutdown sent below.
    ASSERT_TRUE(test::waitUntil([&] { return control.count() == 2; }));
    peer.setFault(EnginePort::Control, EnginePeerFault::GarbageBeforeMarker);
    peer.sendShutdown();
    EXPECT_TRUE(test::waitUntil([&] { return control.count() == 3; }));
    // Still the first connection: the link finds the next marker in the running stream and does
    // not reconnect to get there.
    EXPECT_EQ(peer.connections(EnginePort::Control), 1);
}

}  // namespace
}  // namespace qv::engine
