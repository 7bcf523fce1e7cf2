#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/net/ESocket.h"
#include "common/net/OwnListeners.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SocketMessageHandler.h"
#include "tests/support/FreePort.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using test::FakeClock;
using test::ScopedClock;
using test::waitUntil;

// A plain loopback listener standing in for a peer; the tests own its sockets.
class Peer {
public:
    Peer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener_, 5), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Peer() {
        closeConnection();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    // Accepts a waiting connection when there is one.
    bool acceptWaiting() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1) return false;
        closeConnection();
        conn_ = ::accept(listener_, nullptr, nullptr);
        ++accepted_;
        return conn_ >= 0;
    }
    int accepted() const { return accepted_; }
    // Writes blocks of junk (no marker byte) as fast as the connection takes them until stop
    // is set or the time runs out; flowing is cleared when it ends.
    // Junk for as long as the test wants it: it never ends on its own, so a message that only
    // gets through once the junk ends never arrives.
    void sendJunkUntil(const std::atomic<bool>& stop) {
        const std::vector<std::uint8_t> junk(64 * 1024, 0xEE);
        while (!stop.load()) {
            pollfd p{conn_, POLLOUT, 0};
            if (::poll(&p, 1, 10) == 1) (void)::send(conn_, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    void send(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads what has arrived without waiting.
    std::vector<std::uint8_t> drain() {
        std::vector<std::uint8_t> all;
        std::uint8_t buf[65536];
        for (;;) {
            ssize_t n = ::recv(conn_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            all.insert(all.end(), buf, buf + n);
        }
        return all;
    }
    // True when the peer has seen our connection closed.
    bool sawClose() {
        std::uint8_t b;
        return ::recv(conn_, &b, 1, MSG_DONTWAIT) == 0;
    }
    void closeConnection() {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
    }

private:
    int listener_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
    int accepted_ = 0;
};

// Frames: 0xA5 0x5A, then a 16-bit little-endian body size, then the body.
std::vector<std::uint8_t> frame(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(4 + body.size());
    out[0] = 0xA5;
    out[1] = 0x5A;
    out[2] = static_cast<std::uint8_t>(body.size());
    out[3] = static_cast<std::uint8_t>(body.size() >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

class RecordingHandler : public SocketMessageHandler {
public:
    int headerSize(int) override { return 4; }
    std::span<const std::uint8_t> frameMarker(int) override { return marker_; }
    std::int64_t bodySize(const std::uint8_t* h, int) override { return h[2] | (h[3] << 8); }
    std::uint8_t* receiveBuffer(std::int64_t total, int& error, int) override {
        error = 0;
        if (!accepting.load()) return nullptr;
        buffer_.assign(static_cast<std::size_t>(total), 0);
        return buffer_.data();
    }
    void messageComplete(int) override {
        std::lock_guard lock(mutex_);
        bodies_.emplace_back(buffer_.begin() + 4, buffer_.end());
    }
    const std::uint8_t* nextOutput(int& length, int) override {
        std::lock_guard lock(mutex_);
        if (outgoing_.empty()) {
            length = 0;
            return nullptr;
        }
        length = static_cast<int>(outgoing_.front().size());
        return outgoing_.front().data();
    }
    void outputSent(int) override {
        std::lock_guard lock(mutex_);
        outgoing_.erase(outgoing_.begin());
    }
    void linkDown(int arg) override {
        SocketMessageHandler::linkDown(arg);
        downThread.store(std::this_thread::get_id());
        downs.fetch_add(1);
    }
    void linkUp(int arg) override {
        SocketMessageHandler::linkUp(arg);
        ups.fetch_add(1);
    }
    void keepAliveDue(int) override { keepAlives.fetch_add(1); }
    void tick(int) override { ticks.fetch_add(1); }

    void queue(std::vector<std::uint8_t> block) {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(std::move(block));
    }
    std::vector<std::vector<std::uint8_t>> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

    std::atomic<bool> accepting{true};
    std::atomic<int> downs{0}, ups{0}, keepAlives{0}, ticks{0};
    std::atomic<std::thread::id> downThread{};

private:
    const std::uint8_t marker_[2] = {0xA5, 0x5A};
    std::vector<std::uint8_t> buffer_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> bodies_;
    std::vector<std::vector<std::uint8_t>> outgoing_;
};

// Runs passes of the manager on the test thread until cond holds (bounded).
bool pumpUntil(SocketManager& manager, const std::function<bool()>& cond) {
    return waitUntil([&] {
        manager.runOnce(1);
        return cond();
    });
}

// Held for the whole run: a port only free when picked could become a parallel test's listener.
std::uint16_t portWhereNothingListens() {
    static const test::RefusingLoopbackPort refusing;
    return refusing.port();
}

bool processHasThreadNamed(const std::string& name) {
    DIR* d = ::opendir("/proc/self/task");
    bool found = false;
    while (dirent* e = d ? ::readdir(d) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string n;
        if (std::getline(comm, n) && n == name) found = true;
    }
    if (d) ::closedir(d);
    return found;
}

TEST(SocketManager, RefusedLinkGoesDownAndRetriesAfterTheReconnectInterval) {
    FakeClock fake;
    ScopedClock scoped(fake);
    RecordingHandler handler;
    SocketManager manager;
    SocketIO* link = manager.createClientLink("127.0.0.1", portWhereNothingListens(), 2048, 2048,
                                              &handler, 10000, 0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() == 1; }));
    EXPECT_EQ(link->isConnected(), 0);
    EXPECT_EQ(handler.failureCount(), 1);
    EXPECT_NE(link->lastText().find("111"), std::string::npos) << link->lastText();  // ECONNREFUSED

    fake.advance(9'000);
    manager.runOnce(0);
    EXPECT_EQ(link->connectAttempts(), 1);
    fake.advance(2'000);
    manager.runOnce(0);
    EXPECT_EQ(link->connectAttempts(), 2);
}

// A link to a port its own program listens on (here on every address) would talk to that
// program: it is refused as if the peer had refused it (down, ECONNREFUSED, retried after its
// interval), said once on the standard error, and the listener never sees it. The same port
// is reached once the program no longer listens there, and by another program's manager.
TEST(SocketManager, ALinkToAPortItsOwnProgramListensOnIsRefused) {
    FakeClock fake;
    ScopedClock scoped(fake);
    RecordingHandler handler;
    Peer peer;
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    OwnListeners own;
    own.add(any, peer.port());
    SocketManager manager;
    manager.setOwnListeners(&own, "test: sonar link");

    testing::internal::CaptureStderr();
    SocketIO* link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() == 1; }));
    EXPECT_NE(link->lastText().find("111"), std::string::npos) << link->lastText();  // ECONNREFUSED
    fake.advance(11'000);
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() == 2; }));
    EXPECT_EQ(link->connectAttempts(), 2);
    EXPECT_EQ(link->isConnected(), 0);
    EXPECT_FALSE(peer.acceptWaiting());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: sonar link refused: 127.0.0.1:" + std::to_string(peer.port()) +
                  " is a port this program listens on\n");

    // Another program in the same process keeps its own listeners.
    RecordingHandler otherHandler;
    SocketManager other;
    OwnListeners otherOwn;
    other.setOwnListeners(&otherOwn, "test: other link");
    ASSERT_NE(other.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &otherHandler, 10000, 0), nullptr);
    ASSERT_TRUE(pumpUntil(other, [&] { return peer.acceptWaiting(); }));

    // The program stopped listening there: the next attempt connects.
    own.remove(any, peer.port());
    fake.advance(11'000);
    ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
    EXPECT_TRUE(pumpUntil(manager, [&] { return link->connectAttempts() == 3 && link->isConnected() > 0; }));
}

