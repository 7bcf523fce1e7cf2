/*
 * Checks the serial path from raw bytes to stored values, and the way back out. The first tests
 * work on single parts: the TID and PEE parsers, the receive ring that cuts bytes into lines, and
 * the correction of settings read from a file. The port tests then run a whole SerialOutput
 * against a pseudo terminal, where queued sentences go out and received ones end up in a
 * SerialValuesStore. Those runs are asynchronous, so they wait on a visible effect before they
 * check anything. The last test fills a controller's queue with no port to drain it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/serial/SerialDevicePath.h"
#include "targets/serial/SerialOutput.h"
#include "targets/serial/SerialValuesStore.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/SentenceText.h"
#include "tests/support/Wait.h"

namespace qv::glimmark {
namespace {

using test::waitUntil;

using test::withChecksum;

TEST(SerialSentences, TidAndPee) {
    // name and number are compared only when a sentence was parsed, so rows with taken false leave
    // them at "" and 0.
    struct Case {
        std::string line;
        bool taken;
        std::string name;
        int number;
    };
    // The substr lengths cut the line end off behind the checksum, because a parser gets lines
    // without one: "$XXTID,ALPHA,25" is 15 characters and "*hh" makes 18, and "$XXTID,B" with its
    // checksum is 11.
    const Case tids[] = {
        {"$XXTID,ALPHA,25", true, "ALPHA", 25},
        {withChecksum("XXTID,ALPHA,25").substr(0, 18), true, "ALPHA", 25},
        {"$XXTID,ALPHA,25*00", false, "", 0},                 // a checksum that does not match
        {"$XXTID,A\x01L\x7fPHA,7", true, "ALPHA", 7},         // control characters skipped
        {"$XXTID,ALPHA,0", false, "", 0},                     // numbers start at 1
        {"$XXTID,ALPHA,-4", false, "", 0},
        {"$XXTID,", false, "", 0},
        {"$XXTID,ABCDEFGHIJKLMNOPQRSTUV,9", false, "", 0},    // 22 characters: no number after the name
        {"$XXTID,ABCDEFGHIJKLMNOPQRSTU,9", true, "ABCDEFGHIJKLMNOPQRSTU", 9},
        {"$XXTID,WRECK-NORTH-SECTOR-0012,25", false, "", 0},  // the number is never read from the name
        {"$XXTID,ABCDEFGHIJKLMNOPQRSTU7,9", false, "", 0},
        {withChecksum("XXTID,B").substr(0, 11), false, "", 0},  // the checksum is not a number
        // The number as "%d" reads it, refused when a target number cannot hold it (it was
        // taken modulo 2^32: 4294967297 became 1).
        {"$XXTID,ALPHA, 2147483647", true, "ALPHA", 2147483647},
        {"$XXTID,ALPHA,+12 m", true, "ALPHA", 12},
        {"$XXTID,ALPHA,2147483648", false, "", 0},
        {"$XXTID,ALPHA,4294967297", false, "", 0},
        {"$XXTID,ALPHA,99999999999999999999", false, "", 0},
        {"$XXTID,ALPHA,x5", false, "", 0},
    };
    for (const Case& c : tids) {
        // The checksum is tested before the parse, and a line that fails is never parsed. Rows
        // without "*hh" can be taken only because checksumMatches accepts a line that has no
        // checksum.
        const bool checksum = checksumMatches(c.line);
        const auto tid = checksum ? parseTidSentence(c.line) : std::nullopt;
        EXPECT_EQ(tid.has_value(), c.taken) << c.line;
        if (tid) {
            EXPECT_EQ(tid->name, c.name);
            EXPECT_EQ(tid->number, c.number);
        }
    }
    auto pee = parsePeeSentence("$XXPEE,12.5,3.0,45");
    ASSERT_TRUE(pee);
    EXPECT_FLOAT_EQ(pee->values[0], 12.5f);
    EXPECT_FLOAT_EQ(pee->values[2], 45.0f);
    // One bad value refuses the whole sentence: 400 is out of range as third value where 45 was
    // accepted, then 999 as first value, then a sentence with only two values.
    EXPECT_FALSE(parsePeeSentence("$XXPEE,12.5,3.0,400"));
    EXPECT_FALSE(parsePeeSentence("$XXPEE,999,3.0,4"));
    EXPECT_FALSE(parsePeeSentence("$XXPEE,12.5,3.0"));
    // 1e39 is a well-formed number but larger than a float can hold (about 3.4e38). The words nan
    // and inf, which C number readers accept, must be refused as well, and so must a negative
    // first value.
    for (const char* line : {"$XXPEE,1e39,3.0,4", "$XXPEE,nan,3.0,4", "$XXPEE,12.5,inf,4", "$XXPEE,-0.5,3.0,4"})
        EXPECT_FALSE(parsePeeSentence(line)) << line;
    // Leading blanks, exponents and a plus sign are accepted, and the third value ends at the "*".
    // checksumMatches is not called here, so "*12" need not be the right checksum.
    pee = parsePeeSentence("$XXPEE, 1.5e2,+3,45.5*12");
    ASSERT_TRUE(pee);
    EXPECT_FLOAT_EQ(pee->values[0], 150.0f);
    EXPECT_FLOAT_EQ(pee->values[1], 3.0f);
    EXPECT_FLOAT_EQ(pee->values[2], 45.5f);
}

TEST(SerialSentences, RingGivesWholeLinesAndDropsWhatDoesNotFit) {
    ReceiveRing ring;
    const std::string two = "$XXTID,A,1\r\n$XXPEE,1,2,3\r\n";
    ASSERT_TRUE(ring.put(reinterpret_cast<const uint8_t*>(two.data()), two.size()));
    EXPECT_EQ(ring.takeLine(), "$XXTID,A,1");
    // CR and LF each end a line, so "\r\n" gives the sentence and then an empty line. An empty
    // string means a line was taken; only nullopt means that no whole line is left.
    EXPECT_EQ(ring.takeLine(), "");
    EXPECT_EQ(ring.takeLine(), "$XXPEE,1,2,3");
    EXPECT_EQ(ring.takeLine(), "");
    EXPECT_EQ(ring.takeLine(), std::nullopt);
    // A block of kSize bytes is refused even after every line was taken. The refused block must
    // not occupy the ring, or the 201 bytes put next would not fit.
    const std::string big(ReceiveRing::kSize, 'x');
    EXPECT_FALSE(ring.put(reinterpret_cast<const uint8_t*>(big.data()), big.size()));
    const std::string longLine = std::string(200, 'y') + "\n";
    ASSERT_TRUE(ring.put(reinterpret_cast<const uint8_t*>(longLine.data()), longLine.size()));
    EXPECT_EQ(ring.takeLine(), "");  // longer than 127: dropped
}

// The ring fed as the controller feeds it: reads of at most kReadSize, every whole line
// taken after each read.
std::vector<std::string> feedInReads(ReceiveRing& ring, const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += SerialOutputController::kReadSize) {
        const size_t n = std::min(bytes.size() - at, static_cast<size_t>(SerialOutputController::kReadSize));
        // A refused read means that earlier reads left too much behind, which is how a ring filled
        // by endless noise would show up here.
        EXPECT_TRUE(ring.put(reinterpret_cast<const uint8_t*>(bytes.data() + at), n)) << "read at " << at;
        // The loop tests the optional, not the text: an empty line still counts as a line and
        // keeps it going, and nullopt ends it. Empty lines come from CR LF pairs and dropped
        // lines, so they are left out of the result.
        while (auto line = ring.takeLine()) {
            if (!line->empty()) lines.push_back(*line);
        }
    }
    return lines;
}

TEST(SerialSentences, LinesWithoutAnEndNeverFillTheRing) {
    // The prefix "$XXTID,ALPHA,25," has 16 characters, so 111 more reach 127, the longest line the
    // ring gives out. The last two cases sit on either side of that limit: 127 is kept, and one
    // more "y" drops the line.
    const std::string line127 = "$XXTID,ALPHA,25," + std::string(127 - 16, 'x');
    ASSERT_EQ(line127.size(), 127u);
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // A break condition or an idle line read as zero bytes, then the line recovers.
        {std::string(5000, '\0') + "$XXTID,ALPHA,25\r\n", {"$XXTID,ALPHA,25"}},
        // A wrong baud rate: a long run of noise with no line end, then sentences again.
        {std::string(20000, '\xfe') + "\n$XXPEE,1,2,3\r\n", {"$XXPEE,1,2,3"}},
        // The rest of a too-long line is passed over up to its own end or the next sentence
        // start, wherever the reads cut.
        {std::string(1100, 'z') + "$XXTID,B,2\r\n$XXTID,C,3\r\n", {"$XXTID,B,2", "$XXTID,C,3"}},
        {std::string(1100, 'z') + "\r\n$XXTID,C,3\r\n", {"$XXTID,C,3"}},
        {"$XXTID," + std::string(1100, 'z') + ",3\r\n$XXTID,D,4\n", {"$XXTID,D,4"}},
        {line127 + "\r\n", {line127}},
        {line127 + "y\r\n$XXTID,D,4\n", {"$XXTID,D,4"}},
    };
    for (const Case& c : cases) {
        ReceiveRing ring;
        EXPECT_EQ(feedInReads(ring, c.bytes), c.lines) << c.bytes.substr(0, 20);
        // Nothing may stay behind after the last line end, neither noise nor the tail of a dropped
        // line, since it would take room from later reads.
        EXPECT_EQ(ring.pending(), 0u);
    }
    ReceiveRing ring;
    const auto lines = feedInReads(ring, std::string(5000, '\0') + "$XXTID,ALPHA,25\r\n");
    ASSERT_EQ(lines.size(), 1u);
    const auto tid = parseTidSentence(lines[0]);
    ASSERT_TRUE(tid);
    EXPECT_EQ(tid->number, 25);
    EXPECT_EQ(tid->name, "ALPHA");
}

TEST(SerialOutputSettings, ValuesOutsideTheirRangesAreCorrected) {
    test::TempDir tmp;
    struct Case {
        const char* text;
        int32_t port, baud, parity, dataBits, interval;
    };
    // An interval outside its range moves to the nearer end: 2 becomes 5 and 5000 becomes 1000.
    // The other values fall back to their defaults instead: port 300 gives 0, parity 7 gives 2 and
    // dataBits 4 gives 8.
    const Case cases[] = {
        {"", 0, 4800, 2, 8, 100},
        {"port=3\nbaud=38400\ninterval=2\n", 3, 4800, 2, 8, 5},
        {"port=300\nbaud=19200\nparity=7\ndataBits=4\ninterval=5000\n", 0, 19200, 2, 8, 1000},
        {"port=1\nbaud=9600\nparity=0\ndataBits=7\ninterval=250\n", 1, 9600, 0, 7, 250},
    };
    for (const Case& c : cases) {
        const std::string ini = tmp.write("target.ini", std::string("[OUTPUTSERIAL]\n") + c.text);
        SerialOutputSettings s;
        s.load(ini);
        EXPECT_EQ(s.port, c.port) << c.text;
        EXPECT_EQ(s.baud, c.baud) << c.text;
        EXPECT_EQ(s.parity, c.parity) << c.text;
        EXPECT_EQ(s.dataBits, c.dataBits) << c.text;
        EXPECT_EQ(s.interval, c.interval) << c.text;
    }
    SerialOutputSettings s;
    s.parity = 1;
    s.baud = 2400;
    s.dataBits = 7;
    // Parity 1 is written as the letter "o". The closing 1 does not come from any of the fields
    // set here.
    EXPECT_EQ(s.lineSettingsText(), "2400,o,7,1");
}

class SerialPortRun : public ::testing::Test {
protected:
    // The prefix is set through a free function and so outlives the fixture object; TearDown
    // replaces it, so that later tests do not look for devices in this test's folder.
    void SetUp() override { setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path())); }
    void TearDown() override { setSerialDevicePrefix(""); }

    test::TempDir tmp;
    // Number 3 has to match port=3 in the ini files below. tmp is declared first because the
    // device is built from its path.
    test::PseudoTerminalPort device{tmp.path(), 3};
    SerialValuesStore values{"Target"};
};

TEST_F(SerialPortRun, SentencesGoOutInOrderAndTidAndPeeComeIn) {
    const std::string ini = tmp.write("target.ini", "[OUTPUTSERIAL]\nport=3\nbaud=9600\ninterval=5\n");
    SerialOutput output(ini, values);
    output.start();
    ASSERT_TRUE(waitUntil([&] { return output.controller()->portOpen(); }));
    EXPECT_EQ(output.queueSerialSentence("$XKTRG,ONE*00\r\n"), 0);
    EXPECT_EQ(output.queueSerialSentence("$XKTRG,TWO*00\r\n"), 0);
    EXPECT_EQ(output.queueSerialSentence(""), -1);
    std::string got;
    // Output may arrive in pieces, so it is collected until both sentences are there: 15 bytes
    // each with CR LF, 30 together.
    ASSERT_TRUE(waitUntil([&] {
        got += device.receive(10);
        return got.size() >= 30;
    }));
    EXPECT_EQ(got, "$XKTRG,ONE*00\r\n$XKTRG,TWO*00\r\n");

    const std::string first = withChecksum("XXTID,ALPHA,25") + withChecksum("XXPEE,12.5,3.0,45");
    device.send(first);
    // The PEE sentence was sent after the TID, so once its value shows, the TID before it has been
    // handled too.
    ASSERT_TRUE(waitUntil([&] { return values.current().peeValues[0] == 12.5f; }));
    const auto tid = values.takeTid();
    ASSERT_TRUE(tid);
    EXPECT_EQ(tid->name, "ALPHA");
    EXPECT_EQ(tid->number, 25);
    EXPECT_EQ(values.current().tidName, "ALPHA");
    // Refused: a heading out of range and a target without its number. Waited for until both
    // were read, so the checks below see them handled.
    const std::string second = withChecksum("XXPEE,12.5,3.0,400") + withChecksum("XXTID,B");
    device.send(second);
    // A refused sentence changes no value that could be waited for. The byte count runs from the
    // start, so the first batch is part of the total.
    ASSERT_TRUE(waitUntil([&] { return output.counters().receivedBytes.load() >= first.size() + second.size(); }));
    output.stop();
    EXPECT_FLOAT_EQ(values.current().peeValues[2], 45.0f);
    // The ALPHA TID was already taken above and is given out only once, so a TID found here could
    // only come from the refused "XXTID,B".
    EXPECT_FALSE(values.takeTid());
    ASSERT_TRUE(output.saveSettings());
    EXPECT_NE(test::TempDir::read(ini).find("interval=5"), std::string::npos);
}

TEST_F(SerialPortRun, DeviceThatComesBackIsOpenedAgainAndTheSentencesWaitForIt) {
    const std::string ini = tmp.write("target.ini", "[OUTPUTSERIAL]\nport=3\ninterval=5\n");
    SerialOutput output(ini, values);
    output.start();
    ASSERT_TRUE(waitUntil([&] { return output.controller()->portOpen(); }));
    device.remove();
    ASSERT_TRUE(waitUntil([&] { return !output.controller()->portOpen(); }));
    // Queueing succeeds although the port is closed; the sentence stays queued until the device is
    // back.
    EXPECT_EQ(output.queueSerialSentence("$XKTRG,WAITED*00\r\n"), 0);
    device.create();
    std::string got;
    ASSERT_TRUE(waitUntil([&] {
        got += device.receive(10);
        return got.find("WAITED") != std::string::npos;
    }));
    // One open at the start and one after the device returned.
    EXPECT_EQ(output.counters().opens.load(), 2u);
}

TEST(SerialOutputQueue, WithoutAPortSentencesPileUpUntilFull) {
    SerialValuesStore values("Target");
    SerialOutputCounters counters;
    SerialOutputSettings settings;  // port 0
    SerialOutputController controller(settings, values, counters, false);
    // The controller is not started and its port is 0, so nothing empties the queue: exactly
    // kQueueCapacity sentences fit, and the next one returns -1 and is counted as one failure.
    for (uint32_t i = 0; i < SerialOutputController::kQueueCapacity; ++i)
        ASSERT_EQ(controller.queueSerialSentence("$X\r\n"), 0);
    EXPECT_EQ(controller.queueSerialSentence("$X\r\n"), -1);
    EXPECT_EQ(counters.queueFailures.load(), 1u);
}

}  // namespace
}  // namespace qv::glimmark
