// The auxiliary serial readers over a pseudo-terminal mapped to the configured COM port, each
// stepped by the test on the fake clock: the cable counter's nine formats, the status codes
// and idle states, a removed and returning adapter, long lines and line-less noise, the
// kilometre-point and USBL readers, and the merge that puts cable out and kilometre point into
// the next ping.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/settings/ProfileFiles.h"
#include "navigation/merge/NavigationInput.h"
#include "navigation/sensors/CableCounterFormats.h"
#include "navigation/sensors/CableCounterSerialReader.h"
#include "navigation/sensors/KPSerialReader.h"
#include "navigation/sensors/USBLSerialReader.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/navigation/sensors/SensorTestSupport.h"

namespace qv {
namespace {

using Mode = SerialSensorReader::ThreadMode;

// The tests build their readers in Manual mode, so one step() is one pass on the test's own
// thread, and status and messages can be checked between passes.
class SerialSensorReaderTest : public test::SensorFixture {
protected:
    SerialSensorReader::Services services() { return {basics.general, bus, basics.clock, ports}; }

    // The bytes reach the device, one pass of the reader takes them, the bus carries what it made.
    void deliver(SerialSensorReader& reader, const std::string& bytes) {
        device.send(bytes);
        // Without this wait the single pass could run before the bytes have crossed the
        // pseudo-terminal and find nothing to read. A failed assertion here leaves only this
        // helper; the calling test goes on.
        ASSERT_TRUE(device.waitInputQueued(bytes.size(), 5000));
        reader.step();
        pump();
    }
    // A reader's message: data from the local serial sensors on the port's channel.
    static void expectReaderMessage(const test::Carried& m, uint16_t type) {
        EXPECT_EQ(m.type, type);
        EXPECT_EQ(m.subsystem, SubsystemLocalSerial);
        EXPECT_EQ(m.channel, kPort);
        EXPECT_EQ(m.commandType, CommandReply);
        EXPECT_EQ(m.source, MessageSourceSensor);
    }
    // The port number must already be in the settings, because the first pass opens the port.
    // Status 3 then means open, with no usable line so far.
    void openOn(SerialSensorReader& reader) {
        reader.step();
        ASSERT_EQ(reader.getStatus(), 3);
    }
};

// One line as sent, without its line end, and the parser code it is read with. An empty expected
// value means the line must post no message at all.
struct CounterCase {
    int code;
    std::string line;
    std::optional<CableCounterReading> expected;
};

// With valid at 0 the value is still expected in the message and just its flag is cleared. The
// fields not set here keep their defaults, and the format test compares those too.
CableCounterReading cable(float value, int16_t valid = 1) {
    CableCounterReading r;
    r.cableOut = value;
    r.cableOutValid = valid;
    return r;
}

// The arguments follow the order of the numbers in the lines of codes 3 and 9. Code 8 differs: its
// fields 2, 4 and 6 are third value, cable out and second value, so 123.4, 456.7, 8.9 is written
// three(123.4, 8.9, 456.7).
CableCounterReading three(float third, float second, float cableOut) {
    CableCounterReading r;
    r.thirdValue = third;
    r.secondValue = second;
    r.cableOut = cableOut;
    r.thirdValueValid = r.secondValueValid = r.cableOutValid = 1;
    return r;
}

// Fills up with blanks on the right for the formats that need a minimum length; text that is
// already long enough is returned uncut.
std::string padded(std::string text, size_t length) {
    if (text.size() < length) text.append(length - text.size(), ' ');
    return text;
}

std::vector<CounterCase> counterCases() {
    CableCounterReading second;
    second.secondValue = 1.5f;
    second.secondValueValid = 1;
    // Seven characters and 24 blanks, so the first number starts at index 31. The refused code 9
    // line spells out the same 31 characters and differs just in its second byte, 2 instead of 1.
    const std::string lci80Head = padded(std::string("\x1e\x01xxRD,"), 31);
    // Code 7 converts by the unit letter: 12.50 with F is feet, 12.5 * 0.3048 = 3.81 metres, while
    // M is taken as it stands and K is refused. A negative length clears the validity flag in
    // codes 5 and 6, but code 5 keeps the sign (-5.0) and code 6 drops it (:-12.0 gives 12.0).
    return {
        {2, "L=123.4", cable(123.4f)},
        {2, "S=1.5", second},
        {2, "L123.4", std::nullopt},
        {2, "L=", std::nullopt},
        {3, padded(" RD,1.5,2.5,3.5", 35), three(1.5f, 2.5f, 3.5f)},
        {3, padded(" RX,1.5,2.5,3.5", 35), std::nullopt},
        {3, " RD,1.5,2.5,3.5", std::nullopt},  // shorter than the format's 34 characters
        // Ten fields each ended by one blank, the number in the eleventh.
        {4, padded("2023-01-01 12:00:00 A B C D E F G H 250.5", 50), cable(250.5f)},
        {4, std::string(34, 'x') + " a b c d e f g h 250.5", std::nullopt},
        {5, "$IIXDR,D,123.4,M,CABLE", cable(123.4f)},
        {5, "$IIXDR,D,-5.0,M,CABLE", cable(-5.0f, 0)},
        {5, "$IIXDR,C,12.0,C,TEMP", std::nullopt},
        {6, ":+12.0", cable(12.0f)},
        {6, ":-12.0", cable(12.0f, 0)},
        {6, ":*12.0", std::nullopt},
        {7, "$CCA0012.50F", cable(3.81f)},
        {7, "$CCA0012.50M", cable(12.5f)},
        {7, "$CCA0012.50K", std::nullopt},
        {7, "$CCE0012.50M", std::nullopt},
        {8, "07,123.4,x,456.7,y,8.9", three(123.4f, 8.9f, 456.7f)},
        // A one-digit unit number: field 2 is read from its own start.
        {8, "7,123.4,x,456.7,y,8.9", three(123.4f, 8.9f, 456.7f)},
        {8, "33,123.4,x,456.7,y,8.9", std::nullopt},
        {8, "07,123.4,,456.7,y,8.9", std::nullopt},
        {8, "07,123.4,x,456.7,y", std::nullopt},
        {9, padded(lci80Head + "4.5,5.5,6.5", 62), three(4.5f, 5.5f, 6.5f)},
        {9, padded(std::string("\x1e\x02xxRD,") + std::string(24, ' ') + "4.5,5.5,6.5", 62), std::nullopt},
        {10, "Co.123.4xxxxxx", cable(123.4f)},
        {10, "Cx.123.4xxxxxx", std::nullopt},
        {0, "L=123.4", std::nullopt},
        {1, "L=123.4", std::nullopt},
    };
}

TEST_F(SerialSensorReaderTest, EveryCableCounterFormatThroughThePort) {
    basics.general.CableCounterPort.store(kPort);
    CableCounterSerialReader reader(services(), Mode::Manual);
    openOn(reader);
    for (const CounterCase& c : counterCases()) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ": " + c.line);
        // The code changes while the port stays open and without requestReopen(), so the reader
        // has to take it up for the very next line.
        basics.general.CableCounterParser.store(c.code);
        // Emptied for each case, so that a refused line shows as no message and an accepted one as
        // exactly one.
        recorder.clear();
        deliver(reader, c.line + "\r\n");
        const auto carried = recorder.carried();
        if (!c.expected) {
            EXPECT_TRUE(carried.empty());
            continue;
        }
        ASSERT_EQ(carried.size(), 1u);
        const test::Carried& m = carried[0];
        expectReaderMessage(m, AuxSensorValueMessage);
        // The sequence is one byte wide and carries the low eight bits of the activity count; a
        // count of 256 would give 0.
        EXPECT_EQ(m.sequence, static_cast<uint8_t>(reader.getActivityCount()));
        ASSERT_EQ(m.body.size(), kAuxSensorValueBodySize);
        EXPECT_EQ(m.at<uint8_t>(8), 3);
        EXPECT_EQ(m.at<uint8_t>(9), 0);
        // The tolerance covers float rounding, for instance in the conversion from feet.
        EXPECT_NEAR(m.at<float>(12), c.expected->cableOut, 1e-4);
        EXPECT_NEAR(m.at<float>(16), c.expected->secondValue, 1e-4);
        EXPECT_NEAR(m.at<float>(28), c.expected->thirdValue, 1e-4);
        EXPECT_EQ(m.at<int16_t>(20), c.expected->cableOutValid);
        EXPECT_EQ(m.at<int16_t>(22), c.expected->secondValueValid);
        EXPECT_EQ(m.at<int16_t>(26), c.expected->thirdValueValid);
        EXPECT_EQ(reader.getStatus(), 0);
    }
}

TEST_F(SerialSensorReaderTest, StatusFollowsThePortTheLinesAndTheSilence) {
    CableCounterSerialReader reader(services(), Mode::Manual);
    reader.step();
    EXPECT_EQ(reader.getStatus(), 1) << "no port configured";
    basics.general.CableCounterPort.store(255);
    // The reader has already been through a pass with the old port number; the request makes the
    // next pass look at the stored one.
    reader.requestReopen();
    reader.step();
    EXPECT_EQ(reader.getStatus(), 1) << "above the cable counter's 254";
    basics.general.CableCounterPort.store(kPort + 1);
    reader.requestReopen();
    reader.step();
    EXPECT_EQ(reader.getStatus(), 2) << "nothing behind COM4";
    basics.general.CableCounterPort.store(kPort);
    reader.requestReopen();
    reader.step();
    EXPECT_EQ(reader.getStatus(), 3);
    deliver(reader, "L=5.0\r\n");
    EXPECT_EQ(reader.getStatus(), 0);
    // One millisecond more than five seconds after the last line. Status 6 lasts for a single
    // pass, so it has to be checked before the next step().
    fake.advance(5001);
    reader.step();
    EXPECT_EQ(reader.getStatus(), 6) << "data stopped";
    reader.step();
    EXPECT_EQ(reader.getStatus(), 3) << "replaced on the next idle pass";

    // The adapter is pulled out, then plugged back in.
    device.remove();
    // A device that disappears under an open port gives the same status 2 as a port number with
    // nothing behind it.
    reader.step();
    EXPECT_EQ(reader.getStatus(), 2);
    device.create();
    // Polled, because the test does not rely on how many passes it takes until the recreated
    // device is open.
    ASSERT_TRUE(test::waitUntil([&] {
        reader.step();
        return reader.getStatus() == 3;
    }));
    deliver(reader, "L=6.0\r\n");
    EXPECT_EQ(reader.getStatus(), 0);
    // The recorder was not cleared in between: the two messages are L=5.0 before the removal and
    // L=6.0 after it.
    ASSERT_EQ(recorder.count(), 2u);
}

TEST_F(SerialSensorReaderTest, ALongLineIsDroppedWholeAndNoiseDoesNotDeafenTheReader) {
    basics.general.CableCounterPort.store(kPort);
    CableCounterSerialReader reader(services(), Mode::Manual);
    openOn(reader);
    // The first line has 300 characters and its beginning alone would parse as a valid cable out,
    // so posting a cut-off line would show up as an extra message. The good line in the same
    // delivery must survive the drop.
    deliver(reader, "L=1" + std::string(297, '0') + "\r\nL=2.0\r\n");
    auto carried = recorder.carried();
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].at<float>(12), 2.0f);

    // 10 KiB at a wrong baud rate, no line end among them, in reads of the reader's size.
    for (int i = 0; i < 5; ++i) deliver(reader, std::string(2048, '~'));
    // The noise is still one unfinished line. Its line end has to come first, otherwise L=3.0
    // would be the tail of the noise and be dropped with it.
    deliver(reader, "~\r\nL=3.0\r\n");
    carried = recorder.carried();
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[1].at<float>(12), 3.0f);
}

TEST_F(SerialSensorReaderTest, KilometrePointLines) {
    basics.general.KPPort.store(kPort);
    KPSerialReader reader(services(), Mode::Manual);
    openOn(reader);
    // A line without a number posts nothing, while a leading blank and a unit behind the number do
    // no harm: three lines, two messages.
    deliver(reader, "12.345\r\nKP?\r\n 7.5 km\r\n");
    const auto carried = recorder.carried();
    ASSERT_EQ(carried.size(), 2u);
    for (const test::Carried& m : carried) {
        expectReaderMessage(m, KpValueMessage);
        ASSERT_EQ(m.body.size(), kKpValueBodySize);
        EXPECT_EQ(m.at<uint8_t>(8), 3);
        EXPECT_EQ(m.at<int16_t>(16), 1);
    }
    EXPECT_FLOAT_EQ(carried[0].at<float>(12), 12.345f);
    EXPECT_FLOAT_EQ(carried[1].at<float>(12), 7.5f);
}

