#include <gtest/gtest.h>

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "standins/coverage/CoverageStandin.h"
#include "targets/coverage/CoverageServer.h"
#include "targets/coverage/TargetNotice.h"
#include "targets/link/DialogQueue.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

using standin::CoverageStandin;
using standin::CoverageStandinOptions;
using test::ScriptedTarget;
using test::waitUntil;

class Coverage : public test::TempDirTest {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, so parallel runs don't collide. The real
        // number is known once the server listens, which is what start waits for.
        ini = tmp.write("target.ini", "[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
        queue = DialogQueue::create();
        server = std::make_unique<CoverageServer>(ini, *queue);
    }
    void start() {
        ASSERT_EQ(server->startCoverageServer(), 0);
        ASSERT_EQ(server->startCoverageServer(), 0);  // once only
        ASSERT_TRUE(waitUntil([&] { return server->listeningPort() != 0; }));
    }
    std::unique_ptr<CoverageStandin> client(bool keepAlives = true) {
        CoverageStandinOptions o;
        o.port = server->listeningPort();
        o.holdPresence = false;
        o.keepAliveIntervalMs = 0;
        o.firstKeepAliveCounter = 7;
        o.headerVersion = 14;
        o.sendKeepAlives = keepAlives;
        auto c = std::make_unique<CoverageStandin>(o);
        // EXPECT is used because an ASSERT can't appear in a function that returns a value.
        EXPECT_TRUE(c->start());
        return c;
    }
    SonarMessagePtr notice(int32_t number) {
        target t;
        t.record.targetNumber = number;
        return buildTargetNotice(t, 1);
    }
    size_t noticesAt(const CoverageStandin& c) {
        size_t n = 0;
        for (const auto& m : c.received()) n += m.header.type == TargetNoticeMessage ? 1 : 0;
        return n;
    }

    std::string ini;
    // The server is given a reference to this queue. Members are destroyed in reverse order, so
    // keeping the queue above the server makes it outlive the server.
    std::unique_ptr<DialogQueue> queue;
    std::unique_ptr<CoverageServer> server;
};

TEST_F(Coverage, KeepAliveIsAnsweredWithItsCounter) {
    start();
    auto c = client();
    ASSERT_TRUE(waitUntil([&] { return !c->received().empty(); }));
    const auto reply = c->received().front();
    EXPECT_EQ(reply.header.type, KeepAliveMessage);
    // The 16-byte header plus a 4-byte body gives 20. That body is the counter, which comes back
    // as the 7 set in client, just as version 14 comes back in the header.
    EXPECT_EQ(reply.header.bodySize + 16, 20u);
    EXPECT_EQ(reply.firstWord(), 7);
    EXPECT_EQ(reply.header.commandType, 2);
    EXPECT_EQ(reply.header.session, 1);
    EXPECT_EQ(reply.header.version, 14);
}

TEST_F(Coverage, OnlyTargetOpenReachesTheDialogQueue) {
    start();
    // Keep-alives are off, so the messages sent below are the ones that the refusal count at the
    // end can reflect.
    auto c = client(false);
    ASSERT_TRUE(waitUntil([&] { return c->connected(); }));
    SonarMessagePtr start = makeMessage(TargetStartMessage, kTargetStartBodySize);
    c->send(*start);
    c->sendRaw({0x33, 0x01});  // junk of odd length before the next marker
    SonarMessagePtr open = makeMessage(TargetOpenMessage, kTargetOpenPathOffset + 8);
    c->send(*open);
    ASSERT_TRUE(waitUntil([&] { return queue->queue().count() == 1; }));
    SonarMessagePtr got = queue->queue().pop(0);
    EXPECT_EQ(got->header.type, TargetOpenMessage);
    // The refusal is the TargetStart message. Since the open request still arrived and the count
    // is 1, the junk bytes were skipped without being counted as a message.
    EXPECT_TRUE(waitUntil([&] { return server->state().messagesRefused.load() == 1; }));
}

