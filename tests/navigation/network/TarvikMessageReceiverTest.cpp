// The survey sentence receiver: what each datagram posts and whom it calls, the two messages
// the navigation observer makes of a record, and a record sent over loopback to the configured
// port that reaches the next ping through the navigation merge.
#include "navigation/network/TarvikMessageReceiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/SonarDataHeader.h"
#include "common/sensors/SensorValueMessages.h"
#include "common/net/RefusalLog.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "navigation/merge/NavigationInput.h"
#include "navigation/network/TarvikMessageNav.h"
#include "platform/Clock.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpSender.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// After the time come fourteen numbers and a two-character field. The first thirteen equal their
// own position, so an expected value tells which field it came from: 3 and 4 are the grid
// position, 5 the heading, 10 the speed and 11 the cable out.
const std::string kRecord = "$KQSSS,2023-02-07T01:41:06.5Z,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB\r\n";

// What a test needs of one message, with the body copied so that it can be examined after the bus
// step has finished.
struct Posted {
    uint16_t type;
    uint8_t subsystem;
    int32_t source;
    std::vector<uint8_t> body;
};

// Pings are kept apart from the other messages, so a test can count what the receiver and its
// observer posted without the pings it sends itself. There is no lock, because the bus is stepped
// by hand on the test's thread.
class Collector : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        if (m->header.type == SonarDataMessage) {
            pings.push_back(*sonarDataHeader(*m));
            return;
        }
        const auto body = m->body();
        posted.push_back({m->header.type, m->header.subsystem, source, {body.begin(), body.end()}});
    }
    std::vector<Posted> posted;
    std::vector<SonarDataHeader> pings;
};

// Copies the bytes out instead of casting a pointer, since a double may sit at an unaligned offset
// such as 12. The caller must make sure that offset plus the size of T lies within the body;
// nothing here checks it.
template <class T>
T at(const std::vector<uint8_t>& body, size_t offset) {
    T v;
    std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

class TarvikMessageReceiverTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        ASSERT_TRUE(bus.start(1000, MessageProcessor::WorkerMode::Manual));
        bus.addObserver(&collector);
        // These observers run inside onDatagram itself, whereas the posted messages reach the
        // collector only when the bus is pumped.
        receiver.addSSSObserver([this](const TarvikKQSSS& r) { records.push_back(r); });
        receiver.addNTEObserver([this](const TarvikKQNTE& n) { notes.push_back(n); });
    }
    void TearDown() override {
        // Stopping the receiver before the bus ends its thread while the bus, records and notes
        // that it writes to still exist.
        receiver.stop();
        bus.stop();
    }
    // The length passed counts the closing NUL, hence the + 1.
    void datagram(const std::string& text) { receiver.onDatagram(static_cast<int>(text.size()) + 1, text.c_str()); }
    void pump() {
        while (bus.queueLength() > 0) bus.step();
    }

    settings::Profile profile;
    MessageProcessor bus{"sonarInputBus"};
    Collector collector;
    TarvikMessageReceiver receiver{profile, bus};
    std::vector<TarvikKQSSS> records;
    std::vector<TarvikKQNTE> notes;
};

struct DatagramCase {
    const char* name;
    std::string text;
    size_t records, notes;
    bool posted;
};

// Posting depends on the id alone, calling the observers on the whole sentence. A record with one
// number too few and a note without its CR LF are still posted but call nobody, while a GGA or an
// empty datagram is not posted at all.
TEST_F(TarvikMessageReceiverTest, EachDatagramIsPostedWholeWhenItsIdIsKnown) {
    const std::string time = "2023-02-07T01:41:06.5Z";
    const DatagramCase cases[] = {
        {"survey record", kRecord, 1, 0, true},
        {"thirteen numbers", "$KQSSS," + time + ",1,2,3,4,5,6,7,8,9,10,11,12,13,AB\r\n", 0, 0, true},
        {"note without CR", "$KQNTE," + time + ",Survey line 12", 0, 0, true},
        {"note", "$KQNTE," + time + ",Survey line 12\r\n", 0, 1, true},
        {"position sentence", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 0, 0, false},
        {"empty", "", 0, 0, false},
    };
    for (const DatagramCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver and the collector are shared by all the cases, so the counts have to start
        // from zero for each.
        records.clear();
        notes.clear();
        collector.posted.clear();
        datagram(c.text);
        pump();
        EXPECT_EQ(records.size(), c.records);
        EXPECT_EQ(notes.size(), c.notes);
        if (!notes.empty()) { EXPECT_EQ(notes[0].note, "Survey line 12"); }
        ASSERT_EQ(collector.posted.size(), c.posted ? 1u : 0u);
        if (!c.posted) continue;
        const Posted& p = collector.posted[0];
        EXPECT_EQ(p.type, SurveySentenceMessage);
        EXPECT_EQ(p.source, MessageSourceSensor);
        // The body must be the datagram byte for byte, line end included, plus one NUL.
        std::string withNul = c.text;
        withNul.push_back('\0');
        EXPECT_EQ(std::string(p.body.begin(), p.body.end()), withNul) << "the datagram and a NUL";
    }
}

