// The readers' ring: lines end at CR or LF, long lines are dropped whole, and bytes that can
// never end a line do not make it deaf.
#include "navigation/sensors/SensorLineRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::string> feed(SensorLineRing& ring, const std::string& bytes) {
    EXPECT_TRUE(ring.append(bytes.data(), bytes.size()));
    std::vector<std::string> lines;
    std::string line;
    while (ring.takeLine(line)) lines.push_back(line);
    return lines;
}

TEST(SensorLineRingTest, LinesEndAtCarriageReturnOrLineFeed) {
    SensorLineRing ring(16);
    EXPECT_EQ(feed(ring, "L=1\r\nL=2\nL=3\rL="), (std::vector<std::string>{"L=1", "", "L=2", "L=3"}));
    EXPECT_EQ(feed(ring, "4\n"), (std::vector<std::string>{"L=4"}));
    EXPECT_EQ(ring.pending(), 0u);
}

TEST(SensorLineRingTest, ALineLongerThanTheLongestIsDroppedWholeWhereverItWasCut) {
    SensorLineRing ring(16);
    EXPECT_EQ(feed(ring, std::string(16, 'a') + "\n"), (std::vector<std::string>{std::string(16, 'a')}));
    EXPECT_EQ(feed(ring, std::string(17, 'b') + "\nok\n"), (std::vector<std::string>{"", "ok"}));
    // Cut over three chunks: the first part alone already passes the longest line.
    EXPECT_TRUE(feed(ring, std::string(20, 'c')).empty());
    EXPECT_TRUE(feed(ring, std::string(20, 'c')).empty());
    EXPECT_EQ(feed(ring, "ccc\nok\n"), (std::vector<std::string>{"", "ok"}));
}

// Noise without line ends (a wrong baud rate) would fill the ring and from then on every
// chunk would be discarded; the lines after the next line end are taken again.
TEST(SensorLineRingTest, TenKibibytesWithoutALineEndDoNotMakeItDeaf) {
    SensorLineRing ring(256);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(feed(ring, std::string(2048, '~')).empty());
    EXPECT_EQ(feed(ring, "~~\r\nL=7\r\n"), (std::vector<std::string>{"", "", "L=7", ""}));
}

TEST(SensorLineRingTest, AChunkThatDoesNotFitIsDiscardedAndTheLinesBeforeItStay) {
    SensorLineRing ring(SensorLineRing::kCapacity);
    const std::string lines = "a\nb\n";
    ASSERT_TRUE(ring.append(lines.data(), lines.size()));
    const std::string big(SensorLineRing::kCapacity - 4, 'x');
    EXPECT_FALSE(ring.append(big.data(), big.size()));
    std::string line;
    ASSERT_TRUE(ring.takeLine(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(ring.takeLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(ring.takeLine(line));
}

}  // namespace
}  // namespace qv