TEST_F(Coverage, NoticeWaitsForAClientAndEachGetsItsOwnAttempts) {
    test::FakeClock clock;
    // The fake clock must be in place before start, so that the server's thread measures its retry
    // waits with it. The 200 attempts then cover 20 seconds of fake time without the test waiting
    // that long.
    test::ScopedClock scoped(clock);
    start();
    ASSERT_EQ(server->postTargetNotice(notice(1)), 0);
    ASSERT_EQ(server->postTargetNotice(notice(2)), 0);
    // 200 attempts 100 ms apart drop the first notice...
    ASSERT_TRUE(test::advanceUntil(clock, [&] { return server->state().noticesDropped.load() == 1; }, 100, 2'000'000, 30'000));
    // ...but the second one starts its own count: a few more failures do not drop it.
    for (int i = 0; i < 5; ++i) {
        clock.advance(100);
        // The condition is never true, so this is just a brief real pause that gives the server's
        // thread a chance to act on the clock's step.
        waitUntil([] { return false; }, 2);
    }
    EXPECT_EQ(server->state().noticesDropped.load(), 1u);
    EXPECT_EQ(server->queuedNotices(), 1u);
    // A client that connects within the retry time receives it.
    auto c = client();
    ASSERT_TRUE(test::advanceUntil(clock, [&] { return noticesAt(*c) == 1; }, 100, 10'000, 30'000));
    for (const auto& m : c->received()) {
        // The client also receives keep-alive replies, so the type is checked first. Sequence 2 is
        // the second notice's target number and proves that the dropped one was not sent.
        if (m.header.type == TargetNoticeMessage) { EXPECT_EQ(m.header.sequence, 2); }
    }
}

TEST_F(Coverage, StopEndsTheThreadWhileNoticesWait) {
    start();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(server->postTargetNotice(notice(i)), 0);
    // No client is connected, so all ten notices are pending. Letting each use up its 200 attempts
    // at 100 ms would take about 200 seconds; the stop has to cut that wait short.
    server->stopCoverageServer();
    EXPECT_TRUE(server->join(5'000));
    EXPECT_EQ(server->postTargetNotice(notice(99)), -1);
}

TEST(TargetNotice, EveryFieldAtItsOffset) {
    target t;
    // A number wider than one byte shows the difference between two fields: the body holds all of
    // 0x1234, but the header's sequence holds just the low byte, 0x34.
    t.record.targetNumber = 0x1234;
    t.record.resaveCount = 2;
    t.record.targetX = 1234.5;
    t.record.targetY = -987.25;
    t.tag.tagIndex = 4;
    t.record.setRemarks(std::string(140, 'r'));
    ScriptedTarget script;
    auto messages = test::buildScriptedTarget(script);
    t.record.markedPing = 1012;
    // The ping is copied before its units are changed, so the scripted message stays as built. The
    // value 3 set here is what the notice must carry at offset 32.
    SonarMessagePtr ping = copyMessage(*messages[13]);
    sonarDataHeader(*ping)->coordinateUnits = 3;
    t.addPing(0, *ping);
    t.positionComputed = true;
    t.setPath("D:\\Targets\\" + std::string(600, 'p'));
    SonarMessagePtr m = buildTargetNotice(t, 77);
    ASSERT_TRUE(m);
    // The path field starts at 168 and takes 512 bytes, so the body ends at 680; with the 16-byte
    // header that makes 696.
    EXPECT_EQ(m->wireBytes().size(), 696u);
    EXPECT_EQ(m->header.type, TargetNoticeMessage);
    EXPECT_EQ(m->header.session, 31);
    EXPECT_EQ(m->header.subsystem, 240);
    EXPECT_EQ(m->header.commandType, 2);
    EXPECT_EQ(m->header.version, 14);
    EXPECT_EQ(m->header.sequence, 0x34);
    const uint8_t* b = m->body().data();
    auto i32 = [&](size_t o) { int32_t v; std::memcpy(&v, b + o, 4); return v; };
    auto f64 = [&](size_t o) { double v; std::memcpy(&v, b + o, 8); return v; };
    EXPECT_EQ(i32(0), 77);
    EXPECT_EQ(i32(4), 0x1234);
    EXPECT_EQ(i32(8), 2);
    EXPECT_DOUBLE_EQ(f64(16), 1234.5);
    EXPECT_DOUBLE_EQ(f64(24), -987.25);
    EXPECT_EQ(b[32] | (b[33] << 8), 3);
    EXPECT_EQ(b[35], 4);
    // The 140 remark characters are cut to 127, which fill offsets 40 to 166 and leave 167 for the
    // terminator. The path is cut in the same way to 511 characters, with its terminator at 679.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 40)), std::string(127, 'r'));
    EXPECT_EQ(b[167], 0);
    EXPECT_EQ(b[679], 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(b + 168)), 511u);

    t.positionComputed = false;  // an incomplete target announces no position
    SonarMessagePtr none = buildTargetNotice(t, 77);
    // The stored ping still has units 3, so the 0 here comes from positionComputed alone.
    EXPECT_EQ(none->body()[32], 0);
    EXPECT_DOUBLE_EQ(f64(16), 1234.5);
}

}  // namespace
}  // namespace qv::glimmark
