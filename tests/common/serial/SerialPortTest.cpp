/*
 * Runs the serial port functions against a pseudo-terminal instead of hardware. The fixture points
 * the device prefix at a temporary folder, where each PseudoTerminalPort places its link, so
 * serialOpen("COM3") reaches the link tty2 there. A test then drives the far end through the
 * device object and checks what the handle reads, writes, or has set on the line. The device has
 * to exist before the port is opened.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "common/serial/SerialDevicePath.h"
#include "common/serial/SerialPort.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class SerialPortTest : public test::TempDirTest {
protected:
    void SetUp() override { setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path())); }
    void TearDown() override { setSerialDevicePrefix(""); }

    // Reads once and returns just the bytes received. A timeout (0) and an error (-1) both come
    // back as an empty string, so tests that must tell them apart call serialRead themselves.
    std::string readAll(SerialHandle* h, int count, int* brk = nullptr) {
        std::string buf(static_cast<size_t>(count), '\0');
        int n = serialRead(h, buf.data(), count, brk);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }
};

TEST_F(SerialPortTest, OpensReadsWritesAndCloses) {
    // Declared before the handle, so at the end of the test the handle is destroyed first, while
    // the pseudo-terminal still exists.
    test::PseudoTerminalPort device(tmp.path(), 3);
    SerialHandlePtr h = serialOpen("COM3", "9600,N,8,1");
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->name, "COM3");
    EXPECT_EQ(h->tag, SerialHandle::kLiveTag);
    serialSetReadTimeout(h.get(), 2.0f);

    const std::string sentence = "$HEHDT,123.4,T*2B\r\n";
    device.send(sentence);
    // Starts at a value other than 0, so the check below proves that the read wrote the flag.
    int brk = 7;
    // Asks for 100 bytes and gets the 19 sent: a read may return with fewer than it was asked for.
    EXPECT_EQ(readAll(h.get(), 100, &brk), sentence);
    EXPECT_EQ(brk, 0);

    EXPECT_EQ(serialWrite(h.get(), "hello", 5), 5);
    EXPECT_EQ(device.receive(2000), "hello");
    EXPECT_EQ(serialWrite(h.get(), "x", 0), 0);

    EXPECT_NE(serialSendBreak(h.get()), 0);  // a pseudo-terminal accepts and ignores it

    serialPurge(h.get());
    serialPurgeOutput(h.get());
    serialClose(h);
    // serialClose takes the handle variable itself and leaves it empty.
    EXPECT_FALSE(h);
    // Closed cleanly: the port opens again at once.
    h = serialOpen("COM3", nullptr);
    EXPECT_TRUE(h);
}

TEST_F(SerialPortTest, ByteFFSurvivesTheLineStatusMarking) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", nullptr);
    ASSERT_TRUE(h);
    serialSetReadTimeouts(h.get(), {50, 2000});
    // The explicit length 6 keeps the NUL in the middle, which would otherwise end the string.
    // With line-status marking on, the driver doubles a data FF, so each of the three must come
    // back as a single byte.
    const std::string binary("\x01\xFF\x00\xFF\xFF\x02", 6);
    device.send(binary);
    EXPECT_EQ(readAll(h.get(), 64), binary);
}

TEST_F(SerialPortTest, ZeroCountLeavesTheBreakFlagAlone) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", nullptr);
    ASSERT_TRUE(h);
    int brk = 5;
    char c = 0;
    EXPECT_EQ(serialRead(h.get(), &c, 0, &brk), 0);
    // With a count of 0 the flag keeps its 5, whereas a read that brings data sets it to 0, as the
    // first test shows.
    EXPECT_EQ(brk, 5);
}

TEST_F(SerialPortTest, ReadTimesOutWithNothingOnTheLine) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", nullptr);
    ASSERT_TRUE(h);
    serialSetReadTimeout(h.get(), 0.05f);
    char buf[16];
    // Silence on the line gives 0, distinct from the -1 of a removed device.
    EXPECT_EQ(serialRead(h.get(), buf, sizeof buf, nullptr), 0);
}

TEST_F(SerialPortTest, LongNameIsCutAndTheDeviceFoundFromTheCutName) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    // 31 characters name COM1 (leading zeros); the 9 characters after them would make an
    // out-of-range port number if they were kept.
    const std::string name = "COM" + std::string(27, '0') + "1" + "234567890";
    // 3 letters, 27 zeros, the 1 and 9 more digits make 40.
    ASSERT_EQ(name.size(), 40u);
    SerialHandlePtr h = serialOpen(name, nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(std::string(h->name), name.substr(0, 31));
}

TEST_F(SerialPortTest, AbsentBusyOrUnknownPortsDoNotOpen) {
    test::PseudoTerminalPort device(tmp.path(), 2);
    // COM5 would be tty4, and the only link in the folder is tty1.
    EXPECT_FALSE(serialOpen("COM5", nullptr));  // nothing there
    EXPECT_FALSE(serialOpen("LPT1", nullptr));
    EXPECT_FALSE(serialOpen("COM0", nullptr));
    SerialHandlePtr first = serialOpen("COM2", nullptr);
    ASSERT_TRUE(first);
    EXPECT_FALSE(serialOpen("COM2", nullptr));  // in use
    // A regular file is not a serial device.
    tmp.write("tty9", "not a terminal");
    // COM10 maps to tty9, the file just written, so the path exists and the refusal comes from
    // what it is.
    EXPECT_FALSE(serialOpen("COM10", nullptr));
}

// A pseudo-terminal keeps eight data bits and no parity whatever it is told, so speed,
// stop bits and the odd-parity flag show what was applied.
TEST_F(SerialPortTest, ConfigureAppliesTheTextAndIgnoresTextItCannotParse) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", "19200,O,7,2");
    ASSERT_TRUE(h);
    // Read through the master, so this shows what really reached the terminal rather than what the
    // handle remembers.
    termios t = device.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & PARODD);

    for (const char* bad : {"fast,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,3",
                            "9600,N,8,1,0", "", "0,N,8,1"}) {
        // Each text has one part out of order: speed, parity, data bits, stop bits, a surplus
        // field, nothing at all, or a speed of 0. The 19200 and two stop bits from the opening
        // must survive them all.
        serialConfigure(h.get(), bad);
        termios u = device.lineSettings();
        EXPECT_EQ(cfgetospeed(&u), static_cast<speed_t>(B19200)) << bad;
        EXPECT_TRUE(u.c_cflag & CSTOPB) << bad;
    }

    serialConfigure(h.get(), "4800,n,8,1");
    t = device.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    // Both flags were set by the opening text, so this shows that configuring also clears them;
    // the lower-case n is accepted as no parity.
    EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), 0u);

    serialConfigure(h.get(), "14400,N,8,1.5");  // no termios constant: set as a free rate
    t = device.lineSettings();
    EXPECT_NE(cfgetospeed(&t), static_cast<speed_t>(B4800));
    // 1.5 stop bits end up as CSTOPB, the same flag as 2.
    EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST_F(SerialPortTest, ConfigureDiscardsWhatWasReceivedBefore) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", nullptr);
    ASSERT_TRUE(h);
    serialSetReadTimeout(h.get(), 0.5f);
    device.send("received at the old rate");
    pollfd p{h->device, POLLIN, 0};  // the bytes reach the port's input asynchronously
    // Without this wait the old bytes could arrive after the discard and turn up in the read
    // below.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    serialConfigure(h.get(), "9600,N,8,1");
    device.send("new");
    EXPECT_EQ(readAll(h.get(), 64), "new");
}

TEST_F(SerialPortTest, ReadReportsARemovedDevice) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    SerialHandlePtr h = serialOpen("COM1", nullptr);
    ASSERT_TRUE(h);
    serialSetReadTimeout(h.get(), 2.0f);
    device.remove();
    char buf[16];
    // The read has to report the loss as -1, not as the 0 of a timeout.
    EXPECT_EQ(serialRead(h.get(), buf, sizeof buf, nullptr), -1);
    serialClose(h);
    EXPECT_FALSE(serialOpen("COM1", nullptr));
    device.create();
    // create() puts a new pseudo-terminal behind the same link, so the same COM name opens again,
    // as after replugging.
    EXPECT_TRUE(serialOpen("COM1", nullptr));
}

}  // namespace
}  // namespace qv
