/*
 * Checks how a stream of recorded bytes is cut back into messages, above all when bytes between or
 * inside the messages are damaged. The tests build a file in memory, and readAll calls next()
 * until it reports something other than a message or a scan in progress. The messages found, the
 * last outcome and the counts of bytes skipped and read are then compared with what went in. A
 * message starts with the marker bytes 0x01 0x16 and carries its type at offset 4 and its body
 * size at offset 12, low byte first; the damage is aimed at these fields.
 */
#include "recording/playback/OkdStreamReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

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

// Scanning means that the step ended without a message but the search goes on, so the loop just
// calls again. The bytes are copied out of each message before the next call. The limit of 10000
// calls keeps a reader that makes no progress from hanging the test.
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
    // The junk ending in 0x01 is the delicate one: with the next message it reads 01 01 16. The
    // first 01 is no marker, and the reader must try again at the very next byte or lose the
    // message. The skipped count must equal the junk exactly.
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
    // Overwrites the body size in the header with one byte more than the limit. If the reader
    // believed it, kB would be swallowed as part of the body.
    std::memcpy(huge.data() + 12, &size, 4);
    const ReadAll r = readAll(stream({kA, huge, Bytes(40, 0x55), kB}));
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1], kB);
    EXPECT_EQ(r.last, Outcome::End);
}

// The outcome depends on what came before the end. Without a single message it is NoMessage,
// except for an empty file, which is a plain End. Junk after a message is also an End. Truncated
// means that a message had begun: 9 bytes of a header are enough for that, while a marker with one
// byte after it still counts as junk.
TEST(OkdStreamReader, EndsOfEveryKind) {
    const Bytes cutBody(kB.begin(), kB.end() - 1);
    const Bytes cutHeader(kC.begin(), kC.begin() + 9);
    struct Case {
        const char* name;
        Bytes data;
        size_t messages;
        Outcome last;
    } cases[] = {
        {"empty", {}, 0, Outcome::End},
        {"one byte", Bytes{0x01}, 0, Outcome::NoMessage},
        {"junk only", Bytes(5000, 0x42), 0, Outcome::NoMessage},
        {"body cut", stream({kA, cutBody}), 1, Outcome::Truncated},
        {"header cut", stream({kA, cutHeader}), 1, Outcome::Truncated},
        {"junk at the end", stream({kA, Bytes(7, 0x33)}), 1, Outcome::End},
        {"a marker in the last junk bytes", stream({kA, Bytes{0x00, 0x01, 0x16, 0x00}}), 1, Outcome::End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadAll r = readAll(c.data);
        EXPECT_EQ(r.messages.size(), c.messages);
        EXPECT_EQ(r.last, c.last);
    }
}

// A ping whose samples hold false markers (the marker pair inside sample data), each starting
// a header that cannot be believed: an unknown type, a negative size, a size beyond the limit,
// one at an odd offset.
Bytes pingWithFalseMarkers(int seed) {
    Bytes ping = pingBytes(SubsystemSideScan0, 1, seed, 400);
    // The offset counts from the first sample, behind the 16-byte message header and the sonar
    // data header. The ping keeps its length and its own header, so it stays a valid message.
    const auto plant = [&](size_t at, uint16_t type, uint32_t size) {
        const uint8_t header[16] = {0x01, 0x16, 16, 0, static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8),
                                    2, 20, 0, 0, 0, 0, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                    static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
        std::memcpy(ping.data() + 16 + kSonarDataHeaderSize + at, header, sizeof header);
    };
    plant(10, 0x7777, 20);               // unknown type
    // Read as a signed number, 0xFFFFFFF0 is -16.
    plant(41, SonarDataMessage, 0xFFFFFFF0);  // negative size, odd offset
    plant(80, NmeaTextMessage, OkdStreamReader::kMaxBodySize + 1);
    plant(120, 0x4242, 0xF0FFFFFF);
    return ping;
}

// Damaged files: whatever the damage, every whole message outside it is read, and the bytes
// passed over are exactly the damage.
TEST(OkdStreamReader, DamageCostsOnlyTheDamagedBytesAndTheRestOfTheFilePlays) {
    std::vector<Bytes> recorded;
    for (int i = 0; i < 300; ++i) {
        // Text messages, pings with false markers and plain pings take turns. The text lengths
        // vary from 30 to 36, so messages start at odd and even offsets.
        if (i % 3 == 0) recorded.push_back(messageBytes(NmeaTextMessage, 30 + i % 7, i));
        else recorded.push_back(i % 3 == 1 ? pingWithFalseMarkers(i) : pingBytes(SubsystemSideScan0, 0, i));
    }
    // 100 % 3 is 1, so the message hit is a ping with false markers. Once its own header is lost,
    // the search for the next marker runs through its samples and must reject all four planted
    // headers.
    constexpr size_t kHit = 100;  // the 101st message
    const auto setSize = [](Bytes& m, uint32_t size) { std::memcpy(m.data() + 12, &size, 4); };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;  // of the 101st message
        Bytes junkFirst;
        bool hitLost;
    } cases[] = {
        {"size F0 FF FF FF", [&](Bytes& m) { setSize(m, 0xFFFFFFF0); }, {}, true},
        {"size -1", [&](Bytes& m) { setSize(m, 0xFFFFFFFF); }, {}, true},
        {"size beyond the limit", [&](Bytes& m) { setSize(m, OkdStreamReader::kMaxBodySize + 1); }, {}, true},
        {"zeroed marker", [](Bytes& m) { m[0] = m[1] = 0; }, {}, true},
        {"marker half gone", [](Bytes& m) { m[1] = 0x17; }, {}, true},
        {"50,000 bytes of junk before the first marker", {}, Bytes(50'000, 0xE5), false},
        {"odd junk with false markers before the first marker", {}, Bytes{0x01, 0x16, 0x01, 0x16, 0, 0, 0x55}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damage is done to a copy; the list as recorded serves for the expected result.
        std::vector<Bytes> messages = recorded;
        if (c.damage) c.damage(messages[kHit]);
        Bytes file = c.junkFirst;
        for (const Bytes& m : messages) append(file, m);
        const ReadAll r = readAll(file);
        std::vector<Bytes> expected = recorded;
        int64_t damagedBytes = static_cast<int64_t>(c.junkFirst.size());
        if (c.hitLost) {
            // The damage overwrites bytes in place and keeps the length, so the loss is the whole
            // size of the message as recorded. Junk at the front adds its own length and costs no
            // message.
            damagedBytes += static_cast<int64_t>(recorded[kHit].size());
            expected.erase(expected.begin() + kHit);
        }
        EXPECT_EQ(r.last, Outcome::End);
        ASSERT_EQ(r.messages.size(), expected.size());
        EXPECT_TRUE(r.messages == expected);
        EXPECT_EQ(r.skipped, damagedBytes);
        EXPECT_EQ(r.bytesRead, static_cast<int64_t>(file.size()));
    }
}

// A single call must not search without limit, so that the caller gets control back during long
// junk. Three budgets of zeros need more than one call, and at least two of them must report
// Scanning before kB is found.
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
