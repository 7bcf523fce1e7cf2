#include "core/netmgr/NetworkManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/ConnectionTable.h"
#include "platform/MessageBoxService.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class Recorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        std::lock_guard lock(mutex);
        auto bytes = m->wireBytes();
        seen.emplace_back(bytes.begin(), bytes.end());
        sources.push_back(source);
    }
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> seen;
    std::vector<int32_t> sources;
};

class NetworkManagerTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile = tmp.file("net.ini");
        basics.app.setProfileName(profile);
    }
    std::string fileValue(const std::string& section, const std::string& key) {
        return settings::IniStore::global().read(profile, section, key).value_or("<absent>");
    }

    std::string profile;
    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
};

// Buses started, no sonar links: what the tests of the command path need.
void startWithoutLinks(NetworkManager& manager) {
    NetworkSettings s;
    s.enableNetworkIO = 0;
    manager.setSettings(s);
}

TEST_F(NetworkManagerTest, PostSonarCommandBuildsTheHeaderAndCopiesTheBody) {
    NetworkManager manager(app, basics.clock, basics.timeSync);
    const std::vector<uint8_t> body{0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, body, PingEnableMessage, 0, 0, 20, MessageSourceLocal), kPostRefused)
        << "the buses start with the links";
    startWithoutLinks(manager);
    Recorder recorder;
    manager.commandBus().addObserver(&recorder);

    const int64_t live = liveMessageCount();
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, body, PingEnableMessage, 0, 0, 20, MessageSourceLocal), kPostQueued);

    // A whole message goes as it is; one whose header disagrees with its length does not.
    std::vector<uint8_t> whole{0x01, 0x16, 0x10, 0x01, 0x80, 0x00, 0x02, 0x15, 0x01, 0x00,
                               0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x12, 0x34};
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, whole, 0, 9, 9, 9, MessageSourceLocal), kPostQueued);
    std::vector<uint8_t> lying = whole;
    lying[12] = 0x40;
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, lying, 0, 0, 0, 0, MessageSourceLocal), kPostRefused);
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, std::span(whole).first(10), -1, 0, 0, 0, MessageSourceLocal), kPostRefused);

    manager.commandBus().stop();
    ASSERT_EQ(recorder.seen.size(), 2u);
    const std::vector<uint8_t> expected{0x01, 0x16, 0x10, 0xFA, 0x78, 0x00, 0x00, 0x14, 0x00, 0x00,
                                        0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(recorder.seen[0], expected);
    EXPECT_EQ(recorder.sources[0], MessageSourceLocal);
    EXPECT_EQ(recorder.seen[1], whole);
    EXPECT_EQ(NetworkManagerProbe::postSonarCommand(manager, body, PingEnableMessage, 0, 0, 20, MessageSourceLocal), kPostStopping);
    EXPECT_EQ(liveMessageCount(), live);
}

// The two kinds of message others than the sonar facade may post to the sonar: a sonar serial
// port's bytes (the remote serial bridges) and the bathymetry parameters (the bathymetry link
// of a sonar behind another topside). Each goes as a Set of its own subsystem from this
// program; a serial post of another kind never reaches the sonar.
TEST_F(NetworkManagerTest, TheNarrowPostsToTheSonarFrameOnlyTheirOwnKind) {
    NetworkManager manager(app, basics.clock, basics.timeSync);
    startWithoutLinks(manager);
    Recorder recorder;
    manager.commandBus().addObserver(&recorder);
    const std::vector<uint8_t> body{0x11, 0x22, 0x33};
    const struct {
        const char* name;
        std::function<int()> post;
        std::vector<uint8_t> header;  // none: refused
    } rows[] = {
        {"serial data for port 4", [&] { return manager.postSerialToSonar(SerialDataMessage, 4, body); },
         {0x01, 0x16, 0x10, 0xFA, 0xD0, 0x07, 0x00, 0x64, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"a break for port 6", [&] { return manager.postSerialToSonar(SerialBreakMessage, 6, body); },
         {0x01, 0x16, 0x10, 0xFA, 0xD3, 0x07, 0x00, 0x64, 0x06, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"the bathymetry parameters", [&] { return manager.postBathyParametersToSonar(body); },
         {0x01, 0x16, 0x10, 0xFA, 0x5A, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"a ping-off through the serial post", [&] { return manager.postSerialToSonar(PingEnableMessage, 20, body); },
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = [&] {
            std::lock_guard lock(recorder.mutex);
            return recorder.seen.size();
        }();
        EXPECT_EQ(row.post(), row.header.empty() ? kPostRefused : kPostQueued);
        if (row.header.empty()) continue;
        ASSERT_TRUE(test::waitUntil([&] {
            std::lock_guard lock(recorder.mutex);
            return recorder.seen.size() > before;
        }));
        std::lock_guard lock(recorder.mutex);
        std::vector<uint8_t> expected = row.header;
        expected.insert(expected.end(), body.begin(), body.end());
        EXPECT_EQ(recorder.seen[before], expected);
        EXPECT_EQ(recorder.sources[before], MessageSourceLocal);
    }
    manager.commandBus().stop();
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.seen.size(), 3u) << "the refused post reached the sonar";
}

struct TypeRow {
    int systemType;
    bool sonarLoaded;
    int32_t sonarPort;
    const char* sonarHost;
    int32_t targetPort;
    int32_t coveragePort;
};

TEST_F(NetworkManagerTest, ConnectionTableBySystemType) {
    const TypeRow rows[] = {
        {1, true, 1700, kSonarStandardAddress, 1671, 1660},
        {30, true, 1700, kSonarStandardAddress, 1671, 1660},
        {75, true, 1700, kSonarStandardAddress, 1671, 1660},
        {4, true, 1600, kSonarSecondAddress, 1671, 1660},
        {15, true, 1600, kSonarSecondAddress, 1671, 1660},
        {5, true, 1620, kSonarThirdAddress, 1671, 1660},
        {65, true, 1620, kSonarThirdAddress, 1671, 1660},
        {49, true, 1630, kLoopbackAddress, 1672, 1661},
        {55, true, 1700, kLoopbackAddress, 1671, 1660},
        {70, true, 1700, kLoopbackAddress, 1671, 1660},
        {52, true, 1900, kSonarStandardAddress, 1671, 1660},
        {73, true, 1900, kSonarStandardAddress, 1671, 1660},
        {0, true, 1500, kLoopbackAddress, 1671, 1660},
        {8, false, 0, "", 1671, 1660},
        {60, false, 0, "", 1671, 1660},
        {76, false, 0, "", 1671, 1660},
        {-3, false, 0, "", 1671, 1660},
    };
    for (const TypeRow& row : rows) {
        SCOPED_TRACE(row.systemType);
        NetworkSettings s;
        s.sonarCommand.hostName = "untouched";
        s.load(app.profile(), SystemType{row.systemType});
        const bool playback = row.systemType == 0;
        if (row.sonarLoaded) {
            EXPECT_EQ(s.sonarCommand.port, row.sonarPort);
            EXPECT_EQ(s.sonarData.port, row.sonarPort + 1);
            EXPECT_EQ(s.sonarCommand.hostName, row.sonarHost);
            EXPECT_FALSE(s.sonarCommand.listen);
            EXPECT_TRUE(s.sonarCommand.noDelay);
            EXPECT_FALSE(s.sonarData.noDelay);
            EXPECT_EQ(s.sonarCommand.xmitSize, playback ? 1000 : 2000);
            EXPECT_EQ(s.sonarData.recvSize, playback ? 1000 : 500000);
        } else {
            EXPECT_EQ(s.sonarCommand.hostName, "untouched");
        }
        EXPECT_EQ(s.enableNetworkIO, playback ? 0 : 1);
        EXPECT_EQ(s.enableTimeSync, playback ? 0 : 1);
        EXPECT_EQ(s.targetData.port, row.targetPort);
        EXPECT_EQ(s.coverageMap.port, row.coveragePort);
    }

    NetworkSettings s;
    s.load(app.profile(), SystemType{1});
    const struct {
        const net::ConnectionSettings& c;
        int32_t port, xmit, recv;
        bool listen, noDelay;
    } fixed[] = {
        {s.topsideCommand, 1900, 1000, 4000, true, false},  {s.topsideData, 1901, 500000, 1000, true, false},
        {s.situationData, 1902, 8000, 1000, true, false},    {s.nmeaData, 1904, 8000, 1000, true, false},
        {s.sbTopsideCommand, 1600, 8000, 4000, true, false}, {s.sbTopsideData, 1601, 100000, 1000, true, false},
        {s.karvTopsideCommand, 1602, 10000, 4000, true, false}, {s.karvTopsideData, 1603, 250000, 1000, true, false},
        {s.diagnosticIO, 1700, 1000, 2500, false, true},     {s.bathyCommand, 2050, 8000, 8000, true, true},
        {s.bathyDataOut, 2051, 500000, 1000, true, false},   {s.bathyDataIn, 2052, 1000, 500000, true, false},
    };
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.port);
        EXPECT_EQ(f.c.port, f.port);
        EXPECT_EQ(f.c.xmitSize, f.xmit);
        EXPECT_EQ(f.c.recvSize, f.recv);
        EXPECT_EQ(f.c.listen, f.listen);
        EXPECT_EQ(f.c.noDelay, f.noDelay);
        EXPECT_EQ(f.c.queueSize, 200);
        EXPECT_EQ(f.c.timeout, -1);
        EXPECT_EQ(f.c.hostName, f.listen ? kAnyAddress : kDiagnosticsAddress);
    }
    // Loading only reads: the file stays without keys.
    EXPECT_EQ(fileValue("MessageTopsideCommand", "Port"), "<absent>");
}

TEST_F(NetworkManagerTest, ServersBindTheAddressTheFileNames) {
    tmp.write("net.ini",
              "[MessageTopsideData]\nHostName=127.0.0.1\nPort=2901\n"
              "[MessageDiagnosticIO]\nHostName=10.9.9.9\n"
              "[Message]\nEnableNetworkIO=1\nEnableTimeSync=1\n");
    NetworkSettings s;
    s.load(app.profile(), SystemType{1});
    EXPECT_EQ(s.topsideData.hostName, "127.0.0.1");
    EXPECT_EQ(s.topsideCommand.hostName, kAnyAddress) << "no address named: every interface";
    EXPECT_EQ(s.topsideData.port, 2901);
    EXPECT_EQ(s.diagnosticIO.hostName, "10.9.9.9");  // a client keeps its host

    // Exit / Save Settings keeps what the operator wrote for a server's host.
    s.save(app.profile());
    EXPECT_EQ(fileValue("MessageTopsideData", "HostName"), "127.0.0.1");
    EXPECT_EQ(fileValue("MessageTopsideData", "Port"), "2901");
    EXPECT_EQ(fileValue("MessageDiagnosticIO", "HostName"), "10.9.9.9");

    s.load(app.profile(), SystemType{0});  // playback only: the switches are forced off whatever the file says
    EXPECT_EQ(s.enableNetworkIO, 0);
    EXPECT_EQ(s.enableTimeSync, 0);
}

// A port the file gives outside 0..65535 would wrap to another port: it is refused with a
// message naming it, and the connection keeps its default.
TEST_F(NetworkManagerTest, APortOutsideTheRangeIsRefusedWithAMessage) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    boxes.clearRecords();
    tmp.write("net.ini",
              "[MessageTargetData]\nPort=70000\n[MessageSonarCommand]\nPort=-5\n"
              "[MessageCoverageMap]\nPort=65535\n[MessageTopsideData]\nPort=0\n");
    NetworkSettings s;
    s.load(app.profile(), SystemType{1});
    EXPECT_EQ(s.targetData.port, 1671);
    EXPECT_EQ(s.sonarCommand.port, 1700);
    EXPECT_EQ(s.sonarData.port, 1701);
    EXPECT_EQ(s.coverageMap.port, 65535);
    EXPECT_EQ(s.topsideData.port, 0);
    const auto records = boxes.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].text.find("-5"), std::string::npos) << records[0].text;
    EXPECT_NE(records[0].text.find("MessageSonarCommand"), std::string::npos) << records[0].text;
    EXPECT_NE(records[1].text.find("70000"), std::string::npos) << records[1].text;
    EXPECT_NE(records[1].text.find("MessageTargetData"), std::string::npos) << records[1].text;
    boxes.clearRecords();
    boxes.setRecording(false);
}

// Every connection's six keys and the four switches survive a save and a load, the two
// flags of the sub-bottom topside section included.
TEST_F(NetworkManagerTest, SaveAndLoadKeepEveryKey) {
    NetworkSettings original;
    original.load(app.profile(), SystemType{1});
    int32_t n = 3000;
    auto vary = [&n](net::ConnectionSettings& c, bool server) {
        if (!server) c.hostName = "10.0.0." + std::to_string(n % 200);
        c.port = n++;
        c.xmitSize = n++;
        c.recvSize = n++;
        c.queueSize = n++;
        c.timeout = n++;
    };
    vary(original.sonarCommand, false);
    vary(original.sonarData, false);
    for (const ConnectionRow& row : connectionTable()) vary(original.*row.member, row.server);
    original.enableNetworkIO = 0;
    original.enableTimeSync = 0;
    original.subBottomInterface = 7;
    original.quorvaneSB = 1;
    original.save(app.profile());

    EXPECT_EQ(fileValue("MessageSBTopsideCommand", "QuorvaneSB"), "1");
    EXPECT_EQ(fileValue("MessageSBTopsideCommand", "SubBottomInterface"), "7");

    NetworkSettings loaded;
    loaded.load(app.profile(), SystemType{1});
    auto same = [](const net::ConnectionSettings& a, const net::ConnectionSettings& b) {
        return a.hostName == b.hostName && a.port == b.port && a.xmitSize == b.xmitSize && a.recvSize == b.recvSize &&
               a.queueSize == b.queueSize && a.timeout == b.timeout && a.listen == b.listen && a.noDelay == b.noDelay;
    };
    EXPECT_TRUE(same(loaded.sonarCommand, original.sonarCommand));
    EXPECT_TRUE(same(loaded.sonarData, original.sonarData));
    for (const ConnectionRow& row : connectionTable()) {
        EXPECT_TRUE(same(loaded.*row.member, original.*row.member)) << row.name;
    }
    EXPECT_EQ(loaded.enableNetworkIO, 0);
    EXPECT_EQ(loaded.enableTimeSync, 0);
    EXPECT_EQ(loaded.subBottomInterface, 7);
    EXPECT_EQ(loaded.quorvaneSB, 1);
}

TEST_F(NetworkManagerTest, ManagerSavesOnlySettingsItLoadedAndReloadBumpsTheVersion) {
    NetworkManager manager(app, basics.clock, basics.timeSync);
    manager.saveSettings();
    EXPECT_EQ(fileValue("Message", "EnableNetworkIO"), "<absent>");

    app.systemType = SystemType{49};
    manager.loadSettings();
    EXPECT_EQ(manager.getSettingsVersion(), 1u);
    EXPECT_EQ(manager.getSettings().targetData.port, 1672);
    EXPECT_EQ(manager.getSettings().targetData.listen, true);
    manager.saveSettings();
    EXPECT_EQ(fileValue("MessageCoverageMap", "Port"), "1661");
    EXPECT_EQ(manager.linkGenerations(), 0u) << "loading creates no links before the first createSonarLinks";
}

TEST_F(NetworkManagerTest, PlaybackOnlyTypeMakesNoSonarLinksEvenWhenTheFileAsksForThem) {
    tmp.write("net.ini", "[Message]\nEnableNetworkIO=1\n");
    app.systemType = SystemType{0};
    NetworkManager manager(app, basics.clock, basics.timeSync);
    manager.createSonarLinks();
    EXPECT_EQ(manager.commandBus().state(), BusState::Running);
    EXPECT_EQ(manager.sonarInputBus().state(), BusState::Running);
    EXPECT_EQ(manager.displayBus().state(), BusState::Running);
    EXPECT_FALSE(manager.hasSonarLink(0));
    EXPECT_FALSE(manager.hasSonarLink(1));
    EXPECT_EQ(manager.linkGenerations(), 0u);
    const LinkStatus status = manager.getLinkStatus();
    EXPECT_EQ(status.links[0].transitions, 0);
    EXPECT_EQ(status.pingResult, 1);
}

TEST_F(NetworkManagerTest, BusQueueSizeComesFromTheMessagesSection) {
    tmp.write("net.ini", "[Messages]\nProcessorQueueSize=123\n[Message]\nEnableNetworkIO=0\n");
    app.systemType = SystemType{1};
    NetworkManager manager(app, basics.clock, basics.timeSync);
    manager.createSonarLinks();
    EXPECT_EQ(manager.commandBus().queueCapacity(), 123u);
    EXPECT_EQ(manager.displayBus().queueCapacity(), 123u);
}

// A queue size no memory can hold (or too small for a ping) would leave the program without
// buses: it is bounded, with a message naming the file's section and key.
TEST_F(NetworkManagerTest, AQueueSizeOutsideItsRangeIsRefusedWithAMessage) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    const struct {
        const char* value;
        uint32_t capacity;
        bool message;
    } cases[] = {
        {"2147483647", kDefaultProcessorQueueSize, true}, {"-5", kDefaultProcessorQueueSize, true},
        {"0", kDefaultProcessorQueueSize, true},          {"15", kDefaultProcessorQueueSize, true},
        {"16", 16, false},                                {"1000000", 1'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        boxes.clearRecords();
        // A file of its own per case: a key's value outside its range is told once per file.
        const std::string name = "net" + std::to_string(&c - cases) + ".ini";
        basics.app.setProfileName(tmp.file(name));
        tmp.write(name, std::string("[Messages]\nProcessorQueueSize=") + c.value + "\n[Message]\nEnableNetworkIO=0\n");
        app.systemType = SystemType{1};
        NetworkManager manager(app, basics.clock, basics.timeSync);
        EXPECT_TRUE(manager.createSonarLinks());
        EXPECT_EQ(manager.sonarInputBus().queueCapacity(), c.capacity);
        EXPECT_EQ(manager.sonarInputBus().state(), BusState::Running);
        const auto records = boxes.records();
        ASSERT_EQ(records.size(), c.message ? 1u : 0u);
        if (c.message) { EXPECT_NE(records[0].text.find(std::string("ProcessorQueueSize")), std::string::npos); }
    }
    boxes.clearRecords();
}

// The receive buffer of this process's socket connected to peerPort; -1 while none is.
int receiveBufferOfClientTo(uint16_t peerPort) {
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != peerPort)
            continue;
        int size = 0;
        len = sizeof size;
        return ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0 ? size : -1;
    }
    return -1;
}

// A TCP socket of this process connected to the listener at port, as the kernel leaves it
// (setReceiveBuffer >= 0: with SO_RCVBUF set to it first); closed with the object.
class ReferenceClient {
public:
    ReferenceClient(uint16_t port, int setReceiveBuffer = -1) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (setReceiveBuffer >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &setReceiveBuffer, sizeof setReceiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~ReferenceClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReferenceClient(const ReferenceClient&) = delete;
    ReferenceClient& operator=(const ReferenceClient&) = delete;
    // What the kernel reports for the connected socket; -1 when it did not connect.
    int receiveBuffer() const {
        int size = -1;
        socklen_t len = sizeof size;
        if (!connected_ || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &len) != 0) return -1;
        return size;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The sonar streams faster than a fixed window lets through: with the stored default the data
// link leaves its receive buffer to the kernel (which grows the window with the stream); a
// size the operator wrote is set as it stands. Both are told by comparing the link's socket with
// sockets this test connects to the same listener, one left alone and one with the size set:
// a buffer set by hand reads as whatever this kernel's limits make of it, so no fixed number
// would hold everywhere.
TEST_F(NetworkManagerTest, TheSonarDataLinkLeavesTheDefaultReceiveBufferToTheKernel) {
    // Non-blocking, so that each case takes the connections it made and no more.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    socklen_t len = 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    len = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len), 0);
    const uint16_t dataPort = ntohs(address.sin_port);
    test::RefusingLoopbackPort commandPort;
    const struct {
        const char* recvSize;  // nullptr: the key absent
        bool leftToTheKernel;
    } cases[] = {{nullptr, true}, {"500000", true}, {"100000", false}};
    std::string cannotTell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recvSize ? c.recvSize : "absent");
        const int stored = c.recvSize ? std::stoi(c.recvSize) : NetworkSettings::kSonarDataRecvSize;
        tmp.write("net.ini", "[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                 std::to_string(commandPort.port()) + "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                 std::to_string(dataPort) + "\n" +
                                 (c.recvSize ? std::string("RecvSize=") + c.recvSize + "\n" : std::string()));
        app.systemType = SystemType{50};
        NetworkManager manager(app, basics.clock, basics.timeSync);
        manager.loadSettings();
        ASSERT_TRUE(manager.createSonarLinks());
        int size = -1;
        ASSERT_TRUE(test::waitUntil([&] { return (size = receiveBufferOfClientTo(dataPort)) > 0; }));
        // Connected and idle, as the link's socket is: one left to the kernel, one set to the
        // stored size (for the default, the size the link once set).
        const ReferenceClient untouched(dataPort), setToStored(dataPort, stored);
        const int kernels = untouched.receiveBuffer(), set = setToStored.receiveBuffer();
        ASSERT_GT(kernels, 0);
        ASSERT_GT(set, 0);
        if (set == kernels) {
            cannotTell += std::string(cannotTell.empty() ? "" : "; ") + "a receive buffer of " + std::to_string(stored) +
                          " reads as this kernel's own default (" + std::to_string(kernels) +
                          "), so whether the link set it cannot be told here";
        } else if (c.leftToTheKernel) {
            EXPECT_EQ(size, kernels) << "the link set SO_RCVBUF (set, it reads " << set << ")";
        } else {
            EXPECT_EQ(size, set) << "left to the kernel (which reads " << kernels << ")";
        }
        // The stored value is left as the file has it.
        EXPECT_EQ(manager.getSettings().sonarData.recvSize, stored);
        for (int accepted; (accepted = ::accept(listener, nullptr, nullptr)) >= 0;) ::close(accepted);
    }
    ::close(listener);
    if (!cannotTell.empty()) GTEST_SKIP() << cannotTell;
}

TEST_F(NetworkManagerTest, SetSettingsTwiceRecreatesTheLinksTwice) {
    app.systemType = SystemType{50};
    NetworkManager manager(app, basics.clock, basics.timeSync);
    NetworkSettings s;
    s.load(app.profile(), SystemType{50});
    s.enableTimeSync = 0;
    s.sonarCommand.port = 1;  // nothing listens there: the links stay down and retry
    s.sonarData.port = 1;
    const uint32_t version = manager.getSettingsVersion();
    manager.setSettings(s);
    manager.setSettings(s);
    EXPECT_EQ(manager.getSettingsVersion(), version + 2);
    EXPECT_EQ(manager.linkGenerations(), 2u);
    EXPECT_TRUE(manager.hasSonarLink(0));
    EXPECT_TRUE(manager.hasSonarLink(1));
    EXPECT_EQ(manager.getSettings().sonarCommand.port, 1) << "the given settings, not the file's";
    manager.setPingResult(-5);
    EXPECT_EQ(manager.getLinkStatus().pingResult, -5);
}

}  // namespace
}  // namespace qv
