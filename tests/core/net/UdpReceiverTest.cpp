// The UDP receiver: its construction errors, what it delivers (cut, NUL-terminated, empty,
// multicast on the loopback interface only), a name that does not resolve, and a prompt stop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/net/UdpReceiver.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using test::waitUntil;

// What the receive function was called with, kept for the test thread.
struct Deliveries {
    struct Call {
        int length;
        std::vector<char> bytes;  // length bytes of the buffer, its NUL included
    };
    UdpReceiver::ReceiveFunction function() {
        return [this](int length, const char* buffer) {
            std::lock_guard lock(mutex);
            calls.push_back({length, std::vector<char>(buffer, buffer + length)});
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
    Call at(size_t i) {
        std::lock_guard lock(mutex);
        return calls.at(i);
    }
    std::mutex mutex;
    std::vector<Call> calls;
};

// Sends one datagram to address:port; multicast goes out on the loopback interface only,
// with a time-to-live of 0, so nothing leaves this computer.
void sendDatagram(const std::string& address, uint16_t port, const std::vector<char>& bytes, bool multicast = false) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    if (multicast) {
        in_addr loopback{::inet_addr("127.0.0.1")};
        ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback), 0);
        const unsigned char ttl = 0, loop = 1;
        ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl), 0);
        ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop), 0);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = ::inet_addr(address.c_str());
    EXPECT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(UdpReceiver, ConstructionErrorsNameTheArgument) {
    try {
        UdpReceiver r("", 0, false, [](int, const char*) {});
        FAIL() << "an empty address was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "address");
    }
    try {
        UdpReceiver r("0.0.0.0", 0, false, {});
        FAIL() << "an empty receive function was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "recvFun");
    }
}

TEST(UdpReceiver, DeliversEachDatagramNulTerminatedAndCutToTheBuffer) {
    Deliveries got;
    UdpReceiver receiver("0.0.0.0", 0, false, got.function());
    ASSERT_TRUE(waitUntil([&] { return receiver.boundPort() != 0; }));

    sendDatagram("127.0.0.1", receiver.boundPort(), {'$', 'G', 'P'});
    std::vector<char> large(12000, 'x');
    sendDatagram("127.0.0.1", receiver.boundPort(), large);
    sendDatagram("127.0.0.1", receiver.boundPort(), {});
    ASSERT_TRUE(waitUntil([&] { return got.count() == 3; }));

    EXPECT_EQ(got.at(0).length, 4);
    EXPECT_EQ(std::string(got.at(0).bytes.data()), "$GP");
    const Deliveries::Call cut = got.at(1);
    EXPECT_EQ(cut.length, kUdpLargestDatagram + 1);
    EXPECT_EQ(cut.bytes[kUdpLargestDatagram - 1], 'x');
    EXPECT_EQ(cut.bytes[kUdpLargestDatagram], '\0');
    const Deliveries::Call empty = got.at(2);
    EXPECT_EQ(empty.length, 1);
    EXPECT_EQ(empty.bytes, std::vector<char>{'\0'});
}

TEST(UdpReceiver, DeliversAMulticastDatagramOfItsGroupOnTheLoopbackInterface) {
    Deliveries got;
    const std::string group = "239.255.77.1";
    UdpReceiver receiver(group, 0, true, got.function(), ::inet_addr("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return receiver.boundPort() != 0 || receiver.stopped(); }));
    ASSERT_FALSE(receiver.stopped()) << "the group could not be joined on the loopback interface";
    sendDatagram(group, receiver.boundPort(), {'s', 'v', 'p'}, true);
    ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
    EXPECT_EQ(std::string(got.at(0).bytes.data()), "svp");
}

TEST(UdpReceiver, AHostNameThatDoesNotResolveEndsTheThreadWithoutDelivering) {
    Deliveries got;
    UdpReceiver receiver("no-such-host.invalid", 0, false, got.function());
    EXPECT_TRUE(waitUntil([&] { return receiver.stopped(); }, 30'000));
    EXPECT_EQ(receiver.boundPort(), 0);
    EXPECT_EQ(got.count(), 0u);
}

TEST(UdpReceiver, DestructionReturnsPromptlyWhileNothingArrives) {
    Deliveries got;
    auto receiver = std::make_unique<UdpReceiver>("0.0.0.0", 0, false, got.function());
    ASSERT_TRUE(waitUntil([&] { return receiver->boundPort() != 0; }));
    auto done = std::async(std::launch::async, [&] { receiver.reset(); });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(UdpReceiver, ResolveTakesTheFirstIpv4Address) {
    sockaddr_in out{};
    ASSERT_EQ(resolveUdpAddress("127.0.0.1", 1001, out), 0);
    EXPECT_EQ(out.sin_addr.s_addr, ::inet_addr("127.0.0.1"));
    EXPECT_EQ(ntohs(out.sin_port), 1001);
    EXPECT_EQ(resolveUdpAddress("no-such-host.invalid", 1001, out), -1);
}

}  // namespace
}  // namespace qv::net
