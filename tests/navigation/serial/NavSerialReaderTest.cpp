/*
 * Runs the navigation serial reader on a pseudo-terminal, with a fake of the services it asks for
 * settings, playback state, time and posting. A line goes from device.send() through the reader
 * into postSensorMessage(), where the fake keeps the message until a test decodes it. The first
 * five tests call step() themselves and look at the port between passes; the last two start the
 * reader's thread and poll. Because of that thread the fake guards its settings and messages with
 * a mutex and keeps its two switches atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/serial/SerialDevicePath.h"
#include "navigation/serial/NavSerialReader.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class FakeReaderServices : public NavReaderServices {
public:
    NavSettings navSettings() const override {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    bool isPlayback() const override { return playback.load(); }
    // A constant, so that the time inside a posted message can be compared exactly.
    TimeStamp programTime() const override { return {1'800'000'000, 250}; }
    bool postSensorMessage(SonarMessagePtr& message) override {
        // A refusal returns before the move, so the message stays with the caller.
        if (!accept.load()) return false;
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(message));
        return true;
    }

    // A fast rate keeps each idle read short (its time-out follows the rate).
    void setPort(int index, int port, int enable, int baud = 115200) {
        std::lock_guard lock(mutex_);
        // The whole entry is replaced. Its members are in the order baud, port, enable, unlike the
        // parameters. The index picks the reader's entry, while port is the COM number.
        settings_.ports[static_cast<size_t>(index)] = {baud, port, enable};
    }
    struct Posted {
        uint8_t channel, subsystem, sourceClass;
        TimeStamp time;
        uint32_t bodySize;
    };
    // Messages that do not read back as NMEA text are skipped here and in lines(), but count()
    // includes them. The indices of texts() and lines() therefore match each other.
    std::vector<Posted> texts() const {
        std::lock_guard lock(mutex_);
        std::vector<Posted> out;
        for (const auto& m : posted_) {
            auto f = readNmeaTextMessage(*m);
            if (f) out.push_back({m->header.channel, m->header.subsystem, f->sourceClass, f->time, m->header.bodySize});
        }
        return out;
    }
    // Text views point into the stored messages: copy what the caller keeps.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& m : posted_) {
            auto f = readNmeaTextMessage(*m);
            if (f) out.emplace_back(f->text);
        }
        return out;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }

    std::atomic<bool> playback{false};
    std::atomic<bool> accept{true};

private:
    mutable std::mutex mutex_;
    NavSettings settings_;
    std::vector<SonarMessagePtr> posted_;
};

class NavSerialReaderTest : public test::TempDirTest {
protected:
    // Each test has its own temporary directory, so the prefix is set per test, and it must be in
    // place before a reader opens a port.
    void SetUp() override { setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path())); }
    void TearDown() override { setSerialDevicePrefix(""); }

    // Runs passes until cond holds or the passes run out.
    template <class Cond>
    bool stepUntil(NavSerialReader& r, Cond cond, int passes = 40) {
        // The pass comes before the check, so at least one pass runs even if cond already holds.
        // The limit makes a line that does not arrive a failed assertion instead of a hang.
        while (passes-- > 0) {
            r.step();
            if (cond()) return true;
        }
        return cond();
    }

    FakeReaderServices services;
};

TEST_F(NavSerialReaderTest, EachLineBecomesOneMessageFromItsPort) {
    test::PseudoTerminalPort device(tmp.path(), 4);
    // Entry 1 names COM 4. The numbers differ on purpose of the check below: the message's channel
    // is the port number, not the entry's index.
    services.setPort(1, 4, 1);
    NavSerialReader reader(1, services);
    reader.step();
    ASSERT_TRUE(reader.portOpen());
    device.send("$GPHDT,123.4,T\r\n");  // 14 characters and CR LF
    ASSERT_TRUE(stepUntil(reader, [&] { return services.count() == 1; }));
    auto texts = services.texts();
    EXPECT_EQ(std::string(services.lines()[0]), "$GPHDT,123.4,T\n");
    EXPECT_EQ(texts[0].channel, 4);
    EXPECT_EQ(texts[0].sourceClass, 3);
    EXPECT_EQ(texts[0].time, (TimeStamp{1'800'000'000, 250}));
    EXPECT_EQ(texts[0].bodySize, 28u);  // 15 characters of text and the NUL behind 12 bytes
    EXPECT_EQ(texts[0].subsystem, 100);
    services.accept = false;  // a refused message is dropped and reading goes on
    device.send("$GPHDT,1.0,T\n");
    // Without the wait both passes could run before the line arrives, and the count would stay at
    // 1 without a refusal having happened.
    ASSERT_TRUE(device.waitInputQueued(13, 5000));
    reader.step();  // the LF left of the CR LF pair: an empty line, dropped
    reader.step();  // the refused line
    EXPECT_EQ(services.count(), 1u);
    services.accept = true;
    device.send("$GPHDT,2.0,T\n");
    ASSERT_TRUE(stepUntil(reader, [&] { return services.count() == 2; }));
    // The second message is 2.0, so the refused 1.0 was not kept for another try.
    EXPECT_EQ(services.lines()[1], "$GPHDT,2.0,T\n");
}

TEST_F(NavSerialReaderTest, DisabledEntryKeepsThePortClosedAndWaitsLonger) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    services.setPort(0, 1, 0);
    NavSerialReader reader(0, services);
    // step() returns the wait before the next pass in milliseconds. The device exists, so it is
    // the cleared enable flag that keeps the port closed.
    EXPECT_EQ(reader.step(), NavSerialReader::kDisabledWaitMs);
    EXPECT_FALSE(reader.portOpen());
}

TEST_F(NavSerialReaderTest, SettingsChangeMovesToTheNewPort) {
    test::PseudoTerminalPort first(tmp.path(), 1);
    test::PseudoTerminalPort second(tmp.path(), 2);
    services.setPort(2, 1, 1);
    NavSerialReader reader(2, services);
    reader.step();
    ASSERT_TRUE(reader.portOpen());
    services.setPort(2, 2, 1);
    // The reader is told of the change; the next pass then leaves COM 1 for COM 2.
    reader.settingsChanged();
    reader.step();
    // The old device gets a line as well: a reader still listening there would post 6.0.
    first.send("$GPHDT,6.0,T\n");
    second.send("$GPHDT,5.0,T\n");
    ASSERT_TRUE(second.waitInputQueued(13, 5000));
    ASSERT_TRUE(stepUntil(reader, [&] { return services.count() >= 1; }));
    // One more pass gives a stray second message the chance to appear before the count is checked.
    reader.step();
    ASSERT_EQ(services.count(), 1u);
    EXPECT_EQ(services.lines()[0], "$GPHDT,5.0,T\n");
    EXPECT_EQ(services.texts()[0].channel, 2);
}

TEST_F(NavSerialReaderTest, PlaybackClosesThePortUntilItEnds) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    services.setPort(0, 1, 1);
    NavSerialReader reader(0, services);
    reader.step();
    ASSERT_TRUE(reader.portOpen());
    services.playback = true;
    reader.step();
    EXPECT_FALSE(reader.portOpen());
    // Sent while the port is closed; the two passes after it must neither reopen the port nor post
    // anything.
    device.send("$GPHDT,7.0,T\n");
    reader.step();
    reader.step();
    EXPECT_EQ(services.count(), 0u);
    services.playback = false;
    reader.step();
    EXPECT_TRUE(reader.portOpen());
    // Sent only once the port is open again, because bytes from before that are expected to be
    // lost.
    device.send("$GPHDT,8.0,T\n");
    ASSERT_TRUE(stepUntil(reader, [&] { return services.count() == 1; }));
    EXPECT_EQ(services.lines()[0], "$GPHDT,8.0,T\n");  // what came during playback was discarded
}

TEST_F(NavSerialReaderTest, AnAbsentPortIsRetriedEveryHalfSecond) {
    services.setPort(0, 3, 1);
    NavSerialReader reader(0, services);
    EXPECT_EQ(reader.step(), NavSerialReader::kReopenWaitMs);
    EXPECT_FALSE(reader.portOpen());
    // The device appears after the first failed try. The test does not sit out the returned wait:
    // pausing is left to the caller of step(), and a single further pass opens the port.
    test::PseudoTerminalPort device(tmp.path(), 3);
    reader.step();  // the retry
    EXPECT_TRUE(reader.portOpen());
}

// The thread itself: a device removed and created again is read again without a restart.
TEST_F(NavSerialReaderTest, ThreadReopensARecreatedDevice) {
    test::PseudoTerminalPort device(tmp.path(), 1);
    services.setPort(0, 1, 1);
    NavSerialReader reader(0, services);
    reader.start();
    ASSERT_TRUE(test::waitUntil([&] { return reader.portOpen(); }));
    device.send("$GPHDT,9.0,T\n");
    // The line must be through before the device goes, or it could be lost with it.
    ASSERT_TRUE(test::waitUntil([&] { return services.count() == 1; }));
    device.remove();
    // The closing has to be seen before the device is created again. Otherwise the next wait could
    // be met by the port that was still open from before.
    ASSERT_TRUE(test::waitUntil([&] { return !reader.portOpen(); }));
    device.create();
    ASSERT_TRUE(test::waitUntil([&] { return reader.portOpen(); }));
    device.send("$GPHDT,10.0,T\n");
    ASSERT_TRUE(test::waitUntil([&] { return services.count() == 2; }));
    EXPECT_EQ(services.lines()[1], "$GPHDT,10.0,T\n");
    reader.stop();
    EXPECT_FALSE(reader.portOpen());
}

// A recorded log of a heading GNSS receiver, sent as the device sends it (CR LF line ends),
// reaches the bus line for line.
TEST_F(NavSerialReaderTest, RecordedDeviceLogArrivesLineForLine) {
    std::ifstream log(QV_TEST_DATA_DIR "/nmea/hemi.log");
    ASSERT_TRUE(log);
    std::vector<std::string> expected;
    std::string wire, line;
    while (std::getline(log, line)) {
        // Blank lines and those starting with # are neither sent nor expected.
        if (line.empty() || line[0] == '#') continue;
        expected.push_back(line + "\n");
        wire += line + "\r\n";
    }
    // Keeps a nearly empty log from passing the test with hardly a line compared.
    ASSERT_GT(expected.size(), 30u);

    test::PseudoTerminalPort device(tmp.path(), 2);
    services.setPort(0, 2, 1, 19200);
    NavSerialReader reader(0, services);
    reader.start();
    ASSERT_TRUE(test::waitUntil([&] { return reader.portOpen(); }));
    // Pieces of 100 bytes cut the sentences at arbitrary places, so the reader may have to join a
    // line from several reads.
    for (size_t i = 0; i < wire.size(); i += 100) device.send(wire.substr(i, 100));
    ASSERT_TRUE(test::waitUntil([&] { return services.count() >= expected.size(); }));
    // Stopped before the comparison so that nothing is posted during it. The wait accepts more
    // messages than expected, and the exact comparison then catches a surplus.
    reader.stop();
    EXPECT_EQ(services.lines(), expected);
    for (const auto& p : services.texts()) EXPECT_EQ(p.channel, 2);
}

}  // namespace
}  // namespace qv
