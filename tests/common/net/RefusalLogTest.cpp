#include "common/net/RefusalLog.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <string>
#include <vector>

#include "tests/support/Wait.h"

namespace qv::net {
namespace {

sockaddr_in peerAt(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET, address, &a.sin_addr), 1);
    return a;
}

// One line per port and kind, at most one a minute, naming the peer; what was held back in the
// minute is counted into the next line.
TEST(RefusalLog, OneLinePerPortAndKindAMinuteNamingThePeer) {
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    RefusalLog log("prog");
    std::vector<std::string> lines;
    log.setSink([&](const std::string& line) { lines.push_back(line); });
    struct Row {
        int64_t afterMs;  // the fake clock moved on before the refusal
        uint16_t port;
        Refusal kind;
        const char* peer;
        const char* said;  // null: held back
    };
    const Row rows[] = {
        {0, 1900, Refusal::BadBytes, "10.0.0.5", "prog: port 1900: bad bytes from 10.0.0.5:4000"},
        {1000, 1900, Refusal::BadBytes, "10.0.0.6", nullptr},
        {0, 1900, Refusal::HugeLength, "10.0.0.5", "prog: port 1900: a huge length from 10.0.0.5:4000"},
        {0, 1901, Refusal::BadBytes, "10.0.0.5", "prog: port 1901: bad bytes from 10.0.0.5:4000"},
        {0, 1900, Refusal::CutMessage, "10.0.0.7", "prog: port 1900: a cut message from 10.0.0.7:4000"},
        {0, 1900, Refusal::TooManyConnections, "10.0.0.8",
         "prog: port 1900: too many connections from 10.0.0.8:4000"},
        {57'000, 1900, Refusal::BadBytes, "10.0.0.6", nullptr},
        {1'999, 1900, Refusal::BadBytes, "10.0.0.6", nullptr},
        // A minute after the line: said, with the three held back.
        {1, 1900, Refusal::BadBytes, "10.0.0.6", "prog: port 1900: bad bytes from 10.0.0.6:4000 (3 more since the last line)"},
        {0, 1900, Refusal::BadBytes, "10.0.0.6", nullptr},
        // The cut message was said 59 s ago.
        {0, 1900, Refusal::CutMessage, "10.0.0.7", nullptr},
        {60'000, 1900, Refusal::BadBytes, "10.0.0.6", "prog: port 1900: bad bytes from 10.0.0.6:4000 (1 more since the last line)"},
        {0, 1900, Refusal::CutMessage, "10.0.0.5", "prog: port 1900: a cut message from 10.0.0.5:4000 (1 more since the last line)"},
    };
    for (const Row& row : rows) {
        clock.advance(row.afterMs);
        lines.clear();
        const bool said = log.say(row.port, row.kind, peerAt(row.peer, 4000));
        SCOPED_TRACE(std::string(RefusalLog::kindText(row.kind)) + " at +" + std::to_string(row.afterMs));
        EXPECT_EQ(said, row.said != nullptr);
        EXPECT_EQ(lines, row.said ? std::vector<std::string>{row.said} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace qv::net
