// The serial output: the senders' lines on a pseudo-terminal mapped to the output port, the
// writer that polls for its port or has none, the queue's bound, and the settings section.
#include "navigation/serialout/SerialOutput.h"

#include <gtest/gtest.h>

#include "common/messages/MessageTypes.h"
#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/serialout/FakeSerialPorts.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// The fixture uses the real termios opener and leads port numbers to pseudo-terminals in the
// temporary directory. Tests that need to count opens or keep a port absent bring their own fake
// ports instead.
class SerialOutputTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
    }
    void TearDown() override { setSerialDevicePrefix(""); }
    // Writes only the port, leaving the other settings at their defaults. The tests call it before
    // they build SerialOutput.
    void configure(int port) { settings::ProfileSection(profile, SerialOutput::kSection).writeInt("port", port); }

    // Reads from the device until `want` arrived (or the wait ends).
    std::string receiveUntil(test::PseudoTerminalPort& device, size_t want) {
        // A read may end in the middle of a line, so the pieces are joined until enough has come.
        // If the wait runs out, the part received is returned and the caller's comparison shows
        // it. The result can also be longer than asked for.
        std::string got;
        test::waitUntil([&] {
            got += device.receive(50);
            return got.size() >= want;
        });
        return got;
    }

    settings::Profile profile;
    TermiosSerialPortOpener ports;
};

TEST_F(SerialOutputTest, TheSendersLinesReachThePort) {
    test::PseudoTerminalPort device{tmp.path(), 5};
    configure(5);
    SerialOutput output{profile, ports};
    output.start();
    // The writer opens the port on its own thread, so the line settings can be checked only after
    // this wait.
    ASSERT_TRUE(test::waitUntil([&] { return output.controller()->portOpen(); }));
    // The mask keeps only the character-size bits of the flags, which must say 8 data bits.
    EXPECT_EQ(device.lineSettings().c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    output.sendDepthBelowTransducer(10.0);
    const std::string dbt = "$RKDBT,32.8,f,10.0,M,5.5,F";
    // The checksum is worked out here and not taken from the code under test: XOR over everything
    // after the '$', then two upper-case hexadecimal digits. The buffer of 3 holds them and the
    // terminator.
    unsigned sum = 0;
    for (char c : dbt.substr(1)) sum ^= static_cast<unsigned char>(c);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    const std::string expected = dbt + "*" + checksum + "\r\n";
    EXPECT_EQ(receiveUntil(device, expected.size()), expected);

    output.sendAltitudeLine(5.0);
    // A negative altitude has no line, so the depth line must follow the first altitude line
    // directly.
    output.sendAltitudeLine(-1.0);
    output.sendDepthLine(7.5);
    EXPECT_EQ(receiveUntil(device, 9 + 23), " 5.000m\r\n000,000.0,007.5,0,0,0\r\n");
}

// Port 0 differs from -1: a writer exists but has nothing open, and it takes up the port once one
// is set.
TEST_F(SerialOutputTest, StartedWithPortZeroTheWriterFindsThePortItIsGiven) {
    test::PseudoTerminalPort device{tmp.path(), 3};
    configure(0);
    SerialOutput output{profile, ports};
    output.start();
    ASSERT_NE(output.controller(), nullptr);
    EXPECT_TRUE(output.controller()->hasWriter());
    EXPECT_FALSE(output.controller()->portOpen());
    output.setPort(3);
    output.requestReopen();
    ASSERT_TRUE(test::waitUntil([&] { return output.controller()->portOpen(); }, 2000));
    output.sendHeading(90.0);
    // The whole line has 21 characters, so waiting for 20 surely covers the 13 compared here,
    // which end with the comma after the heading.
    EXPECT_EQ(receiveUntil(device, 20).substr(0, 13), "$RKHDG,90.00,");
}

// Started with the default port -1 there is no writer; choosing a port afterwards (the
// Navigation Outputs dialog's reopen) makes one, without waiting for the next start.
TEST_F(SerialOutputTest, APortChosenAfterAStartWithoutOneGetsItsWriter) {
    // Fake ports let the test count how often the line was opened.
    test::FakeSerialPorts fakes;
    test::FakeSerialLine& line = fakes.add(3);
    SerialOutput output{profile, fakes};
    output.start();
    EXPECT_EQ(output.getPort(), -1);
    EXPECT_FALSE(output.controller()->hasWriter());
    // Without a writer nothing would ever take the line out, so it is refused although it names
    // port 3.
    EXPECT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("x", 3)), -1);
    output.setPort(3);
    output.requestReopen();
    // Checked without a wait: requestReopen must have made the writer by the time it returns.
    // Opening the port is the writer's own work, so that is waited for.
    ASSERT_TRUE(output.controller()->hasWriter());
    ASSERT_TRUE(test::waitUntil([&] { return line.opens() == 1; }));
    EXPECT_EQ(line.settings(), "9600,n,8,1");
    EXPECT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("x", 3)), 0);
}

