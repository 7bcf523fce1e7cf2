// The glimmark program as a process fed by the TargetData stand-in and asked by a coverage
// client to open a target file; its counters after SIGTERM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/messages/MessageTypes.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TargetDataStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::ChildProgram;
using test::TempDir;
using test::waitUntil;

TEST(GlimmarkProgram, TakesATargetOpensAFileOnRequestAndKeepsItsCounters) {
    test::TargetDataStandin quorvane;
    ASSERT_TRUE(quorvane.start());
    const uint16_t coveragePort = test::freeLoopbackPort();
    TempDir folder;
    std::filesystem::create_directories(folder.path() / "cand");
    std::filesystem::create_directories(folder.path() / "targets");
    folder.write("target.ini", "[MAIN]\nPort=" + std::to_string(quorvane.port()) + "\ncandidatePath=" +
                                   folder.file("cand") + "\ntargetPath=" + folder.file("targets") + "\ntargetLogName=" +
                                   folder.file("log") + "\n[COVERAGE]\nPort=" + std::to_string(coveragePort) +
                                   "\nHost=127.0.0.1\n");
    ChildProgram glimmark(GLIMMARK_PROGRAM, folder, "glimmark");
    ASSERT_TRUE(glimmark.started());
    ASSERT_TRUE(waitUntil([&] { return quorvane.clientConnected(); }, 30'000)) << glimmark.err();
    quorvane.send(test::ScriptedTarget{});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(folder.file("cand/Candidate1.cdt")); }, 30'000));

    // A coverage client asks for a saved target file.
    std::filesystem::copy_file(folder.file("cand/Candidate1.cdt"), folder.file("targets/Target-1-1.tgt"));
    standin::CoverageStandinOptions o;
    o.port = coveragePort;
    o.holdPresence = false;
    o.keepAliveIntervalMs = 0;
    standin::CoverageStandin client(o);
    ASSERT_TRUE(client.start());
    SonarMessagePtr open = makeMessage(TargetOpenMessage, kTargetOpenPathOffset + 512);
    const std::string path = folder.file("targets/Target-1-1.tgt");
    std::memcpy(open->body().data() + kTargetOpenPathOffset, path.data(), path.size());
    ASSERT_TRUE(waitUntil([&] { return client.connected(); }, 30'000));
    client.send(*open);
    // A keep-alive of its own after the open: the program reads one connection in order, so its
    // answer to this one (the answer to the keep-alive of the connection may come before the
    // open is read) says the open was taken.
    constexpr int32_t kProbe = 4242;
    SonarMessagePtr probe = makeMessage(KeepAliveMessage, kKeepAliveBodySize);
    std::memcpy(probe->body().data(), &kProbe, sizeof kProbe);
    client.send(*probe);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const standin::PeerMessage& m : client.received()) {
                if (m.header.type == KeepAliveMessage && m.firstWord() == kProbe) return true;
            }
            return false;
        },
        30'000));
    client.stop();

    glimmark.signal(SIGTERM);
    EXPECT_EQ(glimmark.waitForExit(30'000), 0) << glimmark.err();
    EXPECT_NE(glimmark.out().find("1 targets received, 1 candidates stored, 1 targets opened"), std::string::npos)
        << glimmark.out();
    const std::string ini = TempDir::read(folder.file("target.ini"));
    EXPECT_NE(ini.find("NextCandidate=2"), std::string::npos) << ini;
    EXPECT_NE(ini.find("NextTarget=1"), std::string::npos) << ini;
}

}  // namespace
}  // namespace qv
