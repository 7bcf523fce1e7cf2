// The glimmark program as a process: its settings after a termination signal, the name it
// holds, a second copy ending quietly, and Quorvane starting it and feeding its link.
#include <gtest/gtest.h>


#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::ChildProgram;
using test::TempDir;
using test::waitUntil;

constexpr const char* kTitle = "Quorvane Glimmark";

// True when a TCP connection to this loopback port is established (from /proc/net/tcp).
bool connectedTo(uint16_t port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);  // the column names
    while (std::getline(tcp, line)) {
        std::istringstream in(line);
        std::string slot, local, remote, state;
        in >> slot >> local >> remote >> state;
        const size_t colon = remote.find(':');
        if (colon == std::string::npos || state != "01") continue;
        if (std::stoul(remote.substr(colon + 1), nullptr, 16) == port) return true;
    }
    return false;
}

bool hasKeys(const std::string& ini, const std::string& section, std::initializer_list<const char*> keys) {
    const size_t at = ini.find("[" + section + "]");
    if (at == std::string::npos) return false;
    for (const char* k : keys) {
        if (ini.find(std::string("\n") + k + "=", at) == std::string::npos) return false;
    }
    return true;
}

TEST(GlimmarkProgram, HoldsItsNameAndWritesItsSettingsOnSigterm) {
    TempDir folder;
    // Nobody serves it (held, so no parallel test's listener takes it): the link retries quietly.
    const test::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const uint16_t port = refusing.port();
    folder.write("target.ini", "[MAIN]\nPort=" + std::to_string(port) + "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
    ChildProgram glimmark(GLIMMARK_PROGRAM, folder, "glimmark");
    ASSERT_TRUE(glimmark.started());
    ASSERT_TRUE(waitUntil([] { return platform::PresenceRegistry::isHeld(kTitle); }, 30'000)) << glimmark.err();

    TempDir other;
    ChildProgram second(GLIMMARK_PROGRAM, other, "second");
    EXPECT_EQ(second.waitForExit(30'000), 0);
    EXPECT_FALSE(std::filesystem::exists(other.file("target.ini")));  // ended before reading anything

    glimmark.signal(SIGTERM);
    EXPECT_EQ(glimmark.waitForExit(30'000), 0) << glimmark.err();
    EXPECT_FALSE(platform::PresenceRegistry::isHeld(kTitle));
    const std::string ini = TempDir::read(folder.file("target.ini"));
    EXPECT_TRUE(hasKeys(ini, "MAIN", {"targetPath", "NextTarget", "NextCandidate", "nalvoTargetName", "VARDON",
                                      "HeadingSource"}))
        << ini;
    EXPECT_TRUE(hasKeys(ini, "MainPosition", {"length", "status", "left", "bottom"})) << ini;
    EXPECT_NE(ini.find("targetPath=D:\\Targets"), std::string::npos) << ini;
    EXPECT_NE(glimmark.out().find("glimmark: 0 connections, 0 targets received, 0 candidates stored"),
              std::string::npos)
        << glimmark.out();
}

TEST(GlimmarkProgram, QuorvaneStartsItAndItsLinkConnects) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const uint16_t targetPort = test::freeLoopbackPort();
    TempDir folder;
    folder.write("systemType.ncf", "4");
    folder.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[General]\nTargetLogging=1\n" +
                                               test::topsidePortsAnyFree({.targetData = targetPort}));
    folder.write("target.ini", "[MAIN]\nPort=" + std::to_string(targetPort) + "\ncandidatePath=" + folder.file("cand") +
                                   "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
    // Every glimmark Quorvane starts is ended with the test, whatever happens.
    std::set<pid_t> seen;
    struct EndAll {
        std::set<pid_t>& pids;
        ~EndAll() {
            for (pid_t p : pids) ::kill(p, SIGKILL);
        }
    } endAll{seen};
    ChildProgram quorvane(QUORVANE_PROGRAM, folder, "quorvane");
    ASSERT_TRUE(quorvane.started());
    auto glimmarksOfQuorvane = [&] {
        std::vector<pid_t> now = test::processesNamedIn("glimmark", folder.path().string());
        seen.insert(now.begin(), now.end());
        return now;
    };

    // Quorvane starts glimmark from its own folder; glimmark takes the name. A copy started
    // while the first had not yet taken it ends at once: the one left is the holder.
    std::vector<pid_t> glimmarks;
    ASSERT_TRUE(waitUntil(
        [&] {
            glimmarks = glimmarksOfQuorvane();
            return glimmarks.size() == 1 && platform::PresenceRegistry::isHeld(kTitle);
        },
        60'000))
        << quorvane.err();
    const pid_t first = glimmarks.front();
    // Its link connects to Quorvane's target port.
    ASSERT_TRUE(waitUntil([&] { return connectedTo(targetPort); }, 30'000));
    ::kill(first, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return !test::processAlive(first); }, 30'000));
    const std::string ini = TempDir::read(folder.file("target.ini"));
    EXPECT_TRUE(hasKeys(ini, "MAIN", {"NextTarget", "NextCandidate", "VARDON"})) << ini << quorvane.err();
    EXPECT_TRUE(hasKeys(ini, "MainPosition", {"left", "status"})) << ini;

    // While logging is on Quorvane starts it again; once that one holds the name no further
    // copy is started, so both programs can be ended in turn.
    std::vector<pid_t> again;
    ASSERT_TRUE(waitUntil(
        [&] {
            again = glimmarksOfQuorvane();
            return !again.empty() && platform::PresenceRegistry::isHeld(kTitle);
        },
        60'000));
    quorvane.signal(SIGTERM);
    EXPECT_EQ(quorvane.waitForExit(60'000), 0) << quorvane.err();
    for (pid_t p : again) ::kill(p, SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return !platform::PresenceRegistry::isHeld(kTitle); }, 30'000));
    for (pid_t p : again) EXPECT_TRUE(waitUntil([&] { return !test::processAlive(p); }, 30'000));
    // The first glimmark's closing line, in the output it inherited from Quorvane.
    const std::string out = quorvane.out();
    EXPECT_NE(out.find("glimmark: 1 connections"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv
