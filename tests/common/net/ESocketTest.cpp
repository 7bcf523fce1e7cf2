#include "common/net/ESocket.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/FramedMessageReader.h"
#include "common/net/SocketLog.h"

#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using test::waitUntil;

std::unique_ptr<ESocket> makeSocket(unsigned mode, int port) {
    auto s = std::make_unique<ESocket>();
    s->setConfigSource(ESocket::kConfigFromCaller);
    s->setHost("127.0.0.1");
    s->setMode(mode);
    EXPECT_EQ(s->setPort(port), 0);
    s->setFailurePauseMs(0);
    return s;
}

// A one-client server on a free loopback port, listening.
std::unique_ptr<ESocket> makeServer() {
    auto s = makeSocket(ESocket::kModeServer, 0);
    s->open();
    EXPECT_TRUE(s->hasListener());
    EXPECT_NE(s->localPort(), 0);
    return s;
}

std::unique_ptr<ESocket> connectClient(uint16_t port) {
    auto c = makeSocket(ESocket::kModeClient, port);
    c->open();
    EXPECT_TRUE(c->hasConnection());
    return c;
}

bool accepts(ESocket& server) {
    return waitUntil([&] {
        server.open();
        return server.hasConnection();
    });
}

int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(ESocketSetup, SettersTakeOnlyValuesInRange) {
    ESocket s;
    EXPECT_EQ(s.setPort(499), 1);
    EXPECT_EQ(s.port(), ESocket::kDefaultPort);
    EXPECT_EQ(s.setPort(65001), 1);
    EXPECT_EQ(s.setPort(65000), 0);
    EXPECT_EQ(s.port(), 65000);

    s.setRecvBufferSize(0x200000 + 1);
    s.setSendBufferSize(511);
    EXPECT_EQ(s.recvBufferSize(), ESocket::kDefaultBufferSize);
    EXPECT_EQ(s.sendBufferSize(), ESocket::kDefaultBufferSize);
    s.setRecvBufferSize(0x200000);
    EXPECT_EQ(s.recvBufferSize(), 0x200000);

    s.setMode(7);
    s.setConfigSource(3);
    EXPECT_EQ(s.mode(), ESocket::kModeClient);
    EXPECT_EQ(s.configSource(), ESocket::kConfigFromFile);

    s.setHost(nullptr);
    EXPECT_EQ(s.hostName(), ESocket::kDefaultHost);
    s.setHost(std::string(300, 'h').c_str());
    EXPECT_EQ(s.hostName().size(), 127u);
}

TEST(ESocketSetup, ConfigFileFieldsOutOfRangeKeepTheirMember) {
    test::TempDir tmp;
    ESocket s;
    s.chooseConfigFile(tmp.write("socket.dat", "10.1.2.3 70000 10000 10000 1\n").c_str());
    ASSERT_TRUE(s.readConfigFile());
    EXPECT_EQ(s.hostName(), "10.1.2.3");
    EXPECT_EQ(s.port(), ESocket::kDefaultPort);
    EXPECT_EQ(s.recvBufferSize(), 0x10000);
    EXPECT_EQ(s.sendBufferSize(), 0x10000);
    EXPECT_EQ(s.mode(), ESocket::kModeServer);

    s.chooseConfigFile(tmp.write("short.dat", "somehost 1700\n").c_str());
    ASSERT_TRUE(s.readConfigFile());
    EXPECT_EQ(s.hostName(), "somehost");
    EXPECT_EQ(s.port(), 1700);
    EXPECT_EQ(s.recvBufferSize(), 0x10000);

    s.chooseConfigFile(tmp.file("missing.dat").c_str());
    EXPECT_FALSE(s.readConfigFile());
}

TEST(ESocketServer, SecondClientReplacesTheFirst) {
    auto server = makeServer();
    auto first = connectClient(server->localPort());
    ASSERT_TRUE(accepts(*server));
    EXPECT_EQ(server->checkConnection(), 0);

    auto second = connectClient(server->localPort());
    // The newcomer waits on the listener: the current client is dropped at once.
    ASSERT_TRUE(waitUntil([&] { return server->checkConnection() == 1; }));
    EXPECT_FALSE(server->hasConnection());
    ASSERT_TRUE(accepts(*server));

    const char hello[] = "second";
    ASSERT_EQ(second->write(hello, sizeof hello, 1000), static_cast<int>(sizeof hello));
    char got[sizeof hello] = {};
    ASSERT_TRUE(waitUntil([&] { return server->read(got, sizeof got, ESocket::kReadWaiting) == sizeof got; }));
    EXPECT_STREQ(got, "second");

    // The first client sees its connection closed.
    char byte;
    ASSERT_TRUE(waitUntil([&] { return first->read(&byte, 1, ESocket::kReadWaiting) == -1; }));
    EXPECT_FALSE(first->hasConnection());
}

