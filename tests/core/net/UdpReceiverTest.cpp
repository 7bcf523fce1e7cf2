// The UDP receiver on loopback: what the receive function is given, the construction errors,
// a host name that does not resolve, and a prompt stop while nothing arrives.
#include "core/net/UdpReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/UdpSender.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Stores what the receive function was given, one entry per call in each of the four vectors, so
// the same index in each describes the same datagram. The receiver's thread appends while the test
// thread polls count(), so both take the mutex.
struct Delivered {
    void operator()(int lengthPlusOne, const char* data, const sockaddr_in& from) {
        std::lock_guard lock(mutex);
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        senders.push_back(std::string(address) + ":" + std::to_string(ntohs(from.sin_port)));
        lengths.push_back(lengthPlusOne);
        // The byte after the datagram must be the NUL the receiver promises.
        terminated.push_back(data[lengthPlusOne - 1] == '\0');
        // The length handed over counts the closing NUL: "hello" arrives as 6 and gives five
        // characters, an empty datagram arrives as 1 and gives an empty text.
        texts.emplace_back(data, static_cast<size_t>(lengthPlusOne - 1));
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return lengths.size();
    }
    std::mutex mutex;
    std::vector<int> lengths;
    std::vector<bool> terminated;
    std::vector<std::string> texts;
    std::vector<std::string> senders;
};

// Waits only for the state to leave Starting, then checks which state it became, so a failed setup
// returns false at once instead of using up the whole wait.
bool receiving(const UdpReceiver& r) {
    return test::waitUntil([&] { return r.state() != UdpReceiver::State::Starting; }) &&
           r.state() == UdpReceiver::State::Receiving;
}

TEST(UdpReceiverTest, DeliversEachDatagramNulTerminatedAndCutsTheLongOnes) {
    Delivered delivered;
    // Port 0 lets the kernel pick a free port, read back through boundPort(). The lambda refers to
    // delivered because its mutex makes it impossible to copy.
    UdpReceiver receiver("0.0.0.0", 0, false, [&](int n, const char* d, const sockaddr_in& from) { delivered(n, d, from); });
    ASSERT_TRUE(receiving(receiver));
    test::UdpSender sender;
    ASSERT_TRUE(sender.send("hello", receiver.boundPort()));
    ASSERT_TRUE(sender.send("", receiver.boundPort()));
    ASSERT_TRUE(sender.send(std::string(20000, 'x'), receiver.boundPort()));
    ASSERT_TRUE(test::waitUntil([&] { return delivered.count() == 3; }));
    // Locked only after the wait, because count() takes the same non-recursive mutex.
    std::lock_guard lock(delivered.mutex);
    // 5 + 1 for "hello", 0 + 1 for the empty datagram, and the 20000 bytes cut to kMaxDatagram,
    // plus one.
    EXPECT_EQ(delivered.lengths, (std::vector<int>{6, 1, UdpReceiver::kMaxDatagram + 1}));
    EXPECT_EQ(delivered.texts[0], "hello");
    EXPECT_EQ(delivered.texts[2], std::string(UdpReceiver::kMaxDatagram, 'x'));
    EXPECT_EQ(delivered.terminated, (std::vector<bool>{true, true, true}));
    // Each with its sender, for the line about a datagram the owner does not read.
    const std::string from = "127.0.0.1:" + std::to_string(sender.localPort());
    EXPECT_EQ(delivered.senders, (std::vector<std::string>{from, from, from}));
}

TEST(UdpReceiverTest, BindsTheAddressItsSettingNames) {
    const struct {
        const char* address;
        const char* bound;
    } cases[] = {{"0.0.0.0", "0.0.0.0"}, {"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string error;
        const int fd = openUdpSocket(c.address, 0, false, "0.0.0.0", &error);
        ASSERT_GE(fd, 0) << error;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
        char text[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
        EXPECT_STREQ(text, c.bound);
        ::close(fd);
    }
}

TEST(UdpReceiverTest, RefusesAMissingAddressOrFunction) {
    // Bad arguments throw from the constructor itself, whereas a name that does not resolve shows
    // only later, through the state and setupFailed.
    EXPECT_THROW(UdpReceiver("", 0, false, [](int, const char*, const sockaddr_in&) {}), std::invalid_argument);
    EXPECT_THROW(UdpReceiver("0.0.0.0", 0, false, nullptr), std::invalid_argument);
}

TEST(UdpReceiverTest, AnAddressThatDoesNotResolveEndsTheThreadAndSaysWhy) {
    std::mutex mutex;
    std::string reason;
    UdpReceiver::Options options;
    options.setupFailed = [&](const std::string& r) {
        std::lock_guard lock(mutex);
        reason = r;
    };
    // The .invalid domain is reserved and never resolves, so the failure needs no particular
    // network.
    UdpReceiver receiver("no-such-host.invalid", 0, true, [](int, const char*, const sockaddr_in&) {}, options);
    ASSERT_TRUE(test::waitUntil([&] { return receiver.state() == UdpReceiver::State::Failed; }));
    // The check relies on setupFailed having stored the reason by the time the state reads Failed.
    std::lock_guard lock(mutex);
    EXPECT_NE(reason.find("no-such-host.invalid"), std::string::npos) << reason;
}

TEST(UdpReceiverTest, AFunctionThatThrowsDoesNotEndTheReceiver) {
    Delivered delivered;
    UdpReceiver receiver("0.0.0.0", 0, false, [&](int n, const char* d, const sockaddr_in& from) {
        // Recorded before the throw, so the count rises even though the call ends in an exception.
        delivered(n, d, from);
        throw std::runtime_error("observer fault");
    });
    ASSERT_TRUE(receiving(receiver));
    test::UdpSender sender;
    ASSERT_TRUE(sender.send("a", receiver.boundPort()));
    ASSERT_TRUE(test::waitUntil([&] { return delivered.count() == 1; }));
    // Sent only after the first call was recorded, so its arrival shows that reception goes on
    // after a throw.
    ASSERT_TRUE(sender.send("b", receiver.boundPort()));
    EXPECT_TRUE(test::waitUntil([&] { return delivered.count() == 2; }));
}

// Destruction while nothing arrives wakes the thread at once (the deadline of the test
// harness is the only bound: no datagram ever comes).
TEST(UdpReceiverTest, StopsWhileIdle) {
    auto receiver = std::make_unique<UdpReceiver>("0.0.0.0", 0, false, [](int, const char*, const sockaddr_in&) {});
    // Without this wait the receiver could be destroyed while still starting, and the idle wait
    // would go untested.
    ASSERT_TRUE(receiving(*receiver));
    receiver.reset();
}

}  // namespace
}  // namespace qv