// Whatever address a link names, it never reaches its own program: a connect to 0.0.0.0
// reaches a listener on 127.0.0.1 as one on every address. Both kinds of client (the sonar
// links' socket manager and the socket of the other links) refuse a listener of their own
// program without connecting to it, say so naming the address as given, and never count as
// connected.
TEST(OwnLinks, NoClientConnectsToItsOwnProgramWhateverAddressItNames) {
    enum class Client { SonarLink, LinkSocket };
    struct Case {
        Client client;
        const char* listenOn;
        const char* named;
    } cases[] = {
        {Client::SonarLink, "127.0.0.1", "0.0.0.0"}, {Client::SonarLink, "0.0.0.0", "0.0.0.0"},
        {Client::SonarLink, "127.0.0.1", "127.0.0.1"}, {Client::SonarLink, "0.0.0.0", "127.0.0.1"},
        {Client::LinkSocket, "127.0.0.1", "0.0.0.0"}, {Client::LinkSocket, "0.0.0.0", "0.0.0.0"},
        {Client::LinkSocket, "127.0.0.1", "127.0.0.1"}, {Client::LinkSocket, "0.0.0.0", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.client == Client::SonarLink ? "sonar link" : "link socket") + " to " + c.named +
                     ", listener on " + c.listenOn);
        OwnListeners own;
        ESocket listener;
        listener.setConfigSource(ESocket::kConfigFromCaller);
        listener.setMode(ESocket::kModeListener);
        listener.setHost(c.listenOn);
        ASSERT_EQ(listener.setPort(0), 0);
        listener.setFailurePauseMs(0);
        listener.setOwnListeners(&own);
        listener.open();
        ASSERT_TRUE(listener.hasListener());
        const uint16_t port = listener.localPort();
        const std::string refused = std::string("test: link refused: ") + c.named + ":" + std::to_string(port) +
                                    " is a port this program listens on\n";

        testing::internal::CaptureStderr();
        if (c.client == Client::SonarLink) {
            FakeClock fake;
            ScopedClock scoped(fake);
            RecordingHandler handler;
            SocketManager manager;
            manager.setOwnListeners(&own, "test: link");
            SocketIO* link = manager.createClientLink(c.named, port, 2048, 2048, &handler, 10000, 0);
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() >= 1; }));
            // Another attempt after the interval: refused again, said once.
            fake.advance(11'000);
            EXPECT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() >= 2; }));
            EXPECT_EQ(link->isConnected(), 0);
            EXPECT_EQ(handler.ups.load(), 0);
        } else {
            ESocket client;
            client.setConfigSource(ESocket::kConfigFromCaller);
            client.setMode(ESocket::kModeClient);
            client.setHost(c.named);
            ASSERT_EQ(client.setPort(port), 0);
            client.setFailurePauseMs(0);
            client.setOwnListeners(&own, "test: link");
            for (int attempt = 0; attempt < 2; ++attempt) {
                client.open();
                EXPECT_FALSE(client.hasConnection());
            }
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), refused);
        // Refused before it connects: a one-client port would take it in its peer's place.
        EXPECT_EQ(listener.isConnectionPending(), 0);
        listener.close(true);
    }
}

