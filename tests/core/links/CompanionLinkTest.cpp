#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/links/CoverageFeed.h"
#include "core/links/TargetLink.h"
#include "platform/PresenceRegistry.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::links {
namespace {

// What the rows read; the tests replace the rows' own sources where it matters.
COkarn2App rowApp;
// Built from rowApp, so it has to stay below it: objects in one source file are initialised in
// order of declaration.
GeneralSettings rowGeneral{rowApp};

using standin::CoverageStandin;
using standin::CoverageStandinOptions;
using ReceivedMessage = standin::PeerMessage;
using test::waitUntil;

// A title no other test program holds at the same time.
std::string uniqueTitle(const char* what) { return std::string(what) + "-test-" + std::to_string(::getpid()); }

// Listens on a free loopback port, never starts a program, and sends fixed texts.
CompanionLinkConfig onLoopback(CompanionLinkConfig c, const char* what) {
    c.windowTitle = uniqueTitle(what);
    c.companionWanted = [] { return false; };
    c.connection = [] {
        net::ConnectionSettings lc;
        lc.hostName = "127.0.0.1";
        // Port 0 lets the system choose, so tests have to ask listeningPort() for the real one.
        lc.port = 0;
        return lc;
    };
    c.surveyFolder = [] { return SurveyFolderTexts{"C:\\Data\\Run1", "Run1.survey"}; };
    return c;
}

CoverageStandinOptions peerOptions(const CompanionLink& link) {
    CoverageStandinOptions o;
    // The port is copied now. Called before the link listens, this would give the peer port 0.
    o.port = link.listeningPort();
    o.title = link.config().windowTitle;
    o.keepAliveIntervalMs = 0;  // one keep-alive per connection
    return o;
}

// Glimmark's side of the target link, as its keep-alives look.
CoverageStandinOptions glimmarkOptions(const CompanionLink& link) {
    CoverageStandinOptions o = peerOptions(link);
    o.headerVersion = 14;
    o.keepAliveSession = SessionNone;
    return o;
}

// The word goes into the first four bytes of the body so that a test can recognise the record by
// firstWord(). bodySize must be at least 4, since the copy does not check it.
SonarMessagePtr record(uint16_t type, uint32_t bodySize, int32_t word) {
    SonarMessagePtr m = makeMessage(type, bodySize, CommandReply);
    std::memcpy(m->body().data(), &word, sizeof word);
    return m;
}

// A started link opens its port a little later, and a non-zero port is the sign that a peer can
// connect.
bool startedListening(const CompanionLink& link) {
    return waitUntil([&] { return link.listeningPort() != 0; });
}

void expectSurveyFolder(const ReceivedMessage& m) {
    EXPECT_EQ(m.header.type, SurveyFolderMessage);
    // The size has to be right before the texts are read, because the second one starts at byte
    // 256. ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(m.body.size(), kSurveyFolderBodySize);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.body.data()), "C:\\Data\\Run1");
    EXPECT_STREQ(reinterpret_cast<const char*>(m.body.data() + 256), "Run1.survey");
}

TEST(CoverageFeedLink, MapperGetsSurveyFolderThenRecordsAndKeepAliveAnswersThenShutdown) {
    const int64_t liveBefore = liveMessageCount();
    CoverageFeed feed(onLoopback(companionLinkConfig(CompanionConnection::CoverageMap, rowApp, rowGeneral), "Coverage"));
    ASSERT_EQ(feed.start(), 0);
    ASSERT_TRUE(startedListening(feed));

    // No mapper connected: refused and freed.
    const int64_t liveRunning = liveMessageCount();
    // The coverage feed does not keep records for a mapper that may come later. An unchanged live
    // count shows that the refused record was released.
    EXPECT_EQ(feed.enqueue(record(CoverageRecordMessage, kCoverageRecordBodySize, 99)), -1);
    EXPECT_EQ(liveMessageCount(), liveRunning);

    CoverageStandinOptions o = peerOptions(feed);
    o.firstKeepAliveCounter = 7;
    CoverageStandin mapper(o);
    ASSERT_TRUE(mapper.start());
    ASSERT_TRUE(waitUntil([&] { return feed.state().connected.load() == 1; }));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(feed.enqueue(record(CoverageRecordMessage, kCoverageRecordBodySize, i)), 0);
    }
    // Five messages: the survey folder, the answer to the single keep-alive and three records.
    ASSERT_TRUE(waitUntil([&] { return mapper.receivedCount() >= 5; }));

