// The diagnostics link against the diagnostic interface's stand-in, on the fake clock: the
// query, the requests and their sequence bytes, the status block, the 60 s loss and the
// reconnect, and the start rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/links/DiagInterface.h"
#include "core/settings/GeneralSettings.h"
#include "standins/diagnostics/DiagStandin.h"
#include "tests/support/Wait.h"

namespace qv::links {
namespace {

using standin::DiagCommand;
using standin::DiagFault;
using standin::DiagStandin;
using test::waitUntil;

class DiagLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(diag.start());
        link = std::make_unique<DiagInterface>(general, [this] {
            net::ConnectionSettings c;
            c.hostName = "127.0.0.1";
            c.port = diag.port();
            c.xmitSize = 1000;
            c.recvSize = 2500;
            return c;
        });
    }
    void TearDown() override {
        if (link) link->finish();
    }

    // Drives the link pass by pass (it has no thread here) until cond holds.
    bool stepUntil(const std::function<bool()>& cond) {
        return waitUntil([&] {
            link->step();
            return cond();
        });
    }
    // Begins and steps until the first reply made the link connected; then one pass sends
    // the requests.
    void connect() {
        link->setPassPauseMs(0);
        ASSERT_TRUE(link->begin());
        ASSERT_TRUE(stepUntil([&] { return link->getConnectionState().connected == 1; }));
        ASSERT_EQ(diag.queryCount(), 1u);
        ASSERT_EQ(commandCount(), 0u);
        link->step();
        ASSERT_TRUE(waitUntil([&] { return commandCount() == 2; }));
    }
    // The next 2 s query and its reply.
    void nextQueryAnswered() {
        const uint64_t received = link->stats().messagesReceived.load();
        clock.advance(DiagInterface::kQueryIntervalMs + 1);
        ASSERT_TRUE(stepUntil([&] { return link->stats().messagesReceived.load() > received; }));
    }
    size_t commandCount() const { return diag.commands().size(); }

    test::FakeClock clock;
    test::ScopedClock scoped{clock};
    COkarn2App app;
    GeneralSettings general{app};
    DiagStandin diag;
    std::unique_ptr<DiagInterface> link;
};

