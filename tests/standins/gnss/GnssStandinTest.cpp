#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "standins/gnss/GnssStandin.h"
#include "standins/gnss/NmeaReplay.h"
#include "standins/gnss/NmeaSentences.h"
#include "tests/support/TempDir.h"

namespace qv::standin {
namespace {

// Splits what lies between the leading '$' and the '*' at the commas. Empty fields are kept, as
// their position carries the meaning.
std::vector<std::string> fields(const std::string& sentence) {
    std::vector<std::string> out;
    std::string body = sentence.substr(1, sentence.find('*') - 1);
    std::stringstream in(body);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    // getline yields nothing after a final comma, so "A,B," would give two fields; the empty third
    // is added here.
    if (!body.empty() && body.back() == ',') out.push_back("");
    return out;
}

// The checksum a reader computes: XOR of the bytes between '$' and '*'.
bool checksumHolds(const std::string& s) {
    const size_t star = s.find('*');
    // After the star there must be room for two hexadecimal digits, a carriage return and a line
    // feed.
    if (s.empty() || s[0] != '$' || star == std::string::npos || s.size() < star + 5) return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
    return std::strtoul(s.substr(star + 1, 2).c_str(), nullptr, 16) == sum && s.substr(star + 3) == "\r\n";
}

// The value holds whole degrees followed directly by minutes, so the caller gives the number of
// degree digits: 2 for latitude, 3 for longitude. "07030.00000" with 3 is 70 + 30/60 = 70.5, and W
// makes it -70.5.
double degrees(const std::string& value, const std::string& hemisphere, int degreeDigits) {
    const double d = std::stod(value.substr(0, degreeDigits)) + std::stod(value.substr(degreeDigits)) / 60.0;
    return hemisphere == "S" || hemisphere == "W" ? -d : d;
}

TEST(NmeaSentences, DescribeTheTrackWithValidChecksums) {
    const SurveyTrack track;
    // 2026-03-14 12:35:19.400 on line 0.
    const TowfishState at = track.at(1'773'491'719'400);
    // With true the date sentence comes as well, as the fifth after position, minimum data, course
    // and heading.
    const std::vector<std::string> s = fixSentences(at, true);
    ASSERT_EQ(s.size(), 5u);
    for (const auto& sentence : s) {
        EXPECT_TRUE(checksumHolds(sentence)) << sentence;
        // NMEA 0183 allows 82 characters, counting the '$' and the line ending.
        EXPECT_LE(sentence.size(), 82u) << sentence;
    }
    const auto gga = fields(s[0]);
    ASSERT_EQ(gga.size(), 15u) << s[0];
    EXPECT_EQ(gga[0], "GPGGA");
    EXPECT_EQ(gga[1], "123519.40");
    // Five decimals of a minute round by at most 0.000005/60, about 0.00000008 degrees, which is
    // just inside the tolerance.
    EXPECT_NEAR(degrees(gga[2], gga[3], 2), at.latitude, 1e-7);
    EXPECT_NEAR(degrees(gga[4], gga[5], 3), at.longitude, 1e-7);
    const auto rmc = fields(s[1]);
    EXPECT_EQ(rmc[0], "GPRMC");
    EXPECT_EQ(rmc[2], "A");
    // The track's speed is in metres per second and the sentence's in knots, at 0.514444 m/s to
    // the knot. The tolerance leaves room for rounding to two decimals.
    EXPECT_NEAR(std::stod(rmc[7]), at.speed / 0.514444, 0.006);
    EXPECT_NEAR(std::stod(rmc[8]), at.course, 0.006);
    EXPECT_EQ(rmc[9], "140326");
    const auto vtg = fields(s[2]);
    EXPECT_EQ(vtg[0], "GPVTG");
    EXPECT_NEAR(std::stod(vtg[1]), at.course, 0.006);
    const auto hdt = fields(s[3]);
    EXPECT_EQ(hdt[0], "GPHDT");
    EXPECT_NEAR(std::stod(hdt[1]), at.heading, 0.006);
    EXPECT_EQ(fields(s[4]), (std::vector<std::string>{"GPZDA", "123519.40", "14", "03", "2026", "00", "00"}));
    // The southern and western hemispheres, and minutes that round up to the next degree.
    TowfishState south = at;
    // The minutes are 59.999999994, which five decimals round to 60.00000. That has to carry into
    // the degrees as 3400.00000 and not appear as 3360.00000.
    south.latitude = -33.9999999999;
    south.longitude = -70.5;
    const auto g = fields(ggaSentence(south));
    EXPECT_EQ(g[2], "3400.00000");
    EXPECT_EQ(g[3], "S");
    EXPECT_EQ(g[4], "07030.00000");
    EXPECT_EQ(g[5], "W");
}

// A sentence with a new time opens a group, and one without a time joins the group before it: the
// heading goes with 19:39:13 and the course with 19:39:14. The comment and the blank line vanish,
// and sentences come out ending in a carriage return and line feed whichever ending the log had.
TEST(NmeaReplay, GroupsARecordedLogByItsTimes) {
    const NmeaReplay replay(
        "# a comment\n$GPZDA,193913.00,07,09,2018,00,00*63\n$GPHDT,,T*1B\n\n"
        "$GPGGA,193914.00,,,,,0,,,,M,,M,,*66\r\n$GPVTG,,T,,M,,N,,K,N*2C\n"
        "$GPGGA,193914.50,,,,,0,,,,M,,M,,*66\n$GPGGA,193910.00,,,,,0,,,,M,,M,,*66\n");
    const auto& g = replay.groups();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].sentences, (std::vector<std::string>{"$GPZDA,193913.00,07,09,2018,00,00*63\r\n", "$GPHDT,,T*1B\r\n"}));
    EXPECT_EQ(g[1].afterMs, 1000);
    EXPECT_EQ(g[1].sentences.size(), 2u);
    EXPECT_EQ(g[2].afterMs, 500);
    EXPECT_EQ(g[3].afterMs, 1000) << "time going back: a second later";
    // The time is not the first field in this sentence. 16:43:26 is 57600 + 2580 + 26 = 60206
    // seconds.
    EXPECT_EQ(NmeaReplay::timeOfDayMs("$ECGLL,5119.881,N,00125.169,E,164326,A,D*52"), 60'206'000);
}