// A link connected to a plain loopback peer, driven by runOnce on the test thread.
class SocketManagerLink : public ::testing::Test {
protected:
    void SetUp() override {
        link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
        ASSERT_TRUE(pumpUntil(manager, [&] { return link->isConnected() > 0; }));
    }

    FakeClock fake;
    ScopedClock scoped{fake};
    RecordingHandler handler;  // outlives the manager's links
    SocketManager manager;
    Peer peer;
    SocketIO* link = nullptr;
};

TEST_F(SocketManagerLink, FramesMessagesAndSkipsGarbageBeforeTheMarker) {

    std::vector<std::uint8_t> stream;
    auto add = [&](const std::vector<std::uint8_t>& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
    add({0x00, 0xA5, 0x00, 0x13});                 // garbage, a false start among it
    add(frame({1, 2, 3}));
    add(frame({}));                                // empty body: complete with its header
    add({0x77});                                   // one byte: the next marker at an odd offset
    add(frame(std::vector<std::uint8_t>(5000, 9)));
    peer.send(stream);

    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.bodies().size() == 3; }));
    auto bodies = handler.bodies();
    EXPECT_EQ(bodies[0], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(bodies[1].empty());
    EXPECT_EQ(bodies[2], std::vector<std::uint8_t>(5000, 9));
    EXPECT_EQ(link->discardedBytes(), 5u);
    EXPECT_EQ(handler.downs.load(), 0);
}

