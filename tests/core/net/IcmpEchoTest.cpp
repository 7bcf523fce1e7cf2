// The ICMP echo: the request bytes and their checksum, the address reading, which packets
// count as the answer, an echo of this computer, a host named rather than numbered, and a
// socket that cannot be had.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/net/IcmpEcho.h"

namespace qv::net {
namespace {

TEST(IcmpEcho, TheRequestBytesAndTheirChecksum) {
    for (const uint16_t sequence : {uint16_t{0}, uint16_t{1}, uint16_t{0x1234}, uint16_t{0xFFFF}}) {
        const auto p = buildEchoRequest(sequence);
        EXPECT_EQ(p[0], 8);  // echo request
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[4] << 8 | p[5], 0);  // identifier
        EXPECT_EQ(p[6] << 8 | p[7], sequence);
        for (int i = 8; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;
        for (int i = 0; i < 28; ++i) EXPECT_EQ(p[12 + i], 0x20 + i) << i;
        for (int i = 40; i < 44; ++i) EXPECT_EQ(p[i], 0) << i;
        // The receiver's sum over the covered bytes (and over all, the tail being zero) is zero.
        EXPECT_EQ(internetChecksum(p.data(), kEchoChecksumBytes), 0) << sequence;
        EXPECT_EQ(internetChecksum(p.data(), kEchoRequestSize), 0) << sequence;
    }
}

TEST(IcmpEcho, InternetChecksumOfKnownWords) {
    // RFC 1071's example words sum to 0xddf2; an odd last byte is padded with zero.
    const uint8_t words[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(internetChecksum(words, 8), 0xFFFF - 0xddf2);
    const uint8_t odd[] = {0x12, 0x34, 0x56};
    EXPECT_EQ(internetChecksum(odd, 3), 0xFFFF - (0x1234 + 0x5600));
    EXPECT_EQ(internetChecksum(words, 0), -1);
    EXPECT_EQ(internetChecksum(words, -4), -1);
}

TEST(IcmpEcho, AddressesAreFourNumbersUpTo255) {
    struct Case {
        const char* text;
        const char* expected;  // null: refused
    };
    for (const Case c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"192.168.100.40", "192.168.100.40"},
                         Case{"255.255.255.255", "255.255.255.255"}, Case{"010.0.0.9", "10.0.0.9"},
                         Case{"300.1.1.1", nullptr}, Case{"1.2.3.256", nullptr}, Case{"1.2.3", nullptr},
                         Case{"1.2.3.4.5", nullptr}, Case{"1..2.3", nullptr}, Case{"-1.2.3.4", nullptr},
                         Case{"1.2.3.4 ", nullptr}, Case{"0001.2.3.4", nullptr}, Case{"a.b.c.d", nullptr},
                         Case{"", nullptr}, Case{"sonar.local", nullptr}}) {
        const auto parsed = parseIpv4Address(c.text);
        if (!c.expected) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, ::inet_addr(c.expected)) << c.text;
    }
}

// An ICMP message of type, identifier and sequence, with an IPv4 header of ihl words in
// front when ihl is not 0.
std::vector<uint8_t> packet(uint8_t type, uint16_t identifier, uint16_t sequence, int ihl = 0) {
    std::vector<uint8_t> p(static_cast<size_t>(ihl) * 4, 0);
    if (ihl) p[0] = static_cast<uint8_t>(0x40 | ihl);
    const std::vector<uint8_t> icmp = {type, 0, 0, 0, static_cast<uint8_t>(identifier >> 8),
                                       static_cast<uint8_t>(identifier), static_cast<uint8_t>(sequence >> 8),
                                       static_cast<uint8_t>(sequence), 0x20, 0x21};
    p.insert(p.end(), icmp.begin(), icmp.end());
    return p;
}

