// The remote serial bridges: local bytes and breaks to the sonar while its command link is up,
// the sonar's data for a bridge's channel to the port, the routing rules, the settings of the
// six sections, and the controller's life on the bus.
#include "navigation/serialout/RemoteSerial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "common/serial/SerialDevicePath.h"
#include "navigation/serialout/SonarSerialPath.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/serialout/FakeSerialPorts.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using Mode = SerialIOController::ThreadMode;

// The sonar side: the command link's state and what was posted towards the sonar.
class FakeSonarPath : public SonarSerialPath {
public:
    // One call to postSerial. A body of 12 bytes or fewer leaves text empty, so bodySize is kept
    // beside it to check a break's body by its length.
    struct Post {
        uint16_t type;
        uint8_t channel;
        std::string text;  // the body after its 12-byte prefix
        size_t bodySize;
    };
    bool commandLinkUp() const override { return up.load(); }
    TimeStamp programTime() override { return {1'700'000'000, 250}; }
    // Bridges running on their own threads call this while the test reads, hence the lock. The
    // text is copied because the span belongs to the caller. The answer is 0 for every post.
    int postSerial(uint16_t type, uint8_t port, std::span<const uint8_t> body) override {
        std::lock_guard lock(mutex);
        // The size check keeps the start iterator inside a short body. A 17-byte body gives its
        // last 5 bytes, "hello"; a body of exactly 12 gives an empty string.
        const std::string text = body.size() > 12 ? std::string(body.begin() + 12, body.end()) : std::string();
        posts.push_back({type, port, text, body.size()});
        return 0;
    }
    // Returns a copy made under the lock and leaves the list as it is, so a later call still shows
    // the earlier posts.
    std::vector<Post> taken() {
        std::lock_guard lock(mutex);
        return posts;
    }
    // Atomic because a test may flip it while a bridge thread asks for the link's state.
    std::atomic<bool> up{true};
    std::mutex mutex;
    std::vector<Post> posts;
};

// Builds a message as the sonar would send it: a 12-byte prefix that is not filled in here, then
// the text. "to four" has 7 characters, so its body is 19 bytes. The default command type is a
// reply; a test passes another one to see it refused.
SonarMessagePtr fromSonar(uint16_t type, uint8_t channel, const std::string& text,
                          uint8_t commandType = CommandReply) {
    SonarMessagePtr m = makeMessage(type, static_cast<uint32_t>(12 + text.size()), commandType);
    m->header.subsystem = SubsystemSonarSerial;
    m->header.channel = channel;
    std::memcpy(m->body().data() + 12, text.data(), text.size());
    return m;
}

class RemoteSerialTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        // With a manual worker nothing posted is delivered until pump() steps the bus, so a test
        // decides when routing happens.
        ASSERT_TRUE(bus.start(100, MessageProcessor::WorkerMode::Manual));
    }
    void TearDown() override { bus.stop(); }
    // Writes only the two port keys of one section; the line settings stay at their defaults. The
    // tests call it before they build RemoteSerial. A logical port of -1 makes the port's own
    // number the channel.
    void bridge(int index, int port, int logical) {
        settings::ProfileSection section(profile, "REMOTESERIAL" + std::to_string(index));
        section.writeInt("port", port);
        section.writeInt("logicalPort", logical);
    }
    // The bridge opens its port (its first passes) and is ready.
    void open(SerialIOController& c, int index) {
        // A single manual pass has to be enough to open a port that is there.
        c.step(index);
        ASSERT_TRUE(c.portOpen(index));
    }
    void pump() {
        while (bus.queueLength() > 0) bus.step();
    }

    // The fixture's members outlive the RemoteSerial each test makes locally, so its references
    // stay valid until it is gone. TearDown stops the bus after that.
    settings::Profile profile;
    MessageProcessor bus{"sonarInputBus"};
    FakeSonarPath sonar;
    test::FakeSerialPorts ports;
};

// Three posts are expected from two reads with the link up: one for "hello", then two for the read
// that also carried a break.
TEST_F(RemoteSerialTest, LocalBytesAndBreaksGoToTheSonarOnlyWhileItsCommandLinkIsUp) {
    test::FakeSerialLine& com4 = ports.add(4);
    bridge(0, 4, -1);
    RemoteSerial remote{profile, bus, sonar, ports, Mode::Manual};
    remote.start();
    SerialIOController& c = *remote.controller();
    open(c, 0);
    EXPECT_EQ(com4.settings(), "9600,n,8,1");

    com4.arrive("hello");
    c.step(0);
    com4.arrive("abc", true);  // a break arrived with these bytes
    c.step(0);
    // From here two passes run with the link down. Neither the bytes nor the lone break may add a
    // post, so the count stays at three.
    sonar.up.store(false);
    com4.arrive("typed while the link is down");
    com4.arrive("", true);
    c.step(0);
    c.step(0);
    sonar.up.store(true);

    const auto posts = sonar.taken();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].type, SerialDataMessage);
    EXPECT_EQ(posts[0].text, "hello");
    // The section has logical port -1, so the posts carry the port number 4 as their channel.
    EXPECT_EQ(posts[0].channel, 4);
    EXPECT_EQ(posts[1].type, SerialDataMessage);
    EXPECT_EQ(posts[1].text, "abc");
    EXPECT_EQ(posts[2].type, SerialBreakMessage) << "after the data of the same read";
    EXPECT_EQ(posts[2].bodySize, kSerialBreakBodySize);
}

// Six messages go on the bus and three may reach a port. Each of the others departs from an
// accepted one in a single respect: its command type, its source or its channel.
TEST_F(RemoteSerialTest, TheSonarsDataForABridgesChannelIsWrittenToItsPort) {
    test::FakeSerialLine& com4 = ports.add(4);
    test::FakeSerialLine& com5 = ports.add(5);
    test::FakeSerialLine& com6 = ports.add(6);
    bridge(0, 4, -1);
    bridge(1, 5, 9);
    bridge(2, 6, 9);  // the same channel: the lower-numbered bridge gets what comes
    RemoteSerial remote{profile, bus, sonar, ports, Mode::Manual};
    remote.start();
    SerialIOController& c = *remote.controller();
    for (int i = 0; i < 3; ++i) open(c, i);

    bus.postMessage(fromSonar(SerialDataMessage, 4, "to four"), MessageSourceSonarData);
    bus.postMessage(fromSonar(SerialDataMessage, 4, "a set, not data", CommandSet), MessageSourceSonarData);
    // Type, channel and command type are right here; only the source differs, and that alone keeps
    // the text from port 4.
    bus.postMessage(fromSonar(SerialDataMessage, 4, "from the command link"), MessageSourceSonarCommand);
    bus.postMessage(fromSonar(SerialDataMessage, 9, "to nine"), MessageSourceSonarData);
    bus.postMessage(fromSonar(SerialBreakMessage, 9, ""), MessageSourceSonarData);
    bus.postMessage(fromSonar(SerialDataMessage, 7, "to nobody"), MessageSourceSonarData);
    pump();
    // The bridge on port 5 has two items waiting, the data and the break. Three passes leave room
    // for both even if a pass handles just one.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 3; ++i) c.step(i);

    EXPECT_EQ(com4.written(), "to four");
    EXPECT_EQ(com5.written(), "to nine");
    EXPECT_EQ(com5.breaks(), 1);
    // This bridge was stepped as often as the others, so an empty line means that nothing was
    // routed to it.
    EXPECT_EQ(com6.written(), "");
}

// Exercises queueRemoteSerial directly, without the bus. The message is moved in, so a refused one
// must be freed by the callee: the five refusals and acceptances below are told apart by the live
// message count.
TEST_F(RemoteSerialTest, TheQueueTakesOnlyWhatItCanWrite) {
    ports.add(4);
    bridge(0, 4, -1);
    RemoteSerial remote{profile, bus, sonar, ports, Mode::Manual};
    remote.start();
    SerialIOController& c = *remote.controller();
    const int64_t before = liveMessageCount();
    // A body shorter than its 12-byte prefix would be written with a negative length.
    SonarMessagePtr shortBody = makeMessage(SerialDataMessage, 8, CommandReply);
    // The channel is a valid one, so the short body is the only reason left for refusing the
    // message: 8 - 12 would give a length of -4.
    shortBody->header.channel = 4;
    EXPECT_EQ(c.queueRemoteSerial(std::move(shortBody)), -1);
    // Right channel but wrong type; the next call has the right type but channel 0, which no
    // bridge serves.
    EXPECT_EQ(c.queueRemoteSerial(fromSonar(NmeaTextMessage, 4, "x")), -1);
    EXPECT_EQ(c.queueRemoteSerial(fromSonar(SerialDataMessage, 0, "x")), -1);
    // No pass runs during this loop, so nothing leaves the queue and it fills to its capacity.
    for (uint32_t i = 0; i < SerialIOController::kQueueCapacity; ++i)
        ASSERT_EQ(c.queueRemoteSerial(fromSonar(SerialDataMessage, 4, "x")), 0);
    EXPECT_EQ(c.queueRemoteSerial(fromSonar(SerialDataMessage, 4, "full")), -1);
    // Four messages were refused and 256 accepted. A rise of exactly 256 shows that the refused
    // ones are not kept alive.
    EXPECT_EQ(liveMessageCount(), before + 256);
    remote.stop();
    EXPECT_EQ(liveMessageCount(), before) << "the bridges' end frees what their queues held";
}

