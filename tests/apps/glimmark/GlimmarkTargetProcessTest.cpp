// The glimmark program as a process fed by the TargetData stand-in and asked by a coverage
// client to open a target file; its counters after SIGTERM.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TargetDataStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/support/XServer.h"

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

// The files a save writes, one of them a FIFO or a link to a file outside the target folder:
// a save that opened a FIFO as a file would wait in open() for a reader for good, the window
// dead and a termination signal never acted on; one that followed a link would write its lines
// into whatever file the link names. The operator saves the shown target (File, Save, typed
// into the window on an X server of the test's own): the target is saved, each refused file is
// refused with the writer's own message (a box for a log, a line on the standard error for the
// image) and named, what a link names is left as it was, and the program ends on SIGTERM.
TEST(GlimmarkProgram, AFileOfTheSaveThatIsAFifoOrALinkIsRefusedAndTheTargetStaysSaved) {
    struct Case {
        const char* what;
        std::vector<const char*> refused;  // in the target folder
        bool link;                         // links to files elsewhere, or FIFOs
        const char* box;                   // the writers' message box, if they have one
        const char* written;               // a file of the save written after the refused ones
    } cases[] = {
        {"the ASCII log", {"Target Log.txt"}, false, "Can't create file", nullptr},
        {"the target's image", {"Target-7-41.jpg"}, false, nullptr, "Target-7-41.htm"},
        {"both logs as links", {"Target Log.txt", "Target Log.csv"}, true, "Can't create file", "Target-7-41.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::XServer x;
        if (!x.ready()) GTEST_SKIP() << "no X server for the window: " << x.why();
        test::TargetDataStandin quorvane;
        ASSERT_TRUE(quorvane.start());
        TempDir folder;
        const std::filesystem::path saved = folder.path() / "Saved Targets";
        std::filesystem::create_directories(saved);
        std::filesystem::create_directories(folder.path() / "cand");
        std::filesystem::create_directories(folder.path() / "elsewhere");
        folder.write("target.ini", "[MAIN]\nPort=" + std::to_string(quorvane.port()) + "\ncandidatePath=" +
                                       folder.file("cand") + "\ntargetPath=" + saved.string() + "\ntargetLogName=" +
                                       (saved / "Target Log").string() +
                                       "\nASCIILog=1\nExcelLog=1\nSequenceNumber=7\nNextTarget=41\n[COVERAGE]\n"
                                       "Port=0\nHost=127.0.0.1\n");
        constexpr const char* kOutside = "someone else's file\n";
        for (const char* name : c.refused) {
            if (c.link) {
                const std::string outside = folder.file("elsewhere/" + std::string(name));
                folder.write("elsewhere/" + std::string(name), kOutside);
                std::filesystem::create_symlink(outside, saved / name);
            } else {
                ASSERT_EQ(::mkfifo((saved / name).c_str(), 0644), 0);
            }
        }

        ChildProgram glimmark(GLIMMARK_PROGRAM, folder, "glimmark", {},
                              {x.environment(), "QT_QPA_PLATFORM=xcb"});
        ASSERT_TRUE(glimmark.started());
        ASSERT_TRUE(waitUntil([&] { return quorvane.clientConnected(); }, 30'000)) << glimmark.err();
        quorvane.send(test::ScriptedTarget{});
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(folder.file("cand/Candidate1.cdt")); }, 30'000));
        std::optional<std::string> window;
        ASSERT_TRUE(waitUntil([&] { return (window = x.window("Quorvane Glimmark")).has_value(); }, 30'000))
            << glimmark.err();

        // File, Save; typed again while nothing was saved (a key typed before the menu opened).
        // No Escape to shut a menu left open: outside a menu it ends the window, and with it
        // the program; a File menu still open takes the second Alt+F as the one it shows.
        const std::filesystem::path target = saved / "Target-7-41.tgt";
        EXPECT_TRUE(waitUntil(
            [&] {
                if (std::filesystem::exists(target)) return true;
                x.type(*window, "alt+f s");
                return waitUntil([&] { return std::filesystem::exists(target); }, 2'000);
            },
            60'000))
            << "the target was not saved: " << glimmark.err();

        // One box for each refused log, the next shown once the last is answered.
        for (size_t i = 0; c.box && i < c.refused.size(); ++i) {
            std::optional<std::string> box;
            EXPECT_TRUE(waitUntil([&] { return (box = x.window(c.box)).has_value(); }, 30'000))
                << "no message " << i + 1 << ": " << glimmark.err();
            if (box) x.type(*box, "Return");
            EXPECT_TRUE(waitUntil([&] { return x.window(c.box) != box; }, 30'000)) << "the box stays";
        }
        if (c.written) {
            EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(saved / c.written); }, 30'000))
                << "the save stopped at a refused file: " << glimmark.err();
        }
        for (const char* name : c.refused) {
            const std::string named = std::string(name) + (c.link ? " is a symbolic link" : " is a FIFO");
            EXPECT_TRUE(waitUntil([&] { return glimmark.err().find(named) != std::string::npos; }, 30'000))
                << glimmark.err();
        }
        glimmark.signal(SIGTERM);
        EXPECT_EQ(glimmark.waitForExit(30'000), 0) << "SIGTERM did not end the program: " << glimmark.err();
        for (const char* name : c.refused) {
            struct stat st {};
            EXPECT_TRUE(::lstat((saved / name).c_str(), &st) == 0 && (c.link ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode)))
                << name << " was replaced";
            if (c.link) {
                EXPECT_EQ(TempDir::read(folder.file("elsewhere/" + std::string(name))), kOutside) << name;
            }
        }
        EXPECT_TRUE(std::filesystem::exists(target));
    }
}

}  // namespace
}  // namespace qv