TEST_F(SerialOutputTest, TheQueueHoldsTwoHundredFiftySixLinesAndRefusesOthers) {
    test::FakeSerialPorts fakes;  // COM 7 does not exist: the lines wait
    configure(7);
    // In manual mode no thread takes lines out, so the count in the queue depends only on what the
    // test puts in.
    SerialOutput output{profile, fakes, SerialOutputController::ThreadMode::Manual};
    output.start();
    // Taken after the start, so the differences below come from the test's own messages.
    const int64_t before = liveMessageCount();
    for (uint32_t i = 0; i < SerialOutputController::kQueueCapacity; ++i)
        ASSERT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("line\r\n", 7)), 0) << i;
    EXPECT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("one too many\r\n", 7)), -1);
    EXPECT_EQ(liveMessageCount(), before + 256) << "the refused line was freed";

    EXPECT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("other port\r\n", 8)), -1);
    EXPECT_EQ(output.queueSerialOutput(SerialOutput::makeSerialDataMessage("no port\r\n", 0)), -1);
    SonarMessagePtr other = makeMessage(NmeaTextMessage, 20, CommandSet);
    other->header.channel = 7;
    EXPECT_EQ(output.queueSerialOutput(std::move(other)), -1);
    output.stop();
    EXPECT_EQ(liveMessageCount(), before) << "the writer's end frees what waited";
}

TEST_F(SerialOutputTest, SettingsRoundTripAndSettersKeepToTheirRanges) {
    SerialOutput output{profile, ports, SerialOutputController::ThreadMode::Manual};
    // Saving before any load must leave the file alone, or values never read from it would replace
    // the stored ones. The fallback 99 comes back because the key is still absent.
    output.saveSettings();
    EXPECT_EQ(settings::ProfileSection(profile, SerialOutput::kSection).readInt("port", 99), 99)
        << "nothing saved before a load";
    output.loadSettings();
    EXPECT_EQ(output.getPort(), -1);
    EXPECT_EQ(output.getBaud(), 9600);
    EXPECT_EQ(output.getParity(), 2);
    EXPECT_EQ(output.getDataBits(), 8);
    EXPECT_EQ(output.getInterval(), 100);
    EXPECT_EQ(output.getActive(), 0);

    // The counter tells refusal from acceptance. Five refused values leave it as it is; the five
    // accepted ones then raise it by exactly five, one for each setter.
    const int changes = output.changeCount();
    output.setPort(256);
    output.setBaud(1200);
    output.setParity(5);
    output.setDataBits(9);
    output.setInterval(4);
    EXPECT_EQ(output.changeCount(), changes) << "no value outside its range is taken";
    output.setPort(12);
    output.setBaud(38400);
    output.setParity(1);
    output.setDataBits(7);
    output.setInterval(1000);
    EXPECT_EQ(output.changeCount(), changes + 5);
    // The getters take an index, but there is one output: any change above belongs to entry 0, and
    // entry 1 reads as 0.
    EXPECT_EQ(output.getBaud(1), 0) << "entry 0 only";
    output.saveSettings();

    SerialOutput again{profile, ports, SerialOutputController::ThreadMode::Manual};
    again.loadSettings();
    EXPECT_EQ(again.getPort(), 12);
    // Active is not set by the test; it follows from the stored port 12, as it was 0 with port -1.
    EXPECT_EQ(again.getActive(), 1);
    EXPECT_EQ(again.getBaud(), 38400);
    EXPECT_EQ(again.getParity(), 1);
    EXPECT_EQ(again.getDataBits(), 7);
    EXPECT_EQ(again.getInterval(), 1000);
}

}  // namespace
}  // namespace qv