// An adapter unplugged and plugged back: the bridge opens its port again once it is there.
TEST_F(RemoteSerialTest, ABridgeReopensAPortThatWentAway) {
    // Must come before the bridge opens its port, so that port 4 leads to the pseudo-terminal in
    // the temporary directory.
    setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
    test::PseudoTerminalPort device{tmp.path(), 4};
    TermiosSerialPortOpener termios;
    bridge(0, 4, -1);
    RemoteSerial remote{profile, bus, sonar, termios, Mode::Manual};
    remote.start();
    SerialIOController& c = *remote.controller();
    open(c, 0);
    device.remove();
    // One pass after the device has gone must be enough to notice the loss and close the port.
    c.step(0);
    EXPECT_FALSE(c.portOpen(0));
    device.create();
    // Reopening may take more than one pass. No thread runs in manual mode, so the condition steps
    // the bridge itself on each try.
    EXPECT_TRUE(test::waitUntil([&] {
        c.step(0);
        return c.portOpen(0);
    }));
    // Nothing was sent before this, so the first post can only come from the reopened port.
    device.send("back");
    EXPECT_TRUE(test::waitUntil([&] {
        c.step(0);
        return !sonar.taken().empty();
    }));
    // The prefix is set through a free function and would otherwise carry over into later tests.
    setSerialDevicePrefix("");
}

TEST_F(RemoteSerialTest, SixSectionsRoundTripAndSettersKeepToTheirRanges) {
    RemoteSerial remote{profile, bus, sonar, ports, Mode::Manual};
    remote.loadSettings();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(remote.getPort(i), -1);
        EXPECT_EQ(remote.getLogicalPort(i), -1);
        EXPECT_EQ(remote.getBaud(i), 9600);
        EXPECT_EQ(remote.getParity(i), 2);
        EXPECT_EQ(remote.getDataBits(i), 8);
        EXPECT_EQ(remote.getInterval(i), 100);
        EXPECT_EQ(remote.getActive(i), 0);
    }
    // Each bridge gets its own port, channel and interval, so sections that were mixed up would
    // show. The remainders keep parity within 0 to 4 and data bits within 5 to 8: bridge 5 gets
    // parity 0 and 6 data bits.
    for (int i = 0; i < 6; ++i) {
        remote.setPort(i, 10 + i);
        remote.setLogicalPort(i, 20 + i);
        remote.setBaud(i, 19200);
        remote.setParity(i, i % 5);
        remote.setDataBits(i, 5 + i % 4);
        remote.setInterval(i, 50 + i);
    }
    // These three values are refused and the earlier ones stay: after the reload bridge 0 still
    // has port 10, 19200 baud and interval 50.
    remote.setPort(0, 300);
    remote.setBaud(0, 1234);
    remote.setInterval(0, 1001);
    // Index 6 is one past the last bridge. Setting it has no effect, and reading it gives 0 rather
    // than the -1 of a bridge without a port.
    remote.setPort(6, 3);
    EXPECT_EQ(remote.getPort(6), 0);
    remote.saveSettings();

    RemoteSerial again{profile, bus, sonar, ports, Mode::Manual};
    again.loadSettings();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.getPort(i), 10 + i);
        // No setter was called for this; it follows from the port, 0 with port -1 above and 1 now.
        EXPECT_EQ(again.getActive(i), 1);
        EXPECT_EQ(again.getLogicalPort(i), 20 + i);
        EXPECT_EQ(again.getBaud(i), 19200);
        EXPECT_EQ(again.getParity(i), i % 5);
        EXPECT_EQ(again.getDataBits(i), 5 + i % 4);
        EXPECT_EQ(again.getInterval(i), 50 + i);
    }
}

// A second start replaces the controller: the old one leaves the bus before it goes, so the
// bus never calls a controller that is gone; the bus's own stop ends the bridge threads.
TEST_F(RemoteSerialTest, ControllersComeAndGoSafelyWhileTheBusRuns) {
    // A bus with its own worker thread, used in place of the fixture's manual one. It is declared
    // before remote so that it is destroyed after it.
    MessageProcessor running{"sonarInputBus"};
    ASSERT_TRUE(running.start(100));
    test::FakeSerialLine& com4 = ports.add(4);
    bridge(0, 4, -1);
    // Without a mode argument the bridges run on their own threads, so the checks below wait
    // instead of stepping.
    RemoteSerial remote{profile, running, sonar, ports};
    remote.start();
    ASSERT_TRUE(test::waitUntil([&] { return remote.controller()->portOpen(0); }));
    remote.start();
    ASSERT_TRUE(test::waitUntil([&] { return remote.controller()->portOpen(0); }));
    running.postMessage(fromSonar(SerialDataMessage, 4, "after the restart"), MessageSourceSonarData);
    ASSERT_TRUE(test::waitUntil([&] { return com4.written() == "after the restart"; }));

    // Some of these may still be queued when the bus stops. The test does not ask whether they are
    // written, only that the threads end.
    for (int i = 0; i < 4; ++i) running.postMessage(fromSonar(SerialDataMessage, 4, "late"), MessageSourceSonarData);
    running.stop();
    // Fetched only now, because the second start replaced the controller. It must still exist
    // after the bus has stopped, until remote.stop() below.
    SerialIOController* c = remote.controller();
    ASSERT_TRUE(test::waitUntil([&] {
        for (int i = 0; i < SerialIOController::kBridges; ++i)
            if (c->running(i)) return false;
        return true;
    }));
    remote.stop();
}

}  // namespace
}  // namespace qv
