// The serial output's lines, checked against the published sentence rule by a walker of our
// own: '$', the fields, '*', two upper-case hexadecimal digits that are the XOR of every
// character between '$' and '*', then CR LF.
#include "navigation/serialout/SerialOutputSentences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qv {
namespace {

// True when the line is one checksummed sentence with a correct checksum.
bool checksumHolds(const std::string& line) {
    if (line.size() < 6 || line.front() != '$' || line.substr(line.size() - 2) != "\r\n") return false;
    const size_t star = line.size() - 5;
    if (line[star] != '*') return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const int high = hex(line[star + 1]), low = hex(line[star + 2]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
}

struct LineCase {
    const char* name;
    std::optional<std::string> line;
    std::optional<std::string> body;  // what comes before '*' (or the whole plain line)
    bool checksummed;
};

TEST(SerialOutputSentencesTest, EachSenderLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LineCase cases[] = {
        {"depth below transducer 10 m", depthBelowTransducerSentence(10.0), "$RKDBT,32.8,f,10.0,M,5.5,F", true},
        {"depth 12.34 m", depthSentence(12.34), "$RKDPT,12.3,0.0,0.0", true},
        {"depth line 7.25 m", depthLine(7.25), "000,000.0,007.2,0,0,0\r\n", false},
        {"depth line 123.4 m", depthLine(123.4), "000,000.0,123.4,0,0,0\r\n", false},
        {"altitude line 5 m", altitudeLine(5.0), " 5.000m\r\n", false},
        {"altitude line 0", altitudeLine(0.0), "00.000m\r\n", false},
        {"altitude line 120 m", altitudeLine(120.0), "99.999m\r\n", false},
        {"altitude line 12.3456 m", altitudeLine(12.3456), "12.346m\r\n", false},
        {"heading 360", headingSentence(360.0), "$RKHDG,360.00,,,,", true},
        {"heading 0", headingSentence(0.0), "$RKHDG,0.00,,,,", true},
        {"heading 360.5", headingSentence(360.5), std::nullopt, false},
        {"heading -0.1", headingSentence(-0.1), std::nullopt, false},
        {"altitude -1", altitudeLine(-1.0), std::nullopt, false},
        {"depth -1", depthSentence(-1.0), std::nullopt, false},
        {"depth line not a number", depthLine(nan), std::nullopt, false},
        {"altitude not a number", depthBelowTransducerSentence(nan), std::nullopt, false},
        {"heading not a number", headingSentence(nan), std::nullopt, false},
        {"depth infinite", depthSentence(std::numeric_limits<double>::infinity()), std::nullopt, false},
        // Too long for the 80-character line: nothing rather than a line past its end.
        {"depth 1e70", depthSentence(1e70), std::nullopt, false},
        {"depth below transducer 1e30", depthBelowTransducerSentence(1e30), std::nullopt, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.line.has_value(), c.body.has_value());
        if (!c.line) continue;
        EXPECT_LE(c.line->size(), kSerialOutputLineLimit);
        if (c.checksummed) {
            EXPECT_TRUE(checksumHolds(*c.line)) << *c.line;
            EXPECT_EQ(c.line->substr(0, c.line->size() - 5), *c.body);
        } else {
            EXPECT_EQ(*c.line, *c.body);
        }
    }
}

TEST(SerialOutputSentencesTest, TheWalkerRefusesABrokenChecksum) {
    std::string line = *headingSentence(90.0);
    ASSERT_TRUE(checksumHolds(line));
    line[line.size() - 3] = line[line.size() - 3] == '0' ? '1' : '0';
    EXPECT_FALSE(checksumHolds(line));
}

}  // namespace
}  // namespace qv