TEST(ESocketRead, IdleReadReturnsZeroAtOnceAndClosedPeerMinusOne) {
    auto server = makeServer();
    auto client = connectClient(server->localPort());
    ASSERT_TRUE(accepts(*server));

    char buffer[64];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->read(buffer, sizeof buffer, ESocket::kReadWaiting), 0);
    // Far below the read-completion limit: the idle read did not wait for data.
    EXPECT_LT(elapsedMs(start), ESocket::kReadCompletionTimeoutMs);
    EXPECT_TRUE(client->hasConnection());

    server->close(false);
    ASSERT_TRUE(waitUntil([&] { return client->read(buffer, sizeof buffer, ESocket::kReadWaiting) != 0; }));
    EXPECT_FALSE(client->hasConnection());
    EXPECT_EQ(client->checkConnection(), 1);
}

TEST(ESocketRead, PartialMessageIsCompletedOrTimesOut) {
    auto server = makeServer();
    auto client = connectClient(server->localPort());
    ASSERT_TRUE(accepts(*server));
    client->setReadCompletionTimeoutMs(200);

    ASSERT_EQ(server->write("abc", 3, 1000), 3);
    char buffer[6] = {};
    ASSERT_TRUE(waitUntil([&] { return client->waitReadable(10) == 1; }));
    // First-only returns what came; then a full read of 6 with only 3 there times out.
    EXPECT_EQ(client->read(buffer, 2, ESocket::kReadFirstOnly), 2);
    ASSERT_EQ(server->write("defgh", 5, 1000), 5);
    ASSERT_EQ(client->read(buffer, 6, ESocket::kReadWaiting), 6);
    EXPECT_EQ(std::memcmp(buffer, "cdefgh", 6), 0);

    ASSERT_EQ(server->write("xyz", 3, 1000), 3);
    ASSERT_TRUE(waitUntil([&] { return client->waitReadable(10) == 1; }));
    EXPECT_EQ(client->read(buffer, 6, ESocket::kReadWaiting), -1);
    EXPECT_FALSE(client->hasConnection());
}

TEST(ESocketWrite, PeerThatStopsReadingGetsAPartialCountAfterTheTimeOut) {
    auto server = makeServer();
    auto client = makeSocket(ESocket::kModeClient, server->localPort());
    client->setSendBufferSize(ESocket::kMinBufferSize);
    client->open();
    ASSERT_TRUE(accepts(*server));

    std::vector<char> data(8 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    int sent = client->write(data.data(), static_cast<int>(data.size()), 300);
    EXPECT_GE(elapsedMs(start), 300);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(data.size()));
    EXPECT_TRUE(client->hasConnection());
    EXPECT_EQ(client->checkConnection(), 0);
}

TEST(ESocketWrite, WithoutPeerFails) {
    auto server = makeServer();
    const uint16_t port = server->localPort();
    server.reset();
    auto client = makeSocket(ESocket::kModeClient, port);
    EXPECT_EQ(client->write("x", 1, 1000), -1);
    EXPECT_FALSE(client->hasConnection());
}

TEST(ESocketUdp, AnswerGoesToTheLastSender) {
    auto a = makeSocket(ESocket::kModeUdp, 0);
    a->open();
    ASSERT_TRUE(a->hasConnection());
    ASSERT_NE(a->localPort(), 0);

    // A plain datagram socket plays the peer.
    int peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(a->localPort());
    ASSERT_EQ(::sendto(peer, "ping", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);

    char buffer[8] = {};
    ASSERT_TRUE(waitUntil([&] { return a->read(buffer, sizeof buffer, ESocket::kReadWaiting) == 4; }));
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_NE(a->lastPeer().sin_port, 0);

    ASSERT_EQ(a->write("pong", 4, 1000), 4);
    char reply[8] = {};
    ASSERT_EQ(::recv(peer, reply, sizeof reply, 0), 4);
    EXPECT_EQ(std::memcmp(reply, "pong", 4), 0);
    ::close(peer);
}

TEST(ESocketListener, AcceptClientMakesAnAcceptedConnection) {
    auto listener = makeSocket(ESocket::kModeListener, 0);
    listener->setRecvBufferSize(0x8000);
    listener->open();
    ASSERT_TRUE(listener->hasListener());
    EXPECT_EQ(listener->isConnectionPending(), 0);
    auto client = connectClient(listener->localPort());
    ASSERT_TRUE(waitUntil([&] { return listener->isConnectionPending() == 1; }));
    auto accepted = listener->acceptClient();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->mode(), ESocket::kModeAccepted);
    EXPECT_EQ(accepted->configSource(), ESocket::kConfigAccepted);
    EXPECT_EQ(accepted->recvBufferSize(), 0x8000);
    EXPECT_TRUE(accepted->configFileName().empty());
    EXPECT_EQ(accepted->isWritable(), 1);
    EXPECT_EQ(accepted->writeOnce("hi", 2), 2);
    char buffer[2];
    ASSERT_TRUE(waitUntil([&] { return client->readSome(buffer, 2) == 2; }));
    EXPECT_EQ(listener->acceptClient(), nullptr);  // nobody else waits
}

