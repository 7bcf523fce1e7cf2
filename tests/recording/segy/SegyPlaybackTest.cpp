// SEG-Y playback: files the recorder wrote play back as sub-bottom pings with their ping
// numbers, channels, samples, times, delays and positions, in each byte order and revision;
// foreign bytes before the text header, an unplayable format, three-channel files and play
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/ByteFields.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/playback/SegyStreamReader.h"
#include "tests/recording/segy/SegyFixture.h"

namespace qv::test {
namespace {

// Drives files through recorder and player in turn: writeFile records known pings and stops the
// recorder, then a test plays the file as it stands or first patches a copy byte by byte. play
// only issues the command; the passes that follow do the work until the player reports its end or
// an error. Results are read back from observer.seen, which keeps growing until a test clears it.
// One test goes round the player and feeds SegyStreamReader directly, comparing a source cut into
// small pieces with the same bytes in one block.
class SegyPlaybackTest : public SegyTest {
protected:
    // Records pings 1..n (1200 samples, a 10 ms window start, a position in millimetres) into
    // name.sgy with the options given.
    void writeFile(const std::string& name, int pings, const std::function<void(StorageControl&)>& options) {
        // The options run after recordSegy's own settings (revision 1, IBM samples, ASCII text,
        // big-endian), so a test names just what differs and an empty function keeps them all.
        recordSegy(name, options);
        for (int p = 1; p <= pings; ++p) trace(ping(static_cast<uint32_t>(p)));
        stopRecording();
        idle();
        ASSERT_TRUE(exists(name + ".sgy"));
    }
    static SonarMessagePtr ping(uint32_t p) {
        // The ping number shifts the ramp, so a trace played under the wrong ping shows up: sample
        // 0 is -1999 in ping 1 and -1998 in ping 2.
        SonarMessagePtr m = samplePing(SubsystemSubBottom, 0, 1200, 0,
                                       [p](uint32_t i) { return static_cast<int>((i * 3 + p) % 4000) - 2000; }, p);
        SonarDataHeader& h = *sonarDataHeader(*m);
        h.coordinateUnits = CoordinatesMillimetres;
        h.longitudeOrX = 512'345'678;
        h.latitudeOrY = -1'234'567;
        // 500 samples of 20 us are exactly 10 ms. The trace header's delay is in whole
        // milliseconds, and a start between two of them would be padded with zeros, so the count
        // would no longer be 1200.
        h.startDepth = 500;
        h.pingTime = 1'677'647'167;  // 2023-03-01 05:06:07 UTC
        return m;
    }
    // Gives every sonar ping in observer.seen, in the order seen, not just those since the last
    // call.
    std::vector<SonarMessagePtr> playedPings() {
        std::vector<SonarMessagePtr> out;
        for (const Bytes& b : seenOfType(SonarDataMessage)) out.push_back(toMessage(b));
        return out;
    }
};

TEST_F(SegyPlaybackTest, RecordedFilesPlayBackInEveryByteOrderAndRevision) {
    struct Case {
        int revision, endian, format;
    };
    // The second case asks for format 1 in little-endian order, where the writer stores IEEE
    // samples and states code 5; the reader has to follow the header.
    for (const Case& c : std::vector<Case>{{1, 0, 1}, {1, 1, 1}, {2, 0, 5}, {2, 1, 5}, {1, 0, 5}}) {
        SCOPED_TRACE(testing::Message() << "revision " << c.revision << " endian " << c.endian << " format " << c.format);
        const std::string name = "P" + std::to_string(c.revision) + std::to_string(c.endian) + std::to_string(c.format);
        writeFile(name, 3, [&](StorageControl& s) {
            s.segyRevision = c.revision;
            s.segyEndian = c.endian;
            s.segyFormat = c.format;
        });
        // The observer outlives each case; without this the second case would count six pings
        // instead of three.
        observer.seen.clear();
        play(name + ".sgy");
        pass();  // the play command takes effect
        // From the second case on, the state could still read ended from the file before, so this
        // wait must come after the pass that takes the command.
        ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
        const auto pings = playedPings();
        ASSERT_EQ(pings.size(), 3u);
        for (uint32_t p = 1; p <= 3; ++p) {
            const SonarMessage& m = *pings[p - 1];
            const SonarDataHeader& h = *sonarDataHeader(m);
            EXPECT_EQ(m.header.subsystem, SubsystemSubBottom);
            EXPECT_EQ(m.header.channel, 0);
            EXPECT_EQ(h.pingNumber, p);
            EXPECT_EQ(h.dataFormat, 8);
            // Fatal on a mismatch, because the loop below reads 1200 four-byte samples from the
            // body.
            ASSERT_EQ(h.fullSampleCount(), 1200u);
            EXPECT_EQ(h.sampleInterval, 20'000u);
            EXPECT_EQ(h.startDepth, 500u) << "the first sample at the recorded delay";
            EXPECT_EQ(h.year, 2023);
            // 31 + 28 + 1: the first of March in a common year.
            EXPECT_EQ(h.dayOfYear, 60);
            EXPECT_EQ(h.hour, 5);
            EXPECT_EQ(h.minute, 6);
            EXPECT_EQ(h.second, 7);
            EXPECT_EQ(h.pingTime, 1'677'647'167);
            EXPECT_EQ(h.coordinateUnits, CoordinatesMillimetres);
            EXPECT_EQ(h.longitudeOrX, 512'345'678);
            EXPECT_EQ(h.latitudeOrY, -1'234'567);
            const std::span<const uint8_t> samples = m.body().subspan(kSonarDataHeaderSize);
            for (uint32_t i = 0; i < 1200; ++i) {
                const float want = static_cast<float>(static_cast<int>((i * 3 + p) % 4000) - 2000);
                // The tolerance is relative, so a zero must come back exactly: sample 666 of ping
                // 2 is (1998 + 2) - 2000 = 0.
                ASSERT_NEAR(bytes::getLe<float>(samples, 4 * i), want, std::fabs(want) * 1e-6) << i;
            }
        }
    }
}

// A source that hands its bytes out a few at a time, so that sample words lie split across
// the pieces the reader converts.
class ChoppedSource final : public PlaybackSource {
public:
    ChoppedSource(std::span<const uint8_t> bytes, size_t piece) : whole_(bytes), piece_(piece) {}
    // Fills the request from as many borrowed pieces as it takes, relying on borrow to move on
    // past what it handed out. An empty piece means the end, and the count returned is then short;
    // the piece size must therefore be at least 1.
    size_t read(std::span<uint8_t> into) override {
        size_t done = 0;
        while (done < into.size()) {
            const std::span<const uint8_t> p = borrow(into.size() - done);
            if (p.empty()) break;
            std::memcpy(into.data() + done, p.data(), p.size());
            done += p.size();
        }
        return done;
    }
    std::span<const uint8_t> borrow(size_t most) override { return whole_.borrow(std::min(most, piece_)); }

private:
    MemoryPlaybackSource whole_;
    size_t piece_;
};

// Reads with a fresh reader until the source ends. Skipped results are passed over; any other
// outcome but End fails the test and still leaves the loop, so a file error cannot spin here.
std::vector<Bytes> readAllTraces(PlaybackSource& source) {
    SegyStreamReader reader;
    reader.restart();
    std::vector<Bytes> bodies;
    for (;;) {
        const SegyStreamReader::Result r = reader.next(source, 0);
        if (r.outcome == SegyStreamReader::Outcome::Trace) {
            // The whole body is copied, ping header and samples, so comparing two results covers
            // both.
            bodies.emplace_back(r.message->body().begin(), r.message->body().end());
        } else if (r.outcome != SegyStreamReader::Outcome::Skipped) {
            EXPECT_EQ(r.outcome, SegyStreamReader::Outcome::End);
            return bodies;
        }
    }
}

TEST_F(SegyPlaybackTest, SampleWordsSplitBetweenTheSourcesPiecesReadAsWhole) {
    struct Case {
        int revision, endian, format;
    };
    for (const Case& c : std::vector<Case>{{1, 0, 1}, {2, 0, 5}, {2, 1, 5}}) {
        const std::string name = "S" + std::to_string(c.revision) + std::to_string(c.endian) + std::to_string(c.format);
        writeFile(name, 2, [&](StorageControl& s) {
            s.segyRevision = c.revision;
            s.segyEndian = c.endian;
            s.segyFormat = c.format;
        });
        const Bytes file = readBytes(path(name + ".sgy"));
        MemoryPlaybackSource whole(file);
        const std::vector<Bytes> expected = readAllTraces(whole);
        // Keeps the comparisons below from passing on two empty lists.
        ASSERT_EQ(expected.size(), 2u);
        // One byte splits every word; 3 and 5 share no factor with 4, so the cut moves through
        // each place in a word. 4099 is 4 x 1024 + 3, a long run with three bytes left over, and
        // still shorter than a trace's 4800 bytes of samples.
        for (const size_t piece : {1u, 3u, 5u, 4099u}) {
            SCOPED_TRACE(testing::Message() << name << " in pieces of " << piece);
            ChoppedSource chopped(file, piece);
            EXPECT_EQ(readAllTraces(chopped), expected);
        }
    }
}

TEST_F(SegyPlaybackTest, ForeignBytesBeforeTheTextHeaderArePassedOver) {
    writeFile("Clean", 2, {});
    Bytes bytes(200, 0x55);
    bytes[37] = 'C';  // a "C" that no " 1" follows
    // The EBCDIC "C", likewise without the rest of a first card behind it.
    bytes[120] = 0xC3;
    const Bytes file = readBytes(path("Clean.sgy"));
    bytes.insert(bytes.end(), file.begin(), file.end());
    writePlayFile("Junk.sgy", bytes);
    play("Junk.sgy");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_EQ(playedPings().size(), 2u);
}

TEST_F(SegyPlaybackTest, AnUnplayableFormatPlaysNothingAndRunsToItsEnd) {
    writeFile("Ints", 2, {});
    Bytes file = readBytes(path("Ints.sgy"));
    // The low byte of the big-endian format code, at bytes 25-26 of the binary header counted from
    // 1.
    file[3200 + 25] = 3;  // 16-bit integers
    writePlayFile("Ints3.sgy", file);
    play("Ints3.sgy");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_TRUE(playedPings().empty());
}

TEST_F(SegyPlaybackTest, ThreeChannelFilesPlayAsChannelsZeroToTwo) {
    writeFile("Three", 2, [](StorageControl& c) { c.segyFileFormat = 1; });
    play("Three.sgy");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    const auto pings = playedPings();
    ASSERT_EQ(pings.size(), 6u);
    // Each ping is written as three traces, so two pings play as channels 0, 1, 2, 0, 1, 2.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pings[i]->header.channel, i % 3) << i;
}

TEST_F(SegyPlaybackTest, APlayListPlaysBothFilesWithThePauseBetweenThem) {
    writeFile("ListA", 2, {});
    writeFile("ListB", 3, {});
    play("ListA.sgy", [](StorageControl& c) {
        c.playListMode = 1;
        c.playList[0] = "ListA.sgy";
        c.playList[1] = "ListB.sgy";
        c.playListIndex = 0;
    });
    // The bound makes a stalled player fail the check below instead of hanging the test.
    for (int i = 0; i < 2000 && playedPings().size() < 2; ++i) pass();
    ASSERT_EQ(playedPings().size(), 2u);
    // The first file has ended: the next one opens only after the pause.
    pass(10);
    EXPECT_EQ(playedPings().size(), 2u);
    EXPECT_EQ(resets(), 1u);
    // The pause runs on the fake clock, so it is stepped over at once.
    fake.advance(PlaybackProcessor::kBetweenSegyFilesMs);
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_EQ(playedPings().size(), 5u);
    EXPECT_EQ(resets(), 2u);
}

TEST_F(SegyPlaybackTest, ASampleCountNoPingCanHoldIsAFileError) {
    // Revision 2, because the extension patched below is not written under revision 1.
    writeFile("Big", 1, [](StorageControl& c) { c.segyRevision = 2; });
    Bytes file = readBytes(path("Big.sgy"));
    // The extension's count (bytes 137-140) of the first trace: more than 20 bits.
    const size_t at = 3600 + 240 + 136;
    // The count's top byte: 1200 (0x000004B0) becomes 0x100004B0, 268,436,656, where 20 bits end
    // at 1,048,575.
    file[at] = 0x10;
    writePlayFile("Big2.sgy", file);
    play("Big2.sgy");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackError));
    EXPECT_TRUE(playedPings().empty());
}

// A corrupt extension whose sample interval is a tiny fraction of a nanosecond puts the
// window start beyond what the ping's field holds: the ping still plays, its start at the
// field's largest value.
TEST_F(SegyPlaybackTest, AnIntervalTooSmallForTheDelayStartsTheWindowAtTheLargestStart) {
    writeFile("Tiny", 1, [](StorageControl& c) { c.segyRevision = 2; });
    Bytes file = readBytes(path("Tiny.sgy"));
    // The extension's interval in microseconds (bytes 145-152), big-endian.
    bytes::putBe(std::span<uint8_t>(file), 3600 + 240 + 144, 1e-300);
    writePlayFile("Tiny2.sgy", file);
    play("Tiny2.sgy");
    // Unlike the impossible sample count, this is no file error.
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    const std::vector<SonarMessagePtr> played = playedPings();
    ASSERT_EQ(played.size(), 1u);
    // 10 ms over 1e-300 us is about 1e304 samples: finite as a double, but converting it to 32
    // bits unclamped would be undefined.
    EXPECT_EQ(sonarDataHeader(*played[0])->startDepth, UINT32_MAX);
}

}  // namespace
}  // namespace qv::test