TEST(NmeaReplay, ReadsEveryLogOfRealDevices) {
    for (const char* name : {"hemi.log", "humminbird-M37.log", "nmea-rtk.log", "sounder.log"}) {
        const std::string path = std::string(QV_SOURCE_DIR) + "/tests/data/nmea/" + name;
        std::ifstream in(path);
        int lines = 0;
        // Counts the lines that should come back as sentences, those neither empty nor starting
        // with '#'.
        for (std::string l; std::getline(in, l);) lines += !l.empty() && l[0] != '#';
        const auto replay = NmeaReplay::load(path);
        ASSERT_TRUE(replay) << name;
        size_t sentences = 0;
        for (const auto& g : replay->groups()) {
            sentences += g.sentences.size();
            EXPECT_GE(g.afterMs, 0);
            EXPECT_LE(g.afterMs, 10'000);
        }
        // Equal totals show that grouping neither loses nor repeats a line, including those
        // without a time.
        EXPECT_EQ(sentences, static_cast<size_t>(lines)) << name;
    }
    EXPECT_FALSE(NmeaReplay::load(std::string(QV_SOURCE_DIR) + "/no/such.log"));
}

// Reads whole lines from a terminal until `count` arrived or a second passed.
std::vector<std::string> readLines(int fd, size_t count) {
    std::vector<std::string> lines;
    std::string pending;
    char buf[4096];
    while (lines.size() < count) {
        pollfd p{fd, POLLIN, 0};
        // The second is counted afresh for each wait. On a timeout the lines so far are returned,
        // so callers check how many they got.
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        // A read can end in the middle of a line or bring several. The unfinished rest stays in
        // pending, and the result can exceed count.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            // The line feed is kept because checksumHolds requires the full ending.
            lines.push_back(pending.substr(0, end + 1));
            pending.erase(0, end + 1);
        }
    }
    return lines;
}