// A burst of messages back to back: a read that ends a body takes the start of the next
// header with it; every message arrives whole and in order, the stray bytes between them are
// the only ones discarded, whatever part of a header the read took.
TEST_F(SocketManagerLink, ABurstOfMessagesArrivesWholeWhateverPartOfTheNextHeaderEachReadTakes) {
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<std::uint8_t>> sent;
    size_t stray = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> body(static_cast<size_t>((i * 7919) % 700), static_cast<std::uint8_t>(i));
        if (i % 11 == 0) body.clear();
        if (i % 7 == 3) {
            stream.push_back(0x13);  // a stray byte before the marker
            ++stray;
        }
        const auto f = frame(body);
        stream.insert(stream.end(), f.begin(), f.end());
        sent.push_back(std::move(body));
    }
    peer.send(stream);
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.bodies().size() == sent.size(); })) << handler.bodies().size();
    EXPECT_EQ(handler.bodies(), sent);
    EXPECT_EQ(link->discardedBytes(), stray);
    EXPECT_EQ(handler.downs.load(), 0);
}

TEST_F(SocketManagerLink, AHandlerThatCannotTakeAMessageStopsTheReadingWithoutLosingIt) {
    handler.accepting = false;
    std::vector<std::uint8_t> stream;
    for (std::uint8_t i = 0; i < 50; ++i) {
        auto f = frame({i, i});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    peer.send(stream);
    ASSERT_TRUE(pumpUntil(manager, [&] { return link->bytesReceived() >= 4; }));
    for (int i = 0; i < 20; ++i) manager.runOnce(1);
    EXPECT_TRUE(handler.bodies().empty());
    EXPECT_EQ(link->bytesReceived(), 4u);  // only the first header was taken off the socket
    EXPECT_EQ(handler.downs.load(), 0);

    handler.accepting = true;
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.bodies().size() == 50; }));
    auto bodies = handler.bodies();
    for (std::uint8_t i = 0; i < 50; ++i) EXPECT_EQ(bodies[i], (std::vector<std::uint8_t>{i, i}));
}

TEST_F(SocketManagerLink, SendsEveryBlockInOrderAcrossPartialWrites) {
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> block(300'000);
        for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<std::uint8_t>(k * 7 + i);
        expected.insert(expected.end(), block.begin(), block.end());
        handler.queue(std::move(block));
    }
    manager.wake();
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(pumpUntil(manager, [&] {
        auto more = peer.drain();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= expected.size();
    }));
    EXPECT_EQ(got, expected);
}

struct LivenessCase {
    int aliveMs;
    bool checked;
};

class SocketManagerLiveness : public SocketManagerLink, public ::testing::WithParamInterface<LivenessCase> {};