// Datagrams the port does not read (garbage, another system's sentences) are said on the
// program's refusal log: one line a minute naming the port and the sender, the rest counted
// into the next line. The program clock stands still unless the test moves it.
TEST_F(TarvikMessageReceiverTest, DatagramsItDoesNotReadAreSaidOnceAMinute) {
    // Time for the refusal log is under the test's control from here on, so the quiet minute
    // passes when the test says so and a slow machine cannot add an extra line.
    test::FakeClock fakeClock;
    test::ScopedClock useClock(fakeClock);
    std::mutex linesMutex;
    std::vector<std::string> lines;
    net::RefusalLog refusals("quorvane");
    refusals.setSink([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    // Returns a copy taken under the lock, because the receiver's thread may add a line while the
    // test compares.
    const auto said = [&] {
        std::lock_guard lock(linesMutex);
        return lines;
    };
    const uint16_t port = test::freeUdpPort();
    receiver.setAddress("127.0.0.1");
    receiver.setPort(port);
    receiver.setRefusals(&refusals);
    receiver.init();
    ASSERT_TRUE(test::waitUntil([&] { return receiver.receiverState() != UdpReceiver::State::Starting; }));
    ASSERT_EQ(receiver.receiverState(), UdpReceiver::State::Receiving);

    test::UdpSender sender;
    // Garbage, then a record: once the record is posted the garbage was read.
    const auto sendGarbage = [&](int times) {
        // The wait below is for growth beyond this count, so records from an earlier call do not
        // satisfy it.
        const size_t before = collector.posted.size();
        for (int i = 0; i < times; ++i) ASSERT_TRUE(sender.send(std::string("\x13garbage ") + std::to_string(i), port));
        ASSERT_TRUE(sender.send(kRecord, port));
        ASSERT_TRUE(test::waitUntil([&] {
            pump();
            return collector.posted.size() > before;
        }));
    };
    sendGarbage(30);
    const std::string from = "from 127.0.0.1:" + std::to_string(sender.localPort());
    // Thirty refused datagrams give a single line; the other 29 are held back as a count.
    EXPECT_EQ(said(), std::vector<std::string>{"quorvane: port " + std::to_string(port) + ": an unknown datagram " + from});
    // Once the quiet time is over, the next refused datagram is written at once and carries the 29
    // with it. It does not count itself.
    fakeClock.advance(net::RefusalLog::kQuietMs);
    sendGarbage(1);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[1], "quorvane: port " + std::to_string(port) + ": an unknown datagram " + from +
                             " (29 more since the last line)");
    // The receiver's thread says its lines into this test's log: it ends before the log does.
    receiver.stop();
}

// The receiver is never started: onDatagram calls the observers before it returns, so the order
// can be read straight away. The exception must not leave onDatagram either, or the test would end
// there.
TEST_F(TarvikMessageReceiverTest, AnObserverThatThrowsDoesNotStopTheNext) {
    TarvikMessageReceiver own{profile, bus};
    std::vector<int> calls;
    own.addSSSObserver([&](const TarvikKQSSS&) {
        calls.push_back(1);
        throw std::runtime_error("first observer fails");
    });
    own.addSSSObserver([&](const TarvikKQSSS&) { calls.push_back(2); });
    own.onDatagram(static_cast<int>(kRecord.size()) + 1, kRecord.c_str());
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// An observer whose owner goes removes itself: later records do not reach it.
TEST_F(TarvikMessageReceiverTest, ARemovedObserverIsNotCalledAgain) {
    TarvikMessageReceiver own{profile, bus};
    std::vector<int> calls;
    const auto first = own.addSSSObserver([&](const TarvikKQSSS&) { calls.push_back(1); });
    own.addSSSObserver([&](const TarvikKQSSS&) { calls.push_back(2); });
    own.removeSSSObserver(first);
    // A used-up handle must not hit the observer that remains, so the count is still 1 afterwards.
    own.removeSSSObserver(first);  // twice: nothing more
    EXPECT_EQ(own.surveyObserverCount(), 1u);
    own.onDatagram(static_cast<int>(kRecord.size()) + 1, kRecord.c_str());
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

// One record gives three messages in a fixed order: cable out, position, then the sentence itself.
// Had the second init registered the observer again, the first two would come twice and the count
// would be 5.
TEST_F(TarvikMessageReceiverTest, TheNavigationObserverPostsTheCableOutAndThePosition) {
    ProgramClock clock;
    TarvikMessageNav nav{receiver, bus, clock};
    nav.init();
    nav.init();  // once only
    datagram(kRecord);
    pump();
    ASSERT_EQ(collector.posted.size(), 3u);
    const Posted& cable = collector.posted[0];
    EXPECT_EQ(cable.type, AuxSensorValueMessage);
    EXPECT_EQ(cable.subsystem, SubsystemNetworkSensor);
    EXPECT_EQ(cable.source, MessageSourceSensor);
    ASSERT_EQ(cable.body.size(), kAuxSensorValueBodySize);
    EXPECT_EQ(cable.body[8], 3) << "source class";
    EXPECT_EQ(cable.body[9], 5) << "source sub-class";
    // Field 11 of the record is the cable out, stored as the first value, and the word at byte 20
    // marks it valid.
    EXPECT_EQ(at<float>(cable.body, 12), 11.0f);
    EXPECT_EQ(at<int16_t>(cable.body, 20), 1);
    // The rest of the body stays zero, so the message claims no second value or other reading that
    // the record did not supply.
    for (size_t offset : {16u, 22u, 24u, 26u, 28u}) EXPECT_EQ(at<int16_t>(cable.body, offset), 0) << offset;

    const Posted& position = collector.posted[1];
    EXPECT_EQ(position.type, BathyPositionMessage);
    EXPECT_EQ(position.subsystem, SubsystemNetworkSensor);
    ASSERT_EQ(position.body.size(), kBathyPositionBodySize);
    EXPECT_EQ(at<uint16_t>(position.body, 8), 0x0066);
    // X comes first in the body although the record gives it second: field 4 is stored here and
    // field 3 in the next double.
    EXPECT_EQ(at<double>(position.body, 12), 4.0);
    EXPECT_EQ(at<double>(position.body, 20), 3.0);
    EXPECT_EQ(at<double>(position.body, 28), 0.0);
    EXPECT_EQ(at<float>(position.body, 44), 10.0f);
    EXPECT_EQ(at<float>(position.body, 48), 5.0f);
    EXPECT_EQ(at<uint32_t>(position.body, 4) % 1'000'000u, 0u) << "milliseconds as nanoseconds";

    EXPECT_EQ(collector.posted[2].type, SurveySentenceMessage) << "after the observers ran";
}

// An empty profile gives the defaults. The 300-character address comes back cut to kMaxAddress, so
// an overlong setting is shortened, not refused.
TEST_F(TarvikMessageReceiverTest, SettingsRoundTripWithTheirDefaults) {
    receiver.loadSettings();
    EXPECT_EQ(receiver.address(), "0.0.0.0");
    EXPECT_EQ(receiver.port(), 1001);
    receiver.setAddress(std::string(300, '1'));
    receiver.setPort(40001);
    receiver.saveSettings();
    TarvikMessageReceiver other{profile, bus};
    other.loadSettings();
    EXPECT_EQ(other.address(), std::string(TarvikMessageReceiver::kMaxAddress, '1'));
    EXPECT_EQ(other.port(), 40001);
}

// A port that cannot be had is said on stderr, with the port and the reason, so the operator
// knows why no survey sentence arrives.
TEST_F(TarvikMessageReceiverTest, APortThatCannotBeHadIsSaidOnce) {
    // Names under .invalid are reserved and never resolve, so the receiver fails on every machine
    // without depending on a port being taken.
    receiver.setAddress("no-such-host.invalid");
    receiver.setPort(40002);
    // Capture has to begin before init, or the message could be written before anyone listens. It
    // ends before the first assertion, so a failure is still printed normally.
    testing::internal::CaptureStderr();
    receiver.init();
    const bool failed = test::waitUntil([&] { return receiver.receiverState() == UdpReceiver::State::Failed; });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed);
    EXPECT_NE(said.find("survey sentences: cannot receive on no-such-host.invalid UDP port 40002"), std::string::npos)
        << said;
    // The first and the last match are at the same place, which means there is one match; the
    // check above has already shown that the text is there.
    EXPECT_EQ(said.find("cannot receive"), said.rfind("cannot receive")) << "once";
}

// The survey system sends to the configured port; the record reaches the next ping through the
// navigation merge: the ship's grid position, speed and heading, and the cable out since the
// cable-out source names a sensor.
TEST_F(TarvikMessageReceiverTest, ARecordOverLoopbackReachesTheNextPing) {
    // Uses its own bus, named input, in place of the fixture's, so the receiver, the navigation
    // observer, the merge and the collector all meet on one queue.
    test::FakeNeighbours neighbours;
    // With source 1 the ping takes its cable out from the sensor message, so the record's value
    // can show up in the header.
    neighbours.ping.cableOutSource = 1;
    MessageProcessor input{"sonarInputBus"};
    NavigationInput navigation{neighbours, profile};
    ASSERT_TRUE(input.start(1000, MessageProcessor::WorkerMode::Manual));
    navigation.start(0, input);
    Collector seen;
    input.addObserver(&seen);
    TarvikMessageReceiver udp{profile, input};
    // The observer shares the neighbours' clock, so its messages and the merge work on the same
    // time.
    TarvikMessageNav nav{udp, input, neighbours.clock};
    const uint16_t port = test::freeUdpPort();
    settings::ProfileSection(profile, TarvikMessageReceiver::kSection).writeInt("Port", port);
    udp.loadSettings();
    udp.init();
    nav.init();
    ASSERT_TRUE(test::waitUntil([&] { return udp.receiverState() != UdpReceiver::State::Starting; }));
    ASSERT_EQ(udp.receiverState(), UdpReceiver::State::Receiving);

    test::UdpSender sender;
    ASSERT_TRUE(sender.send(kRecord, port));
    ASSERT_TRUE(test::waitUntil([&] {
        while (input.queueLength() > 0) input.step();
        // Three messages are the cable out, the position and the sentence. Once the collector has
        // them all the record has been through the bus, and the ping may follow; sent earlier, it
        // could pass before the position did.
        return seen.posted.size() >= 3;
    }));
    SonarMessagePtr ping = makeMessage(SonarDataMessage, kSonarDataHeaderSize, CommandReply);
    ping->header.subsystem = SubsystemSideScan0;
    ASSERT_EQ(input.postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
    while (input.queueLength() > 0) input.step();
    // The collector copies the header as the ping goes by, so the merge must have filled it in
    // before the observers see it.
    ASSERT_EQ(seen.pings.size(), 1u);
    const SonarDataHeader& h = seen.pings[0];
    EXPECT_TRUE(h.validityFlags & ValidPosition);
    EXPECT_EQ(h.coordinateUnits, CoordinatesDecimetres);
    // The record's 4 m becomes 40 decimetres in X and its 3 m becomes 30 in Y.
    EXPECT_EQ(h.longitudeOrX, 40);
    EXPECT_EQ(h.latitudeOrY, 30);
    EXPECT_TRUE(h.validityFlags & ValidSpeed);
    EXPECT_NEAR(h.speedKnots(), 10.0, 0.011);
    EXPECT_TRUE(h.validityFlags & ValidHeading);
    // Heading is in hundredths of a degree: field 5 of the record gives 500.
    EXPECT_EQ(h.heading, 500);
    EXPECT_TRUE(h.validityFlags & ValidCableOut);
    EXPECT_EQ(h.cableOut, 110) << "decimetres";

    // Stopped in the direction the data flows: first the receiver that posts, then the merge, and
    // last the bus they both use.
    udp.stop();
    navigation.stop();
    input.stop();
}

}  // namespace
}  // namespace qv
