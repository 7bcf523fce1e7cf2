#include "recording/playback/OkdStreamReader.h"

#include <gtest/gtest.h>

#include "recording/playback/PlaybackSource.h"
#include "tests/recording/playback/PlaybackTestSupport.h"

namespace qv::test {
namespace {

using Outcome = OkdStreamReader::Outcome;

struct ReadAll {
    std::vector<Bytes> messages;
    Outcome last = Outcome::End;
    int64_t skipped = 0;
    int64_t bytesRead = 0;
};

ReadAll readAll(const Bytes& data) {
    MemoryPlaybackSource source(data);
    OkdStreamReader reader;
    reader.restart();
    ReadAll all;
    for (int guard = 0; guard < 10000; ++guard) {
        auto r = reader.next(source);
        if (r.outcome == Outcome::Scanning) continue;
        if (r.outcome != Outcome::Message) {
            all.last = r.outcome;
            break;
        }
        auto w = r.message->wireBytes();
        all.messages.emplace_back(w.begin(), w.end());
    }
    all.skipped = reader.skippedBytes();
    all.bytesRead = reader.bytesRead();
    return all;
}

const Bytes kA = messageBytes(NmeaTextMessage, 37, 1);
const Bytes kB = pingBytes(SubsystemSideScan0, 0, 2);
const Bytes kC = messageBytes(AttitudeMessage, 0, 3);

Bytes stream(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) append(all, p);
    return all;
}

TEST(OkdStreamReader, ReadsEveryMessageAsWrittenAndEndsAtTheLastByte) {
    const Bytes data = stream({kA, kB, kC});
    const ReadAll r = readAll(data);
    ASSERT_EQ(r.messages.size(), 3u);
    EXPECT_EQ(r.messages[0], kA);
    EXPECT_EQ(r.messages[1], kB);
    EXPECT_EQ(r.messages[2], kC);
    EXPECT_EQ(r.last, Outcome::End);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(r.bytesRead, static_cast<int64_t>(data.size()));
}

TEST(OkdStreamReader, ResynchronisesOnTheNextMarkerAfterJunkOfAnyLength) {
    // Junk of odd and even lengths, some with a lone marker half, between two messages.
    const std::vector<Bytes> junks = {
        {0x00}, {0x01, 0x02}, {0x16, 0x16, 0x01}, Bytes(17, 0xAB), {0x01}, {0x16}, Bytes(1001, 0x01),
    };
    for (const Bytes& junk : junks) {
        SCOPED_TRACE(junk.size());
        const ReadAll r = readAll(stream({kA, junk, kB, kC}));
        ASSERT_EQ(r.messages.size(), 3u);
        EXPECT_EQ(r.messages[0], kA);
        EXPECT_EQ(r.messages[1], kB);
        EXPECT_EQ(r.messages[2], kC);
        EXPECT_EQ(r.skipped, static_cast<int64_t>(junk.size()));
        EXPECT_EQ(r.last, Outcome::End);
    }
}

TEST(OkdStreamReader, PassesOverAHeaderWithAnUnbelievableBodyAndFindsTheNextMessage) {
    Bytes huge = messageBytes(NmeaTextMessage, 0, 4);
    const uint32_t size = OkdStreamReader::kMaxBodySize + 1;
    std::memcpy(huge.data() + 12, &size, 4);
    const ReadAll r = readAll(stream({kA, huge, Bytes(40, 0x55), kB}));
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1], kB);
    EXPECT_EQ(r.last, Outcome::End);
}

TEST(OkdStreamReader, EndsOfEveryKind) {
    Bytes negative = messageBytes(NmeaTextMessage, 0, 5);
    const int32_t minusOne = -1;
    std::memcpy(negative.data() + 12, &minusOne, 4);
    const Bytes cutBody(kB.begin(), kB.end() - 1);
    const Bytes cutHeader(kC.begin(), kC.begin() + 9);
    struct Case {
        const char* name;
        Bytes data;
        size_t messages;
        Outcome last;
    } cases[] = {
        {"empty", {}, 0, Outcome::End},
        {"junk first", stream({Bytes{0x00, 0x00}, kA}), 0, Outcome::NoStartMarker},
        {"one byte", Bytes{0x01}, 0, Outcome::NoStartMarker},
        {"body cut", stream({kA, cutBody}), 1, Outcome::Truncated},
        {"header cut", stream({kA, cutHeader}), 1, Outcome::Truncated},
        {"negative size", stream({kA, negative, kB}), 1, Outcome::BadSize},
        {"junk at the end", stream({kA, Bytes(7, 0x33)}), 1, Outcome::End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadAll r = readAll(c.data);
        EXPECT_EQ(r.messages.size(), c.messages);
        EXPECT_EQ(r.last, c.last);
    }
}

TEST(OkdStreamReader, ALongStretchOfJunkIsScannedInBoundedSteps) {
    Bytes data = kA;
    append(data, Bytes(3 * OkdStreamReader::kScanBudget, 0x00));
    append(data, kB);
    MemoryPlaybackSource source(data);
    OkdStreamReader reader;
    reader.restart();
    ASSERT_EQ(reader.next(source).outcome, Outcome::Message);
    int scans = 0;
    OkdStreamReader::Result r;
    while ((r = reader.next(source)).outcome == Outcome::Scanning) ++scans;
    EXPECT_GE(scans, 2);
    ASSERT_EQ(r.outcome, Outcome::Message);
    auto w = r.message->wireBytes();
    EXPECT_EQ(Bytes(w.begin(), w.end()), kB);
}

}  // namespace
}  // namespace qv::test
