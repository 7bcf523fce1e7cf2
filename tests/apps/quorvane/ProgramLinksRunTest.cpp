// The quorvane program as a process with the links to outside peers that it opens besides the
// sonar's: the towfish diagnostics link and the topside links to peer programs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "common/messages/MessageTypes.h"
#include "standins/diagnostics/DiagStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/Wait.h"
#include "tests/support/StandinLinks.h"

namespace qv {
namespace {

// Type 4, as the other runs of this test program: they run one after the other.
constexpr const char* kType = "4";

TEST(QuorvaneLinks, TheDiagnosticsLinkPollsTheInterfaceAndClosesAtExit) {
    standin::SonarStandinOptions sonarOptions;
    sonarOptions.model.sonarType = 1;
    standin::SonarStandin sonar(sonarOptions);
    ASSERT_TRUE(sonar.start());
    standin::DiagStandin diag;
    ASSERT_TRUE(diag.start());

    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg",
                 "[General]\nRemoteDiagnostic=1\nHalvernPort=0\n"
                 "[MessageDiagnosticIO]\nHostName=127.0.0.1\nPort=" + std::to_string(diag.port()) +
                     "\n" + test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane");
    ASSERT_TRUE(program.started());

    // The first query at connect, the next 2 s after the reply.
    ASSERT_TRUE(test::waitUntil([&] { return diag.queryCount() >= 2; }, 30'000)) << program.err();
    EXPECT_TRUE(diag.connected());
    EXPECT_EQ(diag.commands().size(), 2u);  // fish power and trigger, once, on the first reply

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
    EXPECT_TRUE(test::waitUntil([&] { return diag.connectionsEnded() == 1 && !diag.connected(); }, 10'000));
}

TEST(QuorvaneLinks, ATopsidePeerReceivesTheSonarsPings) {
    standin::SonarStandinOptions sonarOptions;
    sonarOptions.model.sonarType = 1;
    standin::SonarStandin sonar(sonarOptions);
    ASSERT_TRUE(sonar.start());
    // Both numbers are picked before the start, since the settings, the expected output line and
    // the peer must all name the same ports.
    const uint16_t commandPort = test::freeLoopbackPort(), dataPort = test::freeLoopbackPort();

    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg",
                 "[MessageTopsideCommand]\nPort=" + std::to_string(commandPort) + "\n[MessageTopsideData]\nPort=" +
                     std::to_string(dataPort) +
                     "\n[MessageSBTopsideCommand]\nPort=0\n[MessageSBTopsideData]\nPort=0\n" +
                     test::sonarLinkSections(sonar));
    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane");
    ASSERT_TRUE(program.started());
    // Pings streamed later need this data connection to travel on, so the test goes no further
    // until it is up.
    ASSERT_TRUE(test::waitUntil([&] { return sonar.connected(standin::SonarPort::Data); }, 30'000)) << program.err();

    // The program says which ports it serves.
    const std::string served = "quorvane: topside link 0 serves command port " + std::to_string(commandPort) +
                               ", data port " + std::to_string(dataPort) + "\n";
    EXPECT_TRUE(test::waitUntil([&] { return program.out().find(served) != std::string::npos; }, 30'000))
        << program.out();

    test::TopsidePeer peer(commandPort, dataPort);
    // The whole connect is tried again until it succeeds, so one early refusal does not fail the
    // test.
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect(); }, 30'000));
    // The first exchange makes the link connected with the default pairs requested.
    peer.sendWord(test::PeerPort::Command, KeepAliveMessage, CommandGet, 1);
    ASSERT_TRUE(peer.waitFor(test::PeerPort::Command, KeepAliveMessage, 0, 30'000)) << program.err();
    // Streaming begins only after the keep-alive reply; pings sent earlier could go by before the
    // link had anything requested for this peer.
    sonar.streamCompactPings({});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const auto& m : peer.received(test::PeerPort::Data))
                if (m.type() == SonarDataMessage || m.type() == CompactSonarDataMessage) return true;
            return false;
        },
        30'000))
        << program.err();
    // First and last position agree when the line stands in the output once. They would also agree
    // if it were missing, both being npos, so this check relies on the wait for the line above.
    EXPECT_EQ(program.out().find(served), program.out().rfind(served)) << "said once";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
    EXPECT_TRUE(test::waitUntil([&] { return !peer.connected(test::PeerPort::Data); }, 10'000));
}

// A loopback port that another program listens on, until released.
class HeldPort {
public:
    // Binds to port 0, which lets the system choose a free port, then reads the chosen number back
    // with getsockname. The steps are chained, so a failure in any of them leaves port_ at 0,
    // which the test checks before using the port.
    HeldPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd_, 1) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~HeldPort() { release(); }
    // A copy would own the same descriptor, and the second destructor would close a number that
    // may by then belong to something else.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    uint16_t port() const { return port_; }
    // May be called more than once: fd_ becomes -1 after the close, so the destructor does nothing
    // after an early release. port_ keeps its value, because the test still needs the number once
    // the port is free.
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Each search resumes one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Makes a single attempt and closes the connection at once; callers that must wait for a listener
// poll it. The system completes a loopback connect from the listen queue, so true means that
// someone listens on the port, not that the connection was accepted or answered.
bool connectsTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// A port another program holds at start is said once on stderr, however often the link
// tries again, and served (and reported) as soon as it is free.
TEST(QuorvaneLinks, APortThatIsHeldIsSaidOnceAndServedOnceFree) {
    standin::SonarStandinOptions sonarOptions;
    sonarOptions.model.sonarType = 1;
    standin::SonarStandin sonar(sonarOptions);
    ASSERT_TRUE(sonar.start());
    HeldPort command, target;
    ASSERT_NE(command.port(), 0);
    ASSERT_NE(target.port(), 0);
    // Only the command port of the topside pair is held; the data port stays free, so the refusal
    // of the pair comes from the command port alone.
    const uint16_t dataPort = test::freeLoopbackPort();

    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg",
                 "[MessageTopsideCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(command.port()) +
                     "\n[MessageTopsideData]\nHostName=127.0.0.1\nPort=" + std::to_string(dataPort) +
                     "\n[MessageTargetData]\nHostName=127.0.0.1\nPort=" + std::to_string(target.port()) +
                     "\n" + test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane");
    ASSERT_TRUE(program.started());

    // The expected lines end with the system's text for EADDRINUSE and a newline, so a bind that
    // fails for another reason does not match.
    const std::string commandLine = "quorvane: topside link 0 cannot listen on command port " +
                                    std::to_string(command.port()) + ": Address already in use\n";
    const std::string targetLine = "quorvane: Glimmark link cannot listen on port " + std::to_string(target.port()) +
                                   ": Address already in use\n";
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // One snapshot serves both searches. The two links may report in either order, so the
            // wait ends only when both lines are there.
            const std::string err = program.err();
            return err.find(commandLine) != std::string::npos && err.find(targetLine) != std::string::npos;
        },
        30'000))
        << program.err();
    // A free data port is not enough for the link to report itself as served while its command
    // port is held.
    EXPECT_EQ(program.out().find("quorvane: topside link 0 serves"), std::string::npos) << program.out();

    command.release();
    target.release();
    const std::string served = "quorvane: topside link 0 serves command port " + std::to_string(command.port()) +
                               ", data port " + std::to_string(dataPort) + "\n";
    EXPECT_TRUE(test::waitUntil([&] { return program.out().find(served) != std::string::npos; }, 30'000))
        << program.out();
    // Connecting and exchanging a keep-alive shows that the released port really works, beyond the
    // line that reports it.
    test::TopsidePeer peer(command.port(), dataPort);
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect(); }, 30'000));
    peer.sendWord(test::PeerPort::Command, KeepAliveMessage, CommandGet, 1);
    ASSERT_TRUE(peer.waitFor(test::PeerPort::Command, KeepAliveMessage, 0, 30'000)) << program.err();
    // The test expects no output line for this link, so it probes the port itself until the link's
    // next try has taken it.
    EXPECT_TRUE(test::waitUntil([&] { return connectsTo(target.port()); }, 30'000)) << "the Glimmark link listens";

    // Counted only after both ports are served, so every failed try in between is covered. The
    // third count, 2 for the two links together, also catches a "cannot listen" line with another
    // port or reason, which the exact searches would miss.
    EXPECT_EQ(occurrences(program.err(), commandLine), 1u) << program.err();
    EXPECT_EQ(occurrences(program.err(), targetLine), 1u) << program.err();
    EXPECT_EQ(occurrences(program.err(), "cannot listen"), 2u) << program.err();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
}

// A link named with 0.0.0.0 and the program's own topside command port, which listens on
// 127.0.0.1 only: the connection would reach the program itself (a connect to 0.0.0.0 goes to
// this computer), talking to itself unseen. Each kind of client, run in the program against the
// stand-ins, is refused with one line naming the address as given, and the program ends on
// SIGTERM as usual.
TEST(QuorvaneLinks, ALinkToZeroZeroZeroZeroAndTheProgramsOwnPortIsRefused) {
    struct Case {
        const char* link;
        const char* who;
        // The settings that point the link at address:port.
        std::string (*sections)(const std::string& address, uint16_t port, const standin::SonarStandin& sonar);
    } cases[] = {
        {"the diagnostics link", "diagnostics link",
         [](const std::string& address, uint16_t port, const standin::SonarStandin& sonar) {
             return "[General]\nRemoteDiagnostic=1\nHalvernPort=0\n[MessageDiagnosticIO]\nHostName=" + address +
                    "\nPort=" + std::to_string(port) + "\n" + test::sonarLinkSections(sonar);
         }},
        {"the sonar command link", "sonar link",
         [](const std::string& address, uint16_t port, const standin::SonarStandin& sonar) {
             return "[MessageSonarCommand]\nHostName=" + address + "\nPort=" + std::to_string(port) +
                    "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.dataPort()) + "\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        standin::SonarStandinOptions sonarOptions;
        sonarOptions.model.sonarType = 1;
        standin::SonarStandin sonar(sonarOptions);
        ASSERT_TRUE(sonar.start());
        const uint16_t own = test::freeLoopbackPort();
        test::TempDir folder;
        folder.write("systemType.ncf", kType);
        folder.write("QuorvaneLastCalvex.Okg", "[MessageTopsideCommand]\nHostName=127.0.0.1\nPort=" +
                                                   std::to_string(own) + "\n" + c.sections("0.0.0.0", own, sonar) +
                                                   test::topsidePortsAnyFree());
        test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane");
        ASSERT_TRUE(program.started());
        const std::string served = "quorvane: topside link 0 serves command port " + std::to_string(own);
        // Establishes first that the port is indeed the program's own, so that the refusal below
        // is about a port it listens on.
        ASSERT_TRUE(test::waitUntil([&] { return program.out().find(served) != std::string::npos; }, 30'000))
            << program.out() << program.err();
        const std::string refused = std::string("quorvane: ") + c.who + " refused: 0.0.0.0:" + std::to_string(own) +
                                    " is a port this program listens on\n";
        EXPECT_TRUE(test::waitUntil([&] { return program.err().find(refused) != std::string::npos; }, 30'000))
            << program.err();
        // The sonar's data link runs on meanwhile.
        EXPECT_TRUE(test::waitUntil([&] { return sonar.connected(standin::SonarPort::Data); }, 30'000));
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
        // Read again after the process has ended, so a second refusal printed late in the run or
        // during shutdown would be seen.
        const std::string err = program.err();
        EXPECT_EQ(err.find(refused), err.rfind(refused)) << "said once: " << err;
    }
}

}  // namespace
}  // namespace qv
