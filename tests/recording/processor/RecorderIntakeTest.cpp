// The recorder's intake with a small queue and the writer held (the recorder's queue is run by
// hand): the queue stays within its hard limit for every stream, pings are left out whole and
// counted at the stream's place, and the files hold only whole pings; and the exit writes
// while the disk makes progress and ends every file on a whole ping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "tests/support/Wait.h"
#include "recording/processor/RecorderQueue.h"
#include "tests/recording/processor/RecorderFixture.h"

namespace qv::test {
namespace {

// One message of a ping: its subsystem, channel and ping number where the sonar puts it.
struct PingPart {
    uint8_t subsystem = SubsystemSideScan0;
    uint8_t channel = 0;
    uint32_t number = 0;
};

SonarMessagePtr fullPing(const PingPart& p, uint32_t samples) {
    SonarMessagePtr m = ping(p.subsystem, p.channel, static_cast<int>(p.number), samples);
    sonarDataHeader(*m)->pingNumber = p.number;
    return m;
}

// Short data: the sequence byte stays 0, the ping number is the short header's.
SonarMessagePtr shortPing(const PingPart& p, uint32_t samples) {
    SonarMessagePtr m = patterned(ShortSonarDataMessage, kShortSonarDataHeaderSize + samples, p.subsystem, p.channel,
                                  static_cast<int>(p.number));
    m->header.sequence = 0;
    std::memcpy(m->body().data() + kShortSonarDataPingOffset, &p.number, sizeof p.number);
    return m;
}

std::vector<SonarMessagePtr> sides(SonarMessagePtr port, SonarMessagePtr starboard) {
    std::vector<SonarMessagePtr> both;
    both.push_back(std::move(port));
    both.push_back(std::move(starboard));
    return both;
}

// The pings an own-format file holds, by subsystem and ping number: the channels of each, in
// the file's order (a sonar that repeats a ping number has them more than once). A file the
// recorder's thread may still be writing (whole: false) can end in a record half written.
using PingsInFile = std::map<std::pair<uint8_t, uint32_t>, std::vector<uint8_t>>;

PingsInFile pingsIn(const std::string& file, bool whole = true) {
    const std::vector<uint8_t> bytes = readBytes(file);
    const Walk walk = walkOkd(bytes);
    if (whole) {
        EXPECT_TRUE(walk.whole) << file;
    }
    PingsInFile pings;
    for (const WalkedRecord& r : walk.records) {
        uint32_t number = 0;
        if (r.type == SonarDataMessage) std::memcpy(&number, bytes.data() + r.offset + 16 + 8, sizeof number);
        else if (r.type == ShortSonarDataMessage)
            std::memcpy(&number, bytes.data() + r.offset + 16 + kShortSonarDataPingOffset, sizeof number);
        else continue;
        pings[{r.subsystem, number}].push_back(r.channel);
    }
    return pings;
}

class RecorderIntakeTest : public RecorderTest {
protected:
    // Posts on the bus and lets the bus hand it over; the recorder's writer is not run.
    void postHeld(SonarMessagePtr m, int32_t source = MessageSourceSonarData) {
        ASSERT_EQ(bus->postMessage(std::move(m), source, 0), kPostQueued);
        while (bus->queueLength() > 0) bus->step();
    }
    void idleHeld() { bus->step(); }
};

struct BoundCase {
    const char* name;
    // The stream: ping k's messages.
    std::function<std::vector<SonarMessagePtr>(uint32_t k)> ping;
    uint32_t pings;
    size_t channels;  // of each ping
};

TEST_F(RecorderIntakeTest, TheQueueStaysWithinItsHardLimitAndLeavesOutWholePings) {
    const std::vector<BoundCase> cases = {
        {"short data whose sequence byte stays 0",
         [](uint32_t k) {
             return sides(shortPing({SubsystemSideScan0, 0, 100 + k}, 6'000),
                          shortPing({SubsystemSideScan0, 1, 100 + k}, 6'000));
         },
         40, 2},
        {"a sonar that repeats one ping number",
         [](uint32_t) {
             return sides(fullPing({SubsystemSideScan0, 0, 7}, 6'000), fullPing({SubsystemSideScan0, 1, 7}, 6'000));
         },
         40, 2},
        {"pings larger than the soft bound, two subsystems interleaved",
         [](uint32_t k) {
             std::vector<SonarMessagePtr> both;
             for (uint8_t c = 0; c < 8; ++c) {
                 both.push_back(fullPing({SubsystemSideScan0, c, k}, 20'000));
                 both.push_back(fullPing({SubsystemSideScan1, c, k}, 20'000));
             }
             return both;
         },
         8, 8},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        queueBytes = 64 * 1024;
        startBus();
        record("Bound");
        idle();
        size_t largestPing = 0;  // by subsystem, the queue's bytes of one ping
        size_t mostSeen = 0;
        uint64_t sent = 0;
        for (uint32_t k = 1; k <= c.pings; ++k) {
            std::map<uint8_t, size_t> pingBytes;
            for (SonarMessagePtr& m : c.ping(k)) {
                pingBytes[m->header.subsystem] += RecorderQueue::bytesOf(*m);
                postHeld(std::move(m));
                // The soft bound and one ping's worth: never more.
                for (const auto& [subsystem, bytes] : pingBytes) largestPing = std::max(largestPing, bytes);
                ASSERT_LE(recorder->queuedBytes(), queueBytes + largestPing) << "ping " << k;
                mostSeen = std::max(mostSeen, recorder->queuedBytes());
            }
            sent += pingBytes.size();
        }
        const StorageDataProcessor::PingCounts held = recorder->pingCounts();
        EXPECT_GT(held.diskBehind, 0u) << "a held writer leaves pings out";
        EXPECT_TRUE(status().recordBehind);
        EXPECT_EQ(status().pingsNotRecordedBehind, held.diskBehind);
        // The high-water mark is what the queue held at its fullest, within the hard limit
        // also between the looks above (a ping queued and taken out again).
        EXPECT_GE(held.queuePeakBytes, mostSeen);
        EXPECT_LE(held.queuePeakBytes, queueBytes + largestPing);

        // The writer takes what was queued: only whole pings are in the file, and every ping
        // is either there or counted.
        recorder->runQueued();
        stopRecording();
        idle();
        size_t inFile = 0;
        for (const auto& [ping, channels] : pingsIn(path("Bound.okd"))) {
            EXPECT_EQ(channels.size() % c.channels, 0u) << "subsystem " << int{ping.first} << " ping " << ping.second;
            for (size_t i = 0; i < channels.size(); ++i) ASSERT_EQ(channels[i], i % c.channels) << "ping " << ping.second;
            inFile += channels.size() / c.channels;
        }
        const StorageDataProcessor::PingCounts counts = recorder->pingCounts();
        EXPECT_EQ(counts.recorded, inFile);
        EXPECT_EQ(counts.recorded + counts.diskBehind, sent);
        recorder.reset();
        bus.reset();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
}

// A stop while the writer is behind, and a new recording: the pings left out after the stop
// count as seen while recording was stopped, and the new recording's count starts at its place
// in the stream, whenever the writer gets there.
TEST_F(RecorderIntakeTest, PingsLeftOutAreCountedAtTheStreamsPlace) {
    queueBytes = 32 * 1024;
    startBus();
    record("First");
    idle();
    uint32_t k = 0;
    auto sidePing = [&] {
        ++k;
        postHeld(fullPing({SubsystemSideScan0, 0, k}, 6'000));
        postHeld(fullPing({SubsystemSideScan0, 1, k}, 6'000));
    };
    for (int i = 0; i < 10; ++i) sidePing();
    const uint64_t firstBehind = recorder->pingCounts().diskBehind;
    ASSERT_GT(firstBehind, 0u);

    stopRecording();
    idleHeld();
    for (int i = 0; i < 5; ++i) sidePing();
    StorageDataProcessor::PingCounts c = recorder->pingCounts();
    EXPECT_EQ(c.diskBehind, firstBehind) << "left out while recording was stopped";
    EXPECT_EQ(c.afterRecording, 5u);

    record("Second");
    idleHeld();
    for (int i = 0; i < 4; ++i) sidePing();
    EXPECT_EQ(status().pingsNotRecordedBehind, 4u) << "the new recording's pings left out, from its start";
    recorder->runQueued();
    idleHeld();
    recorder->runQueued();
    EXPECT_EQ(recorder->pingCounts().diskBehind, firstBehind + 4);
    EXPECT_EQ(status().pingsNotRecordedBehind, 4u) << "the writer reaching the start changes nothing";
}

// Before anything is left out: a queue whose oldest message waited a second says the recording
// is behind, with the lag; once it ran empty, it no longer does.
TEST_F(RecorderIntakeTest, TheLagIsSaidOnceTheOldestMessageWaitedASecond) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    startBus();
    record("Lag");
    idle();
    postHeld(fullPing({SubsystemSideScan0, 0, 1}, 6'000));
    EXPECT_FALSE(status().recordBehind);
    clock.advance(RecorderIntake::kBehindLagMs);
    postHeld(fullPing({SubsystemSideScan0, 1, 1}, 6'000));
    StorageStatus s = status();
    EXPECT_TRUE(s.recordBehind);
    EXPECT_EQ(s.recordLagMs, RecorderIntake::kBehindLagMs);
    EXPECT_GT(s.recordLagBytes, 12'000u);
    EXPECT_EQ(s.pingsNotRecordedBehind, 0u) << "nothing left out yet";
    const uint64_t heldBytes = s.recordLagBytes;
    recorder->runQueued();
    s = status();
    EXPECT_FALSE(s.recordBehind);
    EXPECT_EQ(s.recordLagMs, 0);
    // The worst lag stays said once the queue ran empty: what it held and how long its oldest
    // message waited.
    const StorageDataProcessor::PingCounts c = recorder->pingCounts();
    EXPECT_EQ(c.queuePeakBytes, heldBytes);
    EXPECT_EQ(c.queuePeakWaitMs, RecorderIntake::kBehindLagMs);
}

// The exit with the writer behind: a disk that crawls (each write well within the exit's bound)
// gets everything; one that stalls gets the rest of the pings begun and no more, so the file
// ends on a whole ping, and the pings left are counted as not written.
struct ExitCase {
    const char* name;
    int64_t msPerWrite;
    bool everything;
};

TEST_F(RecorderIntakeTest, TheExitWritesWhileTheDiskMakesProgressAndEndsOnAWholePing) {
    const std::vector<ExitCase> cases = {
        {"a disk that crawls", StorageDataProcessor::kStopDrainMs / 4, true},
        {"a disk that stalls", StorageDataProcessor::kStopDrainMs + 500, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeClock clock;
        platform::ScopedClock scoped(clock);
        bool slow = false;
        writeGate = [&](size_t) {
            if (slow) clock.advance(c.msPerWrite);
        };
        startBus();
        record("Exit");
        idle();
        // Sides of about 100 KB: the writes gather two and a half pings at a time.
        constexpr uint32_t kPings = 12;
        for (uint32_t k = 1; k <= kPings; ++k) {
            postHeld(fullPing({SubsystemSideScan0, 0, k}, 100'000));
            postHeld(fullPing({SubsystemSideScan0, 1, k}, 100'000));
        }
        ASSERT_EQ(recorder->pingCounts().diskBehind, 0u);
        slow = true;
        bus->stop();
        const PingsInFile pings = pingsIn(path("Exit.okd"));
        for (const auto& [ping, channels] : pings) EXPECT_EQ(channels.size(), 2u) << "ping " << ping.second;
        const StorageDataProcessor::PingCounts counts = recorder->pingCounts();
        EXPECT_EQ(counts.recorded, pings.size());
        EXPECT_EQ(counts.recorded + counts.diskBehind, kPings);
        EXPECT_EQ(counts.notWrittenAtExit, counts.diskBehind);
        if (c.everything) EXPECT_EQ(pings.size(), kPings);
        else EXPECT_GT(counts.notWrittenAtExit, 0u);
        recorder.reset();
        bus.reset();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
}

// Played data beside live data with the disk held: the played messages that find no room wait
// in the recorder, the bus and the live stream on it go on (the live pings left out are
// counted), and the playback is told to read no more; once the disk takes its backlog the
// played messages are written, none lost.
TEST_F(RecorderIntakeTest, PlayedDataWaitingForRoomHoldsOnlyThePlayback) {
    platform::Event released{platform::Event::Reset::Manual};
    writeGate = [&](size_t) { released.wait(); };
    queueBytes = 64 * 1024;
    startBus(MessageProcessor::WorkerMode::Thread);
    record("Beside");
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecording; }, 30'000));
    uint32_t played = 0;
    for (uint32_t k = 1; k <= 20; ++k) {
        ASSERT_EQ(bus->postMessage(fullPing({SubsystemSideScan1, 0, k}, 20'000), MessageSourcePlayback, 0), kPostQueued);
        ++played;
        ASSERT_EQ(bus->postMessage(fullPing({SubsystemSideScan0, 0, k}, 20'000), MessageSourceSonarData, 0), kPostQueued);
    }
    // Every live message is taken off the bus while the disk is held.
    ASSERT_TRUE(waitUntil([&] { return counter.messages.load() == 40 && bus->queueLength() == 0; }, 30'000))
        << counter.messages.load() << " messages seen, " << bus->queueLength() << " still on the bus";
    EXPECT_GT(recorder->pingCounts().diskBehind, 0u) << "live pings are left out";
    EXPECT_FALSE(recorder->playbackRoom()) << "the playback reads no more";
    released.set();
    ASSERT_TRUE(waitUntil([&] { return recorder->playbackRoom() && recorder->queuedBytes() == 0; }, 30'000));
    // One more pass moves what waited, then the stop.
    ASSERT_TRUE(waitUntil(
        [&] {
            return pingsIn(path("Beside.okd"), false).size() + recorder->pingCounts().diskBehind >= 40 &&
                   recorder->queuedBytes() == 0;
        },
        30'000));
    stopRecording();
    bus->stop();
    size_t playedInFile = 0;
    for (const auto& [ping, channels] : pingsIn(path("Beside.okd"))) playedInFile += ping.first == SubsystemSideScan1;
    EXPECT_EQ(playedInFile, played) << "no played ping is lost";
}

}  // namespace
}  // namespace qv::test