TEST_F(SerialSensorReaderTest, AnotherKilometrePointParserPostsNothingAndTheStatusSaysSo) {
    basics.general.KPPort.store(kPort);
    basics.general.KPParser.store(1);
    KPSerialReader reader(services(), Mode::Manual);
    openOn(reader);
    deliver(reader, "12.3\r\n");
    EXPECT_EQ(reader.getStatus(), 3);
    fake.advance(60'001);
    deliver(reader, "12.4\r\n");
    deliver(reader, "12.5\r\n");
    EXPECT_EQ(reader.getStatus(), 4) << "lines for a minute and none produced a message";
    EXPECT_EQ(recorder.count(), 0u);

    // After a good line: 10 s without another.
    basics.general.KPParser.store(0);
    // A line feed alone ends a line here, without a carriage return before it.
    deliver(reader, "12.6\n");
    EXPECT_EQ(reader.getStatus(), 0);
    basics.general.KPParser.store(1);
    // The time counts from 12.6, the last line that made a message. After 9,000 ms the status is
    // still 0, and 1,001 ms more make 10,001 and status 4, so the fruitless 12.7 did not restart
    // the count.
    fake.advance(9'000);
    deliver(reader, "12.7\n");
    EXPECT_EQ(reader.getStatus(), 0);
    fake.advance(1'001);
    deliver(reader, "12.8\n");
    EXPECT_EQ(reader.getStatus(), 4);
}

TEST_F(SerialSensorReaderTest, UsblSentencesGoAsTextMessages) {
    basics.general.USBLPort.store(kPort);
    USBLSerialReader reader(services(), Mode::Manual);
    openOn(reader);
    // The line without a leading $ is passed over; $X is short and ends in a bare line feed, yet
    // it goes out, which makes two messages.
    deliver(reader, "$PSIMSSB,1,2,3\r\nnot a sentence\r\n$X\n");
    const auto carried = recorder.carried();
    ASSERT_EQ(carried.size(), 2u);
    const test::Carried& m = carried[0];
    expectReaderMessage(m, NmeaTextMessage);
    // Read little-endian: the byte at 8 is 0x03 and the byte at 9 is 0x11, which is 17.
    EXPECT_EQ(m.at<uint32_t>(8), 0x1103u) << "source class 3, sub-class 17";
    const std::string text = "$PSIMSSB,1,2,3";
    // 14 characters of text, 12 bytes in front of them and a NUL behind give 27. The line end is
    // not part of the text.
    ASSERT_EQ(m.body.size(), text.size() + 13);
    EXPECT_EQ(std::string(m.body.begin() + 12, m.body.end() - 1), text);
    EXPECT_EQ(m.body.back(), 0);
}

// The readers' messages through the navigation merge: the next ping carries the cable out in
// decimetres (bit 11) when a sensor is the cable-out source, and on a system without
// bathymetry the kilometre point (bit 12).
TEST_F(SerialSensorReaderTest, CableOutAndKilometrePointReachTheNextPing) {
    settings::Profile profile;
    profile.setApplicationProfile(tmp.file("settings.ini"));
    test::FakeNeighbours neighbours;
    neighbours.ping.cableOutSource = 1;
    NavigationInput navigation{neighbours, profile};
    // Started before either reader posts, so that both messages find the merge on the bus.
    navigation.start(0, bus);
    test::PseudoTerminalPort kpDevice{tmp.path(), kPort + 1};
    basics.general.CableCounterPort.store(kPort);
    basics.general.KPPort.store(kPort + 1);
    CableCounterSerialReader counter(services(), Mode::Manual);
    KPSerialReader kp(services(), Mode::Manual);
    openOn(counter);
    openOn(kp);
    deliver(counter, "L=12.3\r\n");
    kpDevice.send("101.25\r\n");
    // deliver() writes to the fixture's own device, so the second port is served by hand; 101.25
    // with its line end is 8 bytes.
    ASSERT_TRUE(kpDevice.waitInputQueued(8, 5000));
    kp.step();
    // Both values must have gone through the bus before the ping is posted, since the ping takes
    // up what the merge holds by then.
    pump();

    SonarMessagePtr ping = makeMessage(SonarDataMessage, kSonarDataHeaderSize, CommandReply);
    ping->header.subsystem = SubsystemSubBottom;
    ASSERT_EQ(bus.postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
    pump();
    const auto carried = recorder.carried();
    ASSERT_FALSE(carried.empty());
    ASSERT_EQ(carried.back().type, SonarDataMessage);
    SonarDataHeader h;
    std::memcpy(&h, carried.back().body.data(), sizeof h);
    EXPECT_TRUE(h.validityFlags & ValidCableOut);
    // 12.3 metres are 123 decimetres.
    EXPECT_EQ(h.cableOut, 123);
    EXPECT_TRUE(h.validityFlags & ValidKilometrePoint);
    EXPECT_FLOAT_EQ(h.kilometrePoint, 101.25f);
    navigation.stop();
}

}  // namespace
}  // namespace qv