in_addr addressOf(const char* text) {
    in_addr a{};
    EXPECT_EQ(::inet_pton(AF_INET, text, &a), 1) << text;
    return a;
}

// What a connection reaches: the listener's own address and port, any address of this
// computer when the listener is on every address, and any listener on the port from 0.0.0.0
// (a connect to it stays on this computer).
TEST(OwnListeners, AConnectionReachesAListenerOnItsAddressOrOnEveryAddress) {
    OwnListeners own;
    own.add(addressOf("0.0.0.0"), 1900);
    own.add(addressOf("127.0.0.1"), 1901);
    struct Case {
        const char* address;
        uint16_t port;
        bool reaches;
    };
    const Case cases[] = {{"127.0.0.1", 1900, true},  {"127.0.0.2", 1900, true},  {"0.0.0.0", 1900, true},
                          {"192.0.2.1", 1900, false}, {"127.0.0.1", 1901, true},  {"127.0.0.2", 1901, false},
                          {"127.0.0.1", 1902, false}, {"192.0.2.1", 1901, false}, {"0.0.0.0", 1901, true},
                          {"0.0.0.0", 1902, false}};
    for (const Case& c : cases) EXPECT_EQ(own.reaches(addressOf(c.address), c.port), c.reaches) << c.address << ":" << c.port;
    own.remove(addressOf("0.0.0.0"), 1900);
    EXPECT_FALSE(own.reaches(addressOf("127.0.0.1"), 1900));
    EXPECT_TRUE(own.reaches(addressOf("127.0.0.1"), 1901));
}

// A listener enters its bound port while it is open; a client of the same program refuses to
// connect to it as the peer would refuse (no connection, the listener never sees it) and says
// so once however often it retries. A client of another program connects.
TEST(OwnListeners, AClientNeverConnectsToItsOwnProgramsListener) {
    OwnListeners own, otherProgram;
    auto listener = makeSocket(ESocket::kModeListener, 0);
    listener->setHost("0.0.0.0");
    listener->setOwnListeners(&own);
    listener->open();
    ASSERT_TRUE(listener->hasListener());
    const uint16_t port = listener->localPort();
    EXPECT_TRUE(own.reaches(addressOf("127.0.0.1"), port));

    auto client = makeSocket(ESocket::kModeClient, port);
    client->setOwnListeners(&own, "test: link");
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        client->open();
        EXPECT_FALSE(client->hasConnection());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: link refused: 127.0.0.1:" + std::to_string(port) + " is a port this program listens on\n");
    EXPECT_EQ(listener->isConnectionPending(), 0);

    auto other = makeSocket(ESocket::kModeClient, port);
    other->setOwnListeners(&otherProgram, "test: other");
    other->open();
    EXPECT_TRUE(other->hasConnection());
    EXPECT_TRUE(waitUntil([&] { return listener->isConnectionPending() == 1; }));

    // Closed, the listener is no longer the program's.
    listener->close(true);
    EXPECT_FALSE(own.reaches(addressOf("127.0.0.1"), port));
}


// The socket texts of the test, for counting connect attempts.
std::mutex logMutex;
std::vector<std::string> logTexts;
void recordLog(uint32_t, const char* text) {
    std::lock_guard lock(logMutex);
    logTexts.emplace_back(text);
}
size_t refusedAttempts() {
    std::lock_guard lock(logMutex);
    size_t n = 0;
    for (const std::string& t : logTexts) n += t.find("(Can't connect to remote process)") != std::string::npos;
    return n;
}