TEST_P(SocketManagerLiveness, SilentPeerGetsAKeepAliveThenTheLinkIsDeadThenReconnects) {
    link->setAliveTimes(GetParam().aliveMs, GetParam().aliveMs);

    fake.advance(GetParam().aliveMs + 1);
    manager.runOnce(0);
    EXPECT_EQ(handler.keepAlives.load(), GetParam().checked ? 1 : 0);
    EXPECT_EQ(handler.downs.load(), 0);
    fake.advance(GetParam().aliveMs + 1);
    manager.runOnce(0);
    if (!GetParam().checked) {
        EXPECT_EQ(handler.downs.load(), 0);
        EXPECT_GT(link->isConnected(), 0);
        return;
    }
    EXPECT_EQ(handler.downs.load(), 1);
    EXPECT_EQ(link->lastText(), "Alive timeout");
    EXPECT_TRUE(pumpUntil(manager, [&] { return peer.sawClose(); }));

    fake.advance(10'001);
    manager.runOnce(0);
    ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
    ASSERT_TRUE(pumpUntil(manager, [&] { return link->isConnected() > 0; }));
    EXPECT_EQ(peer.accepted(), 2);
    EXPECT_EQ(handler.ups.load(), 2);
    EXPECT_GE(handler.ticks.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(AliveTimes, SocketManagerLiveness,
                         ::testing::Values(LivenessCase{16'000, true}, LivenessCase{500, false}));

// A peer that never stops sending bytes without a marker keeps one link reading; each pass
// reads a bounded amount of it, so the other link's message gets through meanwhile.
TEST(SocketManager, AStreamOfJunkOnOneLinkDoesNotHoldTheOthers) {
    FakeClock fake;
    ScopedClock scoped(fake);
    RecordingHandler junkHandler, handler;
    SocketManager manager;
    Peer junkPeer, peer;
    SocketIO* junk = manager.createClientLink("127.0.0.1", junkPeer.port(), 2048, 65536, &junkHandler, 10000, 0);
    SocketIO* link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
    ASSERT_TRUE(pumpUntil(manager, [&] { return junkPeer.acceptWaiting(); }));
    ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
    ASSERT_TRUE(pumpUntil(manager, [&] { return junk->isConnected() > 0 && link->isConnected() > 0; }));

    // The junk flows until the message arrived (or the wait gave up): a fixed time for the junk
    // would end it first on a slow machine, and the message would seem to have waited for it.
    std::atomic<bool> stop{false};
    std::thread writer([&] { junkPeer.sendJunkUntil(stop); });
    const bool junkArrives = pumpUntil(manager, [&] { return junk->discardedBytes() > 0; });
    bool arrived = false;
    if (junkArrives) {
        peer.send(frame({1, 2, 3}));
        arrived = pumpUntil(manager, [&] { return handler.bodies().size() == 1; });
    }
    stop.store(true);
    writer.join();
    ASSERT_TRUE(junkArrives);
    ASSERT_TRUE(arrived) << "the message waited behind the junk";
    EXPECT_EQ(handler.bodies()[0], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(junkHandler.bodies().empty());
}

// Names that resolve to loopback; "slow.sonar" takes as long as the test holds it (at most a
// few seconds), except at the lookups the test lets through at once.
class SlowNames {
public:
    std::optional<in_addr> resolve(const std::string& host) {
        std::unique_lock lock(mutex_);
        const int call = ++calls_;
        changed_.notify_all();
        if (host == "slow.sonar" && call > quickCalls) {
            holding_ = true;
            changed_.wait_for(lock, std::chrono::seconds(3), [&] { return released_; });
            holding_ = false;
        }
        return numericHost("127.0.0.1");
    }
    bool waitForCall(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return calls_ >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // A lookup of the slow name is under way.
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    int quickCalls = 0;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool released_ = false;
    bool holding_ = false;
};

class SocketManagerLookups : public ::testing::Test {
protected:
    void SetUp() override {
        link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
        ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
        ASSERT_TRUE(pumpUntil(manager, [&] { return link->isConnected() > 0; }));
    }
    // The other link moves a message while the slow lookup is held.
    void expectTheOtherLinkServedDuringTheLookup() {
        peer.send(frame({7}));
        EXPECT_TRUE(pumpUntil(manager, [&] { return handler.bodies().size() == 1; }));
        EXPECT_TRUE(names->holding()) << "served only after the lookup ended";
    }

    FakeClock fake;
    ScopedClock scoped{fake};
    // Shared with the lookups' threads, which may outlive the test's own objects.
    std::shared_ptr<SlowNames> names = std::make_shared<SlowNames>();
    RecordingHandler handler, slowHandler;
    SocketManager manager{[names = names](const std::string& host) { return names->resolve(host); }};
    Peer peer;
    SocketIO* link = nullptr;
};

TEST_F(SocketManagerLookups, AFirstConnectLooksTheNameUpWithoutHoldingUpTheOtherLinks) {
    Peer slowPeer;
    SocketIO* slow = nullptr;
    std::thread caller([&] { slow = manager.createClientLink("slow.sonar", slowPeer.port(), 2048, 2048, &slowHandler, 10000, 0); });
    ASSERT_TRUE(names->waitForCall(2));  // the link of SetUp was the first
    expectTheOtherLinkServedDuringTheLookup();
    names->release();
    caller.join();
    ASSERT_NE(slow, nullptr);
    EXPECT_TRUE(pumpUntil(manager, [&] { return slowPeer.acceptWaiting(); }));
}

TEST_F(SocketManagerLookups, AReconnectLooksTheNameUpOffTheManagerThread) {
    names->quickCalls = 2;  // SetUp's link and the first connect of the slow one
    SocketIO* slow = manager.createClientLink("slow.sonar", portWhereNothingListens(), 2048, 2048, &slowHandler, 10000, 0);
    ASSERT_NE(slow, nullptr);
    ASSERT_TRUE(pumpUntil(manager, [&] { return slowHandler.downs.load() == 1; }));

    fake.advance(10'001);
    manager.runOnce(0);  // the reconnect starts its lookup and returns
    ASSERT_TRUE(names->waitForCall(3));
    expectTheOtherLinkServedDuringTheLookup();
    names->release();
    // The answer is used: the link connects to it (and is refused again).
    EXPECT_TRUE(pumpUntil(manager, [&] { return slowHandler.downs.load() == 2; }));
    EXPECT_EQ(slow->connectAttempts(), 2);
}

// Every handler call runs on the manager thread, also for a first connect that fails at once
// (a multicast address cannot take a TCP connection).
TEST(SocketManager, AFirstConnectThatFailsAtOnceIsToldOnTheManagerThread) {
    RecordingHandler handler;
    SocketManager manager;
    ASSERT_TRUE(manager.start());
    SocketIO* link = manager.createClientLink("224.0.0.1", 9, 2048, 2048, &handler, 10000, 0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(waitUntil([&] { return handler.downs.load() == 1; }));
    EXPECT_NE(handler.downThread.load(), std::this_thread::get_id());
    EXPECT_EQ(link->isConnected(), 0);
    manager.stop();
}

// A pass in which a link failed and none moved bytes pauses, so a failure repeating at every
// pass cannot spin the thread; passes that move bytes do not.
TEST(SocketManager, APassWithAFailureAndNoProgressPauses) {
    FakeClock fake;
    ScopedClock scoped(fake);
    std::vector<int> pauses;
    RecordingHandler handler;
    SocketManager manager(resolveHost, [&](int ms) { pauses.push_back(ms); });
    Peer peer;
    SocketIO* link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
    ASSERT_TRUE(pumpUntil(manager, [&] { return peer.acceptWaiting(); }));
    ASSERT_TRUE(pumpUntil(manager, [&] { return link->isConnected() > 0; }));
    peer.send(frame({1}));
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.bodies().size() == 1; }));
    EXPECT_TRUE(pauses.empty());

    peer.closeConnection();
    ASSERT_TRUE(pumpUntil(manager, [&] { return handler.downs.load() == 1; }));
    EXPECT_EQ(pauses, std::vector<int>{SocketManager::kFailurePauseMs});
}

TEST(SocketManager, ThreadIsNamedAndClosingALinkStopsItsHandlerCalls) {
    RecordingHandler handler;  // outlives the manager's links
    SocketManager manager;
    Peer peer;
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(waitUntil([] { return processHasThreadNamed("SOCKET_MGR_0"); }));
    SocketIO* link = manager.createClientLink("127.0.0.1", peer.port(), 2048, 2048, &handler, 10000, 0);
    ASSERT_TRUE(waitUntil([&] { return peer.acceptWaiting(); }));
    ASSERT_TRUE(waitUntil([&] { return link->isConnected() > 0; }));
    peer.send(frame({4, 5}));
    ASSERT_TRUE(waitUntil([&] { return handler.bodies().size() == 1; }));

    manager.closeLink(link);
    EXPECT_EQ(manager.linkCount(), 0u);
    EXPECT_EQ(handler.link(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return peer.sawClose(); }));
    manager.stop();
    EXPECT_FALSE(manager.running());
}

}  // namespace
}  // namespace qv::net