    auto got = mapper.received();
    ASSERT_EQ(got.size(), 5u);
    expectSurveyFolder(got[0]);
    EXPECT_EQ(got[1].header.type, KeepAliveMessage);
    EXPECT_EQ(got[1].header.commandType, CommandReply);
    EXPECT_EQ(got[1].header.session, SessionProgram);
    EXPECT_EQ(got[1].body.size() + kMessageHeaderSize, 20u);
    // The answer carries back the counter the mapper sent, which was set to 7 above.
    EXPECT_EQ(got[1].firstWord(), 7);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[2 + i].header.type, CoverageRecordMessage);
        EXPECT_EQ(got[2 + i].firstWord(), i);
    }
    const auto& stats = feed.state().stats;
    EXPECT_EQ(stats.connects.load(), 1u);
    EXPECT_EQ(stats.messagesReceived.load(), 1u);
    // The keep-alive answer and three records make 4, although the mapper received 5 messages: the
    // survey folder is not counted. The byte count leaves it out as well.
    EXPECT_EQ(stats.messagesSent.load(), 4u);
    EXPECT_EQ(stats.bytesSent.load(), 20u + 3 * (16 + kCoverageRecordBodySize));
    EXPECT_EQ(stats.statusValue.load(), feed.listeningPort());
    EXPECT_EQ(feed.launchCount(), 0);

    feed.stop();
    EXPECT_TRUE(mapper.waitFinished(10'000));
    EXPECT_TRUE(mapper.shutdownReceived());
    EXPECT_EQ(mapper.received().back().header.type, ShutdownMessage);
    EXPECT_EQ(feed.enqueue(record(CoverageRecordMessage, kCoverageRecordBodySize, 0)), -1);
    // Back at the count from before the feed existed, so neither the accepted nor the refused
    // records are left over.
    EXPECT_EQ(liveMessageCount(), liveBefore);
}

TEST(TargetLinkQueue, TargetQueuedWhileGlimmarkIsAbsentFollowsTheNextSurveyFolder) {
    // Driven pass by pass on this thread.
    TargetLink link(onLoopback(companionLinkConfig(CompanionConnection::TargetData, rowApp, rowGeneral), "Glimmark"));
    ASSERT_TRUE(link.createQueue());
    ASSERT_TRUE(link.begin());
    ASSERT_NE(link.listeningPort(), 0);
    // Unlike the coverage feed, the target link accepts messages while no peer is connected.
    EXPECT_EQ(link.enqueue(record(TargetStartMessage, kTargetStartBodySize, 41)), 0);
    EXPECT_EQ(link.enqueue(record(TargetEndMessage, kTargetEndBodySize, 41)), 0);
    for (int pass = 0; pass < 3; ++pass) link.step();
    EXPECT_EQ(link.queuedCount(), 2u);  // no client: the targets wait

    CoverageStandin glimmark(glimmarkOptions(link));
    ASSERT_TRUE(glimmark.start());
    ASSERT_TRUE(waitUntil([&] {
        // This link has no thread of its own here, so it moves on only when the wait condition
        // steps it.
        link.step();
        return glimmark.receivedCount() >= 4;
    }));
    auto got = glimmark.received();
    expectSurveyFolder(got[0]);
    std::vector<uint16_t> targets;
    for (size_t i = 1; i < got.size(); ++i) {
        // The test fixes the order of the targets but not where the keep-alive answer falls among
        // them, so that answer is left out of the comparison.
        if (got[i].header.type != KeepAliveMessage) targets.push_back(got[i].header.type);
    }
    EXPECT_EQ(targets, (std::vector<uint16_t>{TargetStartMessage, TargetEndMessage}));
    EXPECT_EQ(link.queuedCount(), 0u);
    EXPECT_EQ(link.launchCount(), 0);  // target logging off: never started, but served
    link.finish();
    EXPECT_TRUE(glimmark.waitFinished(10'000));
    EXPECT_TRUE(glimmark.shutdownReceived());
}

TEST(TargetLinkQueue, FullQueueRefusesAndFrees) {
    const int64_t liveBefore = liveMessageCount();
    {
        TargetLink link(onLoopback(companionLinkConfig(CompanionConnection::TargetData, rowApp, rowGeneral), "GlimmarkFull"));
        EXPECT_EQ(link.enqueue(record(TargetEndMessage, kTargetEndBodySize, 0)), -1);  // not started
        ASSERT_EQ(link.start(), 0);
        ASSERT_TRUE(startedListening(link));
        const int64_t liveRunning = liveMessageCount();  // the link's own messages included
        // No peer connects in this test, so nothing leaves the queue and it fills to exactly its
        // capacity.
        for (uint32_t i = 0; i < CompanionLink::kQueueCapacity; ++i) {
            ASSERT_EQ(link.enqueue(record(TargetEndMessage, kTargetEndBodySize, 0)), 0) << i;
        }
        EXPECT_EQ(link.enqueue(record(TargetEndMessage, kTargetEndBodySize, 0)), -1);
        SonarMessagePtr unmarked = record(TargetEndMessage, kTargetEndBodySize, 0);
        // A message with a cleared marker is refused even apart from the full queue, and it is
        // freed like the other.
        unmarked->header.marker = 0;
        EXPECT_EQ(link.enqueue(std::move(unmarked)), -1);
        EXPECT_EQ(link.enqueue(nullptr), -1);
        // Just the queued messages are still alive; the refused ones added nothing to the count.
        EXPECT_EQ(liveMessageCount(), liveRunning + CompanionLink::kQueueCapacity);
        link.stop();
        // stop() itself frees what is still queued. The check after the scope shows that the
        // destructor does not change the count again.
        EXPECT_EQ(liveMessageCount(), liveBefore);
    }
    EXPECT_EQ(liveMessageCount(), liveBefore);
}

TEST(TargetLinkQueue, NewClientAfterALostOneGetsTheSurveyFolderAgain) {
    TargetLink link(onLoopback(companionLinkConfig(CompanionConnection::TargetData, rowApp, rowGeneral), "GlimmarkAgain"));
    ASSERT_EQ(link.start(), 0);
    ASSERT_TRUE(startedListening(link));
    {
        CoverageStandin first(glimmarkOptions(link));
        ASSERT_TRUE(first.start());
        // Two messages are the survey folder and the keep-alive answer. Leaving the scope then
        // destroys the peer, which ends the connection.
        ASSERT_TRUE(waitUntil([&] { return first.receivedCount() >= 2; }));
    }
    // The link has to notice the loss before the target is queued, so that the target waits for
    // the second peer.
    ASSERT_TRUE(waitUntil([&] { return link.state().stats.disconnects.load() == 1; }));
    EXPECT_EQ(link.state().connected.load(), 0);
    EXPECT_EQ(link.enqueue(record(TargetStartMessage, kTargetStartBodySize, 5)), 0);

    CoverageStandin second(glimmarkOptions(link));
    ASSERT_TRUE(second.start());
    // Three this time: survey folder, keep-alive answer and the target queued in between.
    ASSERT_TRUE(waitUntil([&] { return second.receivedCount() >= 3; }));
    auto got = second.received();
    expectSurveyFolder(got[0]);
    EXPECT_EQ(link.state().stats.connects.load(), 2u);
    link.stop();
}

TEST(CompanionLaunch, StartedOnEveryPassUntilItsWindowExists) {
    // A companion that ends at once and never connects.
    test::TempDir tmp;
    // The script has no .exe ending while programFile below says companion.exe, so the launch
    // count also depends on the link finding the program under the shorter name.
    const std::string program = tmp.write("companion", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    std::atomic<bool> wanted{false};
    CompanionLinkConfig c = onLoopback(companionLinkConfig(CompanionConnection::TargetData, rowApp, rowGeneral), "Launch");
    // The flag is captured by reference, so the test can switch it between passes; it is declared
    // before the link and therefore outlives it.
    c.companionWanted = [&] { return wanted.load(); };
    c.launchFolder = tmp.path().string();
    c.programFile = "companion.exe";
    c.launchPauseMs = 1;
    TargetLink link(c);
    ASSERT_TRUE(link.createQueue());
    ASSERT_TRUE(link.begin());

    link.step();
    EXPECT_EQ(link.launchCount(), 0);  // not wanted
    wanted = true;
    for (int pass = 0; pass < 3; ++pass) link.step();
    // The script never holds the window title, so each of the three passes finds it absent and
    // launches again.
    EXPECT_EQ(link.launchCount(), 3);
    {
        // Holding the title stands for an open companion window. It is released at the end of the
        // scope.
        platform::PresenceHandle window = platform::PresenceRegistry::hold(c.windowTitle);
        ASSERT_TRUE(window.held());
        link.step();
        EXPECT_EQ(link.launchCount(), 3);  // its window exists
    }
    // The launched scripts end in their own time, so reaping is repeated until none is left.
    EXPECT_TRUE(waitUntil([&] { return link.reapCompanions() == 0; }));
    link.finish();
}

}  // namespace
}  // namespace qv::links
