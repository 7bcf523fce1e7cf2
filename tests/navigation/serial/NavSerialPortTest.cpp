#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/serial/SerialBaudRates.h"
#include "common/serial/SerialDevicePath.h"
#include "navigation/serial/NavSerialPort.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class NavSerialPortTest : public test::TempDirTest {
protected:
    void SetUp() override { setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path())); }
    void TearDown() override { setSerialDevicePrefix(""); }

    // Reads lines until count were returned or reads stop producing them.
    std::vector<std::string> lines(NavSerialPort& port, size_t count, int attempts = 20) {
        std::vector<std::string> out;
        std::string line;
        while (out.size() < count && attempts-- > 0) {
            if (port.readLine(line)) out.push_back(line);
        }
        return out;
    }
};

TEST_F(NavSerialPortTest, LinesAreCutAtLineEnds) {
    test::PseudoTerminalPort device(tmp.path(), 2);
    NavSerialPort port;
    port.setPort(2);
    ASSERT_TRUE(port.isOpen());
    // CR LF gives one line and a dropped empty one; lines of two characters or fewer
    // (line end included) are dropped; CR alone ends a line.
    device.send("$GPHDT,1.0,T*\r\nA\nab\n\n$GPVTG,x\r");
    EXPECT_EQ(lines(port, 3), (std::vector<std::string>{"$GPHDT,1.0,T*\n", "ab\n", "$GPVTG,x\n"}));
}

TEST_F(NavSerialPortTest, ALongLineKeepsItsFirst998Characters) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    NavSerialPort port;
    port.setPort(1);
    std::string longLine(1200, 'x');
    for (size_t i = 0; i < longLine.size(); ++i) longLine[i] = static_cast<char>('a' + i % 26);
    device.send(longLine + "\n$GPHDT,2.0,T\n");
    auto got = lines(port, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], longLine.substr(0, 998) + "\n");
    EXPECT_EQ(got[1], "$GPHDT,2.0,T\n");
}

TEST_F(NavSerialPortTest, AFullReadLosesTheBlockAndThePartialLine) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    NavSerialPort port;
    port.setPort(1);
    std::string line;
    device.send("$GPGGA,partial");
    ASSERT_TRUE(device.waitInputQueued(14, 5000));
    EXPECT_FALSE(port.readLine(line));  // the partial line is held
    const std::string backlog(3000, 'z');
    device.send(backlog);
    ASSERT_TRUE(device.waitInputQueued(backlog.size(), 5000));
    EXPECT_FALSE(port.readLine(line));  // a full 2048-byte read: dropped with the rest queued
    device.send("$GPHDT,3.0,T\r\n");
    EXPECT_EQ(lines(port, 1), (std::vector<std::string>{"$GPHDT,3.0,T\n"}));
}

TEST_F(NavSerialPortTest, PortsAbove99AreStoredButNeverOpened) {
    test::PseudoTerminalPort device(tmp.path(), 150);
    NavSerialPort port;
    port.setPort(150);
    EXPECT_EQ(port.port(), 150);
    EXPECT_FALSE(port.isOpen());
    std::string line;
    EXPECT_FALSE(port.readLine(line));
}

TEST_F(NavSerialPortTest, UnlistedRateBecomes4800AlsoInTheStoredSetting) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    NavSerialPort port;
    port.setBaud(1200);
    port.setPort(1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baud(), 4800);
}

TEST_F(NavSerialPortTest, ARemovedDeviceClosesThePortAndOpensAgainWhenBack) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    NavSerialPort port;
    port.setPort(1);
    ASSERT_TRUE(port.isOpen());
    device.remove();
    std::string line;
    EXPECT_FALSE(port.readLine(line));
    EXPECT_FALSE(port.isOpen());
    device.create();
    port.open();
    ASSERT_TRUE(port.isOpen());
    device.send("$GPHDT,4.0,T\n");
    EXPECT_EQ(lines(port, 1), (std::vector<std::string>{"$GPHDT,4.0,T\n"}));
}

// At every accepted rate a stream arriving at line speed cannot fill the receive buffer
// within one read's total time, so only a real backlog counts as an overflow.
TEST(NavSerialPortTimeouts, OnlyABacklogCanFillTheBuffer) {
    for (int baud : kSerialBaudRates) {
        SerialReadTimeouts t = NavSerialPort::readTimeoutsFor(baud);
        EXPECT_EQ(t.intervalMs, 200'000 / baud) << baud;
        EXPECT_LE(t.totalMs, 800) << baud;
        EXPECT_GT(t.totalMs, 0) << baud;
        const double bytesInTotal = baud / 10.0 * t.totalMs / 1000.0;
        EXPECT_LE(bytesInTotal, NavSerialPort::kReceiveBufferSize / 2.0) << baud;
    }
    EXPECT_EQ(NavSerialPort::readTimeoutsFor(4800).totalMs, 800);
}

}  // namespace
}  // namespace qv