TEST_F(DiagLinkTest, QueriesEveryTwoSecondsAndSendsTheRequestsOnceOnTheFirstReply) {
    connect();
    // One 16-byte query went out at connect, and the reply's block is the link's.
    ASSERT_EQ(diag.queryCount(), 1u);
    EXPECT_EQ(diag.received().front().bytes.size(), kMessageHeaderSize);
    const std::vector<uint8_t> block = diag.lastStatusBlock();
    const DiagStatusBlock seen = link->getStatusBlock();
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), block.begin()));

    // The first pass after the reply sent the current fish power and trigger, once.
    EXPECT_EQ(diag.commands()[0], (DiagCommand{FishPowerMessage, 0, 1}));
    EXPECT_EQ(diag.commands()[1], (DiagCommand{DiagTriggerMessage, 0, 2}));

    // Then nothing but a query every 2 s while replies come.
    for (int i = 0; i < 5; ++i) {
        for (int pass = 0; pass < 3; ++pass) link->step();
        EXPECT_EQ(diag.queryCount(), 1u + i);
        nextQueryAnswered();
    }
    EXPECT_EQ(commandCount(), 2u);
    EXPECT_EQ(diag.querySequences(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DiagLinkTest, SendsOnlyChangedRequestsAndTheLatestOfTwo) {
    connect();

    EXPECT_EQ(link->setFishPower(1), 0);
    EXPECT_EQ(link->setTrigger(1), 0);
    link->step();
    ASSERT_TRUE(waitUntil([&] { return commandCount() == 4; }));
    EXPECT_EQ(diag.commands()[2], (DiagCommand{FishPowerMessage, 1, 3}));
    EXPECT_EQ(diag.commands()[3], (DiagCommand{DiagTriggerMessage, 1, 4}));

    // A value equal to the last one sent sends nothing; invalid values are refused.
    EXPECT_EQ(link->setFishPower(1), 0);
    EXPECT_EQ(link->setTrigger(2), 1);
    EXPECT_EQ(link->setFishPower(-1), 1);
    EXPECT_EQ(link->getTrigger(), 1);
    EXPECT_EQ(link->getFishPower(), 1);
    // Two requests between passes: only the latest goes, once.
    EXPECT_EQ(link->setTrigger(-1), 0);
    EXPECT_EQ(link->setTrigger(0), 0);
    for (int pass = 0; pass < 3; ++pass) link->step();
    nextQueryAnswered();
    EXPECT_EQ(diag.commands().size(), 5u);
    EXPECT_EQ(diag.commands()[4], (DiagCommand{DiagTriggerMessage, 0, 5}));
}

TEST_F(DiagLinkTest, AShortReplyIsCountedButNotCopied) {
    connect();
    const DiagStatusBlock before = link->getStatusBlock();
    diag.setFault(DiagFault::ShortReplies);
    const uint64_t bytes = link->stats().bytesReceived.load();
    nextQueryAnswered();
    EXPECT_EQ(link->stats().bytesReceived.load() - bytes, kMessageHeaderSize + DiagStandin::kShortReplySize);
    EXPECT_EQ(link->getStatusBlock(), before);
    diag.setFault(DiagFault::None);
    nextQueryAnswered();
    EXPECT_NE(link->getStatusBlock(), before);  // the stand-in's counter moved on
}

TEST_F(DiagLinkTest, SixtySecondsOfSilenceDropTheLinkWhichReconnectsWithFreshSequences) {
    connect();
    EXPECT_EQ(link->setFishPower(1), 0);
    link->step();
    ASSERT_TRUE(waitUntil([&] { return commandCount() == 3; }));

    diag.setFault(DiagFault::Silent);
    clock.advance(DiagInterface::kQueryIntervalMs + 1);
    link->step();  // the query that is never answered
    ASSERT_TRUE(waitUntil([&] { return diag.queryCount() == 2; }));
    clock.advance(DiagInterface::kLossMs - DiagInterface::kQueryIntervalMs - 1);
    for (int pass = 0; pass < 20; ++pass) link->step();
    EXPECT_EQ(link->getConnectionState().connected, 1);  // 60 s, not more
    clock.advance(1);
    link->step();
    EXPECT_EQ(link->getConnectionState().connected, 0);
    EXPECT_EQ(link->getStatusBlock(), DiagStatusBlock{});
    EXPECT_EQ(link->stats().disconnects.load(), 1u);
    ASSERT_TRUE(waitUntil([&] { return diag.connectionsEnded() == 1 && diag.connectionsAccepted() == 2; }));

    // The reopened link queries 2 s later; the first reply sends both requests again, and
    // both sequence bytes start again.
    diag.setFault(DiagFault::None);
    const size_t queries = diag.queryCount();
    for (int pass = 0; pass < 3; ++pass) link->step();
    EXPECT_EQ(diag.queryCount(), queries);
    clock.advance(DiagInterface::kQueryIntervalMs + 1);
    ASSERT_TRUE(stepUntil([&] { return link->getConnectionState().connected == 1; }));
    EXPECT_EQ(diag.querySequences().back(), 1);
    link->step();
    ASSERT_TRUE(waitUntil([&] { return commandCount() == 5; }));
    EXPECT_EQ(diag.commands()[3], (DiagCommand{FishPowerMessage, 1, 1}));
    EXPECT_EQ(diag.commands()[4], (DiagCommand{DiagTriggerMessage, 0, 2}));
    EXPECT_NE(link->getStatusBlock(), DiagStatusBlock{});
}

TEST(DiagInterfaceStart, StartsOnlyWithRemoteDiagnosticAndWithoutTheModemPort) {
    struct Case {
        int32_t remoteDiagnostic;
        int32_t halvernPort;
        bool starts;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 3, false}, Case{0, 3, false}}) {
        COkarn2App app;
        GeneralSettings general{app};
        general.RemoteDiagnostic = c.remoteDiagnostic;
        general.HalvernPort = c.halvernPort;
        DiagStandin diag;
        ASSERT_TRUE(diag.start());
        DiagInterface link(general, [&] {
            net::ConnectionSettings s;
            s.hostName = "127.0.0.1";
            s.port = diag.port();
            return s;
        });
        link.start();
        EXPECT_EQ(link.started(), c.starts) << c.remoteDiagnostic << " " << c.halvernPort;
        if (c.starts) { EXPECT_TRUE(waitUntil([&] { return diag.queryCount() > 0; })); }
        link.stop();
        EXPECT_EQ(diag.queryCount() > 0, c.starts);
    }
}

TEST_F(DiagLinkTest, TheThreadRunsWhileOtherThreadsReadAndRequest) {
    general.RemoteDiagnostic = 1;
    link->start();
    ASSERT_TRUE(link->started());
    // The test thread writes a request and reads the state while the link runs.
    EXPECT_TRUE(test::advanceUntil(
        clock,
        [&] {
            if (diag.commands().size() == 2 && link->getFishPower() == 0) link->setFishPower(1);
            (void)link->getStatusBlock();
            return diag.commands().size() >= 3 && diag.queryCount() >= 3;
        },
        5, 600'000, 30'000))
        << diag.commands().size() << " commands, " << diag.queryCount() << " queries, connected "
        << link->getConnectionState().connected << ", fish power " << link->getFishPower();
    link->stop();
    EXPECT_TRUE(waitUntil([&] { return diag.connectionsEnded() == 1; }));
}

}  // namespace
}  // namespace qv::links
