#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/links/CoverageFeed.h"
#include "platform/PresenceRegistry.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::links {
namespace {

// What the rows read; the tests replace the rows' own sources where it matters.
COkarn2App rowApp;
GeneralSettings rowGeneral{rowApp};

using test::waitUntil;

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The coverage link of these tests: it wants its companion, the stand-in program built beside
// the tests, under a title of its own, and listens on `port` (0: one the system picks).
CompanionLinkConfig launchConfig(const std::string& title, uint16_t port = 0) {
    CompanionLinkConfig c = companionLinkConfig(CompanionConnection::CoverageMap, rowApp, rowGeneral, [] { return SurveyFolderTexts{}; });
    c.windowTitle = "QuorvaneCoverageMapper-" + title + "-" + std::to_string(::getpid());
    c.companionWanted = [] { return true; };
    c.connection = [port] {
        net::ConnectionSettings lc;
        lc.hostName = "127.0.0.1";
        lc.port = port;
        return lc;
    };
    c.launchFolder = QV_PROGRAM_DIR;
    return c;
}

TEST(CoverageLaunch, AbsentMapperIsStartedFedAndToldToShutDown) {
    test::TempDir tmp;
    const std::string log = tmp.file("mapper.log");
    CompanionLinkConfig c = launchConfig("launch-test");
    c.extraLaunchArgs = {"--log", log, "--keep-alive-ms", "0", "--give-up-ms", "30000"};
    ASSERT_FALSE(platform::PresenceRegistry::isHeld(c.windowTitle));

    CoverageFeed feed(c);
    ASSERT_EQ(feed.start(), 0);
    ASSERT_TRUE(waitUntil([&] { return feed.state().connected.load() == 1; }, 30'000));
    EXPECT_GE(feed.launchCount(), 1);
    EXPECT_TRUE(platform::PresenceRegistry::isHeld(c.windowTitle));

    for (int32_t i = 0; i < 2; ++i) {
        SonarMessagePtr m = makeMessage(CoverageRecordMessage, kCoverageRecordBodySize, CommandReply);
        std::memcpy(m->body().data(), &i, sizeof i);
        ASSERT_EQ(feed.enqueue(std::move(m)), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return lines(log).size() >= 4; }, 30'000));
    feed.stop();
    // The stand-in ends on the shutdown message: its title is free and it was reaped.
    ASSERT_TRUE(waitUntil([&] { return !platform::PresenceRegistry::isHeld(c.windowTitle); }, 30'000));
    ASSERT_TRUE(waitUntil([&] { return feed.reapCompanions() == 0; }, 30'000));

    // type, command type, body size, first body word.
    EXPECT_EQ(lines(log), (std::vector<std::string>{"6000 0 512 0", "41 2 4 1", "1341 2 100 0", "1341 2 100 1",
                                                     "25 0 4 0"}));
}

// A companion that never reaches the link (here: told to connect to a port where nobody
// listens) never gets the ShutdownMessage: the link ends it when it stops, and it is reaped.
TEST(CoverageLaunch, ACompanionThatNeverConnectedEndsWithTheLink) {
    CompanionLinkConfig c = launchConfig("never");
    c.extraLaunchArgs = {"--port", std::to_string(test::freeLoopbackPort()), "--keep-alive-ms", "0"};
    CoverageFeed feed(c);
    ASSERT_EQ(feed.start(), 0);
    ASSERT_TRUE(waitUntil([&] { return feed.launchCount() >= 1 && platform::PresenceRegistry::isHeld(c.windowTitle); }, 30'000));
    const std::vector<pid_t> started = feed.companions();
    ASSERT_FALSE(started.empty());
    feed.stop();
    EXPECT_EQ(feed.reapCompanions(), 0);
    for (pid_t pid : started) EXPECT_FALSE(test::processAlive(pid)) << pid;
    EXPECT_FALSE(platform::PresenceRegistry::isHeld(c.windowTitle));
}

// A link that could not open its listening port has nothing to tell a companion: it starts none.
TEST(CoverageLaunch, NoCompanionIsStartedWithoutAListeningPort) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    CompanionLink link(launchConfig("noport", ntohs(a.sin_port)));
    ASSERT_TRUE(link.createQueue());
    ASSERT_TRUE(link.begin());
    for (int i = 0; i < 3; ++i) link.step();
    EXPECT_EQ(link.launchCount(), 0);
    link.finish();
    ::close(holder);
}

}  // namespace
}  // namespace qv::links