TEST(GnssStandin, WritesTheTracksFixesToTheTerminalBehindItsLink) {
    test::TempDir tmp;
    GnssStandin gnss({.linkPath = tmp.file("nav0"), .fixesPerSecond = 10});
    ASSERT_TRUE(gnss.open());
    // O_NOCTTY keeps the opened terminal from becoming the controlling terminal of the test
    // process.
    const int fd = ::open(tmp.file("nav0").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // One second of fixes from 12:35:19.000: ten, and the date once.
    const int64_t wall = 1'773'491'719'000;
    int written = 0;
    // Twenty steps 50 ms apart at ten fixes a second, so about half of them have nothing due. The
    // first argument paces the fixes and the second is the time written in them. Ten fixes of four
    // sentences and one date make 41.
    for (int64_t ms = 0; ms <= 950; ms += 50) written += gnss.step(10'000 + ms, wall + ms);
    EXPECT_EQ(written, 41);
    EXPECT_EQ(gnss.fixesWritten(), 10u);
    const std::vector<std::string> lines = readLines(fd, 41);
    ASSERT_EQ(lines.size(), 41u);
    for (const auto& l : lines) EXPECT_TRUE(checksumHolds(l)) << l;
    EXPECT_EQ(fields(lines[0])[1], "123519.00");
    // The first fix takes indexes 0 to 4 because the date goes with it, so the second starts at 5.
    EXPECT_EQ(fields(lines[5])[0], "GPGGA");
    EXPECT_EQ(fields(lines[5])[1], "123519.10") << "the second fix, a tenth of a second later";
    ::close(fd);
    gnss.stop();
}

TEST(GnssStandin, AnUnreadTerminalNeverStallsAndTheReaderGetsFreshSentences) {
    test::TempDir tmp;
    GnssStandin gnss({.linkPath = tmp.file("nav0"), .fixesPerSecond = 10});
    ASSERT_TRUE(gnss.open());
    int64_t now = 0;
    const int64_t wall = 1'773'491'719'000;
    // Ten minutes of fixes with nobody reading: about 130 kB, more than the terminal holds.
    for (; now < 600'000; now += 100) gnss.step(now, wall + now);
    EXPECT_GT(gnss.sentencesDropped(), 0u);
    // Without O_NONBLOCK the draining loop below would hang once the terminal is empty; with it,
    // read fails and the loop ends.
    const int fd = ::open(gnss.terminalPath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::vector<char> drain(1 << 20);
    // Throws away the old sentences still held by the terminal, so that what is read next comes
    // from the step after it.
    while (::read(fd, drain.data(), drain.size()) > 0) {
    }
    // The loop left now at 600,000 ms, so this fix is stamped ten minutes after 12:35:19.
    gnss.step(now, wall + now);
    const auto lines = readLines(fd, 4);
    // Must stop the test here, as the next check reads the first line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(fields(lines[0])[1], "124519.00") << "the fix of now, ten minutes on";
    ::close(fd);
}

TEST(GnssStandin, TheLinkIsRemovedAtTheEndAndNoOtherFileIsReplaced) {
    test::TempDir tmp;
    {
        // The inner block ends the object's life before the check that the link is gone, without
        // an explicit stop.
        GnssStandin gnss({.linkPath = tmp.file("nav0")});
        ASSERT_TRUE(gnss.start());
        EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("nav0")));
    }
    // symlink_status looks at the link itself. Following it would report a dangling link as absent
    // and hide one left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp.file("nav0"))));
    // An ordinary file in the link's place must make start fail with a reason and keep its
    // content.
    tmp.write("plain", "not a link");
    GnssStandin second({.linkPath = tmp.file("plain")});
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("not replacing"), std::string::npos) << error;
    EXPECT_EQ(test::TempDir::read(tmp.file("plain")), "not a link");
}

}  // namespace
}  // namespace qv::standin