// A plain listener on 127.0.0.1 whose accept queue is full, so that a connect to it stays in
// its handshake (its first packet dropped) until the queue is drained.
class FullListener {
public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 0) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // Connects until one stays in its handshake: the queue is full then.
        for (int i = 0; i < 16 && !full_; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{c, POLLOUT, 0};
            full_ = ::poll(&p, 1, 300) == 0;
            fillers_.push_back(c);
        }
    }
    ~FullListener() {
        drain();
        if (fd_ >= 0) ::close(fd_);
    }
    uint16_t port() const { return port_; }
    bool full() const { return full_; }
    // Closes the fillers and takes every connection waiting.
    void drain() {
        for (int c : fillers_) ::close(c);
        fillers_.clear();
        while (takeOne()) {
        }
    }
    // Takes one waiting connection and closes it; false when none waited.
    bool takeOne() {
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) return false;
        ::close(c);
        return true;
    }
    bool connectionWaits() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// A link named with 0.0.0.0 reaches a listener on 127.0.0.1 that becomes its program's while
// the connect is in its handshake. A connect still in its handshake is no connection: the
// peer is checked once it completes, the link is refused with one line, and it tries again
// only after the retry time (program clock), then without connecting while that listener is
// the program's.
TEST(OwnListeners, AConnectInItsHandshakeIsCheckedOnceItCompletes) {
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    setSocketLogSink(recordLog);
    FullListener listener;
    ASSERT_TRUE(listener.full());
    OwnListeners own;
    auto client = makeSocket(ESocket::kModeClient, listener.port());
    client->setHost("0.0.0.0");
    client->setOwnListeners(&own, "test: link");
    testing::internal::CaptureStderr();

    bool everConnected = false;
    client->open();
    everConnected = client->hasConnection();
    EXPECT_FALSE(everConnected) << "a connect in its handshake taken as connected";
    own.add(addressOf("127.0.0.1"), listener.port());
    // The queue drained, the handshake completes at the next try of its first packet.
    listener.drain();
    bool reached = false;
    EXPECT_TRUE(waitUntil([&] {
        client->open();
        everConnected = everConnected || client->hasConnection();
        reached = reached || listener.takeOne();
        return reached;
    }));
    client->open();
    everConnected = everConnected || client->hasConnection();
    EXPECT_FALSE(everConnected);
    const size_t afterRefusal = refusedAttempts();
    EXPECT_GE(afterRefusal, 1u);

    // Within the retry time nothing is tried; after it, the name is refused without connecting.
    for (int i = 0; i < 3; ++i) client->open();
    EXPECT_EQ(refusedAttempts(), afterRefusal);
    clock.advance(ESocket::kRefusedRetryMs);
    client->open();
    EXPECT_FALSE(client->hasConnection());
    EXPECT_EQ(refusedAttempts(), afterRefusal + 1);
    EXPECT_FALSE(listener.connectionWaits());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: link refused: 0.0.0.0:" + std::to_string(listener.port()) + " is a port this program listens on\n");

    // No longer the program's, the listener is a peer like any other.
    own.remove(addressOf("127.0.0.1"), listener.port());
    clock.advance(ESocket::kRefusedRetryMs);
    EXPECT_TRUE(waitUntil([&] {
        client->open();
        return client->hasConnection();
    }));
    setSocketLogSink(nullptr);
}