TEST(IcmpEcho, OnlyTheExpectedEchoReplyIsTheAnswer) {
    const in_addr_t host = ::inet_addr("192.168.100.10");
    const EchoExpectation expected{host, 0x4d2, 7};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        in_addr_t from;
        int result;
    };
    const Case cases[] = {
        {"echo reply", packet(0, 0x4d2, 7), host, 7},
        {"behind a 20-byte IPv4 header", packet(0, 0x4d2, 7, 5), host, 7},
        {"behind an IPv4 header with options", packet(0, 0x4d2, 7, 6), host, 7},
        {"destination unreachable", packet(3, 0x4d2, 7, 5), host, -1},
        {"our own request seen on a raw socket", packet(8, 0x4d2, 7, 5), host, -1},
        {"another program's identifier", packet(0, 0x4d3, 7), host, -1},
        {"a late reply to an earlier request", packet(0, 0x4d2, 6), host, -1},
        {"from another host", packet(0, 0x4d2, 7), ::inet_addr("192.168.100.11"), -1},
        {"cut short", std::vector<uint8_t>(7, 0), host, -1},
        {"header without its message", std::vector<uint8_t>{0x45, 0, 0, 0}, host, -1},
        {"empty", {}, host, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(echoReplySequence(c.bytes, c.from, expected), c.result) << c.what;
}

TEST(IcmpEcho, AnEchoOfThisComputerAnswersWithTheSequenceSent) {
    IcmpEcho echo;
    const int opened = echo.openIcmpSocket(kEchoTimeoutMs);
    if (opened < 0) GTEST_SKIP() << "neither an ICMP datagram nor a raw socket can be had here: error " << -opened;
    echo.closeIcmpSocket(0);
    EXPECT_EQ(echo.pingHost("127.0.0.1"), 0);
    EXPECT_EQ(echo.pingHost("127.0.0.1"), 1);
    EXPECT_FALSE(echo.socketOpen());
    EXPECT_EQ(echo.nextSequence(), 2);
}

TEST(IcmpEcho, AFailedSendClosesTheSocket) {
    IcmpEcho echo;
    const int opened = echo.openIcmpSocket(kEchoTimeoutMs);
    if (opened < 0) GTEST_SKIP() << "neither an ICMP datagram nor a raw socket can be had here: error " << -opened;
    // The broadcast address needs SO_BROADCAST, which the echo never asks for.
    EXPECT_LT(echo.sendEchoRequest(::inet_addr("255.255.255.255"), kEchoPort), 0);
    EXPECT_FALSE(echo.socketOpen());
    EXPECT_LT(echo.receiveEchoReply(), 0);
}

TEST(IcmpEcho, WithoutTheRightToOpenASocketAnErrorComesBackAndNothingElseHappens) {
    int opens = 0;
    IcmpEcho echo([&](int, int, int) {
        ++opens;
        errno = EPERM;
        return -1;
    });
    EXPECT_EQ(echo.pingHost("127.0.0.1"), -EPERM);
    EXPECT_EQ(opens, 2);  // the datagram kind, then the raw kind
    EXPECT_FALSE(echo.socketOpen());
    EXPECT_EQ(echo.nextSequence(), 0);  // no request was made
}

TEST(IcmpEcho, ATextThatResolvesToNoAddressIsRefusedBeforeAnythingIsOpened) {
    int opens = 0;
    std::vector<std::string> asked;
    IcmpEcho echo(
        [&](int domain, int type, int protocol) {
            ++opens;
            return ::socket(domain, type, protocol);
        },
        [&](const std::string& host) -> std::optional<in_addr> {
            asked.push_back(host);
            return std::nullopt;
        });
    EXPECT_EQ(echo.pingHost("300.1.1.1"), -EINVAL);
    EXPECT_EQ(echo.pingHost(""), -EINVAL);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(echo.nextSequence(), 0);
    EXPECT_EQ(asked, std::vector<std::string>{"300.1.1.1"});  // nothing to look up for no text
}

// A sonar named in the link settings is pinged at the address its name resolves to, as the
// links connect to it; four numbers need no lookup.
TEST(IcmpEcho, AHostNameIsResolvedAndItsAddressPinged) {
    std::vector<std::string> asked;
    auto resolve = [&](const std::string& host) -> std::optional<in_addr> {
        asked.push_back(host);
        if (host != "towfish") return std::nullopt;
        in_addr loopback{};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        return loopback;
    };
    // Without the right to open a socket the name still gets as far as the open.
    IcmpEcho refused(
        [](int, int, int) {
            errno = EPERM;
            return -1;
        },
        resolve);
    EXPECT_EQ(refused.pingHost("towfish"), -EPERM);
    EXPECT_EQ(refused.pingHost("127.0.0.1"), -EPERM);
    EXPECT_EQ(asked, std::vector<std::string>{"towfish"});

    IcmpEcho echo({}, resolve);
    const int opened = echo.openIcmpSocket(kEchoTimeoutMs);
    if (opened < 0) GTEST_SKIP() << "neither an ICMP datagram nor a raw socket can be had here: error " << -opened;
    echo.closeIcmpSocket(0);
    EXPECT_EQ(echo.pingHost("towfish"), 0);
    EXPECT_EQ(echo.pingHost("unknown-host"), -EINVAL);
    EXPECT_EQ(echo.nextSequence(), 1);
}

}  // namespace
}  // namespace qv::net