// A plain client of a loopback port, for sending what a peer program would never send.
class RawPeer {
public:
    explicit RawPeer(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        name_ = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }
    ~RawPeer() { close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    void send(const std::vector<uint8_t>& bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Its address as the other side sees it.
    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

std::vector<uint8_t> headerBytes(uint32_t bodySize) {
    std::vector<uint8_t> h(16, 0);
    h[0] = 0x01;
    h[1] = 0x16;
    h[4] = 41;  // a keep-alive's type
    std::memcpy(h.data() + 12, &bodySize, sizeof bodySize);
    return h;
}

// What a one-client port of a program turns away is said on the standard error, one line per
// kind naming the port and the peer; the same again within the minute is held back.
TEST(ESocketRefusals, WhatAPortTurnsAwayIsSaidOncePerKindNamingThePeer) {
    struct Row {
        const char* what;
        const char* kind;  // as the line says it
        // What the peer sends (and whether it closes after).
        std::vector<uint8_t> bytes;
        bool closeAfter;
    };
    std::vector<uint8_t> garbage = {0x55, 0x01, 0x99, 0x16, 0x42};
    std::vector<uint8_t> garbageThenMessage = garbage;
    for (uint8_t b : headerBytes(0)) garbageThenMessage.push_back(b);
    std::vector<uint8_t> cutBody = headerBytes(100);
    cutBody.resize(cutBody.size() + 10, 0x20);
    std::vector<uint8_t> cutHeader = headerBytes(4);
    cutHeader.resize(9);
    const Row rows[] = {
        {"garbage before a message", "bad bytes", garbageThenMessage, false},
        {"garbage alone", "bad bytes", garbage, false},
        {"a header announcing 2 GB", "a huge length", headerBytes(0x7FFFFFF0), false},
        {"a body cut by a close", "a cut message", cutBody, true},
        {"a header cut by a close", "a cut message", cutHeader, true},
    };
    // The reader of framed messages every link reads through.
    FramedMessageReader framed(4096);
    struct Reader {
        const char* name;
        std::function<int(ESocket&)> readOne;
        std::function<void()> reset;
    } readers[] = {
        {"FramedMessageReader", [&](ESocket& server) { return framed.read(server); }, [&] { framed.reset(); }},
    };
    // A peer sends the row's bytes; the server reads until they are used up (a message, nothing
    // more, or a failure). Returns the peer's name.
    const auto offer = [](ESocket& server, const Row& row, const Reader& reader) {
        reader.reset();
        RawPeer peer(server.localPort());
        EXPECT_TRUE(accepts(server));
        peer.send(row.bytes);
        if (row.closeAfter) peer.close();
        EXPECT_EQ(server.waitReadable(10'000), 1);
        waitUntil([&] {
            const int n = reader.readOne(server);
            return n != 0 || !server.hasConnection() || server.waitReadable(0) == 0;
        });
        server.close(false);
        return peer.name();
    };
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    for (const Reader& reader : readers) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(reader.name) + ": " + row.what);
            OwnListeners own;
            auto server = makeServer();
            server->setOwnListeners(&own);
            server->setReadCompletionTimeoutMs(200);
            const std::string said = "quorvane: port " + std::to_string(server->localPort()) + ": " + row.kind + " from ";
            // Twice within the minute from two peers: one line, naming the first.
            testing::internal::CaptureStderr();
            const std::string first = offer(*server, row, reader);
            offer(*server, row, reader);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), said + first + "\n");
            // A minute on, the next one is said with the count held back.
            clock.advance(RefusalLog::kQuietMs);
            testing::internal::CaptureStderr();
            const std::string third = offer(*server, row, reader);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), said + third + " (1 more since the last line)\n");
        }
    }
}

// What the reader kept of a connection that ended never joins the next one's bytes: a newcomer
// that takes a one-client port over while a message is half read starts clean.
TEST(ESocketFramedReader, ANewConnectionStartsWithNothingKept) {
    test::FakeClock clock;  // no time passes for the reader: nothing is given up on
    test::ScopedClock useClock(clock);
    auto server = makeServer();
    FramedMessageReader framed(4096);
    RawPeer first(server->localPort());
    ASSERT_TRUE(accepts(*server));
    std::vector<uint8_t> cut = headerBytes(100);
    cut.resize(30, 0x20);
    first.send(cut);
    ASSERT_EQ(server->waitReadable(10'000), 1);
    EXPECT_EQ(framed.read(*server), 0);
    EXPECT_TRUE(framed.midMessage());
    RawPeer second(server->localPort());
    EXPECT_TRUE(waitUntil([&] { return server->checkConnection() == 1; }));
    ASSERT_TRUE(accepts(*server));
    std::vector<uint8_t> whole = headerBytes(4);
    whole.resize(20, 0x33);
    second.send(whole);
    int n = 0;
    EXPECT_TRUE(waitUntil([&] { return (n = framed.read(*server)) != 0; }));
    ASSERT_EQ(n, 20);
    EXPECT_EQ(std::vector<uint8_t>(framed.message(), framed.message() + n), whole);
}

// A one-client port that a newcomer takes over from its peer says so, naming the newcomer.
TEST(ESocketRefusals, ANewcomerTakingAOneClientPortIsOneConnectionTooMany) {
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    OwnListeners own;
    auto server = makeServer();
    server->setOwnListeners(&own);
    const uint16_t port = server->localPort();
    testing::internal::CaptureStderr();
    RawPeer first(port);
    ASSERT_TRUE(accepts(*server));
    std::vector<std::unique_ptr<RawPeer>> newcomers;
    for (int i = 0; i < 3; ++i) {
        newcomers.push_back(std::make_unique<RawPeer>(port));
        ASSERT_TRUE(waitUntil([&] { return server->checkConnection() == 1; }));
        ASSERT_TRUE(accepts(*server));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvane: port " + std::to_string(port) +
                                                          ": too many connections from " + newcomers[0]->name() + "\n");
}

}  // namespace
}  // namespace qv::net
