#include "recording/processor/StorageDataProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include "core/bus/DisplayBusMarks.h"
#include "core/clock/TimeStamp.h"
#include "platform/Clock.h"
#include "recording/processor/RecordNaming.h"
#include "recording/processor/StartRecordSource.h"
#include "common/messages/SonarDataHeader.h"
#include "tests/recording/processor/RecorderFixture.h"

namespace qv::test {
namespace {

using platform::FakeClock;
using platform::ScopedClock;

std::vector<uint8_t> joined(const std::vector<std::string>& paths) {
    std::vector<uint8_t> all;
    for (const auto& p : paths) {
        auto b = readBytes(p);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

TEST_F(RecorderTest, RecordsTheStreamFromTheFirstChannelZeroPing) {
    startBus();
    record("Line1");
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    EXPECT_EQ(storage.getStorageControl().currentRecordName, "Line1");

    std::vector<uint8_t> expected;
    post(ping(SubsystemSideScan0, 1, 1));  // the half of a ping recorded without its channel 0
    post(patterned(KeepAliveMessage, kKeepAliveBodySize, 0, 0, 2));
    append(expected, post(patterned(NmeaTextMessage, 60, SubsystemLocalSerial, 0, 3), MessageSourceSensor));
    append(expected, post(ping(SubsystemSideScan0, 0, 4)));
    append(expected, post(ping(SubsystemSideScan0, 1, 5)));
    post(patterned(BathymetryMessage, 400, 21, 0, 6), MessageSourceBathyEngine);
    post(patterned(EngineStatusMessage, kEngineStatusBodySize, 0, 0, 7), MessageSourceBathyEngine);
    append(expected, post(ping(SubsystemSubBottom, 0, 8, 5000)));
    append(expected, post(patterned(AttitudeMessage, 0, 0, 0, 9)));  // an empty body is recorded too
    post(patterned(KeepAliveMessage, kKeepAliveBodySize, 0, 0, 10));
    stopRecording();
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecordStopped);

    EXPECT_EQ(files(), std::vector<std::string>{"Line1.okd"});
    const auto bytes = readBytes(path("Line1.okd"));
    EXPECT_EQ(bytes, expected);
    const Walk w = walkOkd(bytes);
    EXPECT_TRUE(w.whole);
    ASSERT_EQ(w.records.size(), 5u);
    EXPECT_EQ(w.records[1].type, SonarDataMessage);
    EXPECT_EQ(w.records[1].channel, 0);
    for (const auto& r : w.records) EXPECT_NE(r.type, KeepAliveMessage);
}

SonarMessagePtr side(uint8_t subsystem, uint8_t channel, uint32_t pingNumber) {
    SonarMessagePtr m = ping(subsystem, channel, static_cast<int>(pingNumber * 2 + channel));
    sonarDataHeader(*m)->pingNumber = pingNumber;
    return m;
}

// A stop that comes while a completed pair's port side waits for its starboard side is taken
// up after that side (the same subsystem and ping), whatever comes between them; where another
// message of the subsystem comes first, the starboard side is not coming and the stop is taken
// up before that message.
TEST_F(RecorderTest, AStopWhileAPairIsOpenWaitsForItsStarboardSide) {
    startBus();
    record("Whole");
    idle();
    std::vector<uint8_t> expected;
    append(expected, post(side(SubsystemSideScan0, 0, 7), MessageSourceSonarData, DisplayBusPairPort));
    stopRecording();
    idle();
    append(expected, post(side(SubsystemGapFiller, 0, 3), MessageSourceDisplay));
    // Another subsystem's starboard side of the same ping number is no end of the pair.
    append(expected, post(side(SubsystemSideScan1, 1, 7), MessageSourceSonarData, DisplayBusPairStarboard));
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    append(expected, post(side(SubsystemSideScan0, 1, 7), MessageSourceSonarData, DisplayBusPairStarboard));
    EXPECT_EQ(status().recordState, StorageStatus::kRecordStopped);
    post(side(SubsystemSideScan0, 0, 8));
    // The own-format file holds the two sides of ping 7 and what came between them.
    EXPECT_EQ(readBytes(path("Whole.okd")), expected);

    record("Lone");
    idle();
    append(expected = {}, post(side(SubsystemSideScan0, 0, 9), MessageSourceSonarData, DisplayBusPairPort));
    stopRecording();
    idle();
    post(side(SubsystemSideScan0, 0, 10), MessageSourceSonarData, DisplayBusPairPort);
    EXPECT_EQ(status().recordState, StorageStatus::kRecordStopped);
    EXPECT_EQ(readBytes(path("Lone.okd")), expected);
}

// The recorder tells what became of every ping it saw (a ping: all messages of one ping number
// of one subsystem): recorded, seen before the recording started, or after it stopped.
TEST_F(RecorderTest, CountsThePingsItRecordedAndThoseItDidNot) {
    auto numbered = [](uint8_t subsystem, uint8_t channel, uint32_t number) {
        SonarMessagePtr m = ping(subsystem, channel, static_cast<int>(number));
        sonarDataHeader(*m)->pingNumber = number;
        return m;
    };
    startBus();
    post(numbered(SubsystemSideScan0, 0, 1));
    post(numbered(SubsystemSideScan0, 1, 1));
    idle();
    record("Line1");
    idle();
    for (uint32_t n = 2; n <= 4; ++n) {
        post(numbered(SubsystemSideScan0, 0, n));
        post(numbered(SubsystemSideScan0, 1, n));
    }
    post(numbered(SubsystemSubBottom, 0, 2));
    stopRecording();
    idle();
    post(numbered(SubsystemSideScan0, 0, 5));
    post(numbered(SubsystemSideScan0, 1, 5));
    drain();
    const StorageDataProcessor::PingCounts c = recorder->pingCounts();
    EXPECT_EQ(c.recorded, 4u) << "three side-scan pings of two sides and one sub-bottom ping";
    EXPECT_EQ(c.beforeRecording, 1u);
    EXPECT_EQ(c.afterRecording, 1u);
    EXPECT_EQ(c.notTaken, 0u);
}

TEST_F(RecorderTest, SensorMessagesWithoutPingingAreLeftOutExceptOnTheSurveyTeamSystem) {
    for (int type : {8, 62}) {
        useSystem(type, 0);
        startBus();
        context.pinging = false;
        record(type == 8 ? "A" : "B");
        idle();
        std::vector<uint8_t> expected;
        append(expected, post(ping(SubsystemSubBottom, 0, 1)));
        const auto sensor = post(patterned(NmeaTextMessage, 2000, SubsystemLocalSerial, 0, 2), MessageSourceSensor);
        if (type == 62) append(expected, sensor);
        append(expected, post(patterned(NmeaTextMessage, 2000, SubsystemLocalSerial, 0, 3), MessageSourceLocal));
        stopRecording();
        idle();
        EXPECT_EQ(readBytes(path(type == 8 ? "A.okd" : "B.okd")), expected) << "system type " << type;
        recorder.reset();
        bus.reset();
    }
}

// With a 1 MiB limit and 3.5 MiB of side-scan pairs: four sets, each but the last at least
// 1 MiB, each holding whole pairs, joined equal to the stream.
TEST_F(RecorderTest, RollsOverAtTheSizeLimitBetweenTheChannelsOfAPing) {
    struct Case {
        uint8_t dashNaming;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, {"Line.okd", "Line.001.okd", "Line.002.okd", "Line.003.okd"}},
        {1, {"Line.okd", "Line-01.okd", "Line-02.okd", "Line-03.okd"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        startBus();
        record("Line", [&](StorageControl& s) {
            s.maxRecordSize = 1;
            s.dashNaming = c.dashNaming;
        });
        idle();
        std::vector<uint8_t> stream;
        int seed = 0;
        while (stream.size() < 3 * 1048576 + 524288) {
            append(stream, post(ping(SubsystemSideScan1, 0, ++seed, 9000)));
            append(stream, post(ping(SubsystemSideScan1, 1, ++seed, 9000)));
        }
        stopRecording();
        idle();

        std::vector<std::string> sorted = c.names;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(files(), sorted);
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.names.size(); ++i) {
            paths.push_back(path(c.names[i]));
            const Walk w = walkOkdFile(paths.back());
            ASSERT_TRUE(w.whole) << c.names[i];
            if (i + 1 < c.names.size()) { EXPECT_GE(w.fileSize, 1048576u) << c.names[i]; }
            ASSERT_EQ(w.records.size() % 2, 0u) << c.names[i];
            for (size_t r = 0; r < w.records.size(); ++r) {
                EXPECT_EQ(w.records[r].channel, r % 2) << c.names[i] << " record " << r;
            }
        }
        EXPECT_EQ(joined(paths), stream);
        EXPECT_EQ(status().statusText, "3 MB Written");
        recorder.reset();
        bus.reset();
    }
}

TEST_F(RecorderTest, AMaximumSizeOfZeroDoesNotRollEveryWrite) {
    startBus();
    record("Small", [](StorageControl& s) { s.maxRecordSize = 0; });
    idle();
    std::vector<uint8_t> stream;
    for (int i = 0; i < 40; ++i) append(stream, post(ping(SubsystemSideScan0, i % 2, i, 500)));
    stopRecording();
    idle();
    EXPECT_EQ(files(), std::vector<std::string>{"Small.okd"});
    EXPECT_EQ(readBytes(path("Small.okd")), stream);
}

TEST_F(RecorderTest, NewFileRequestRollsAfterTheNextWriteThatMayRoll) {
    startBus();
    record("Req");
    idle();
    std::vector<uint8_t> first;
    append(first, post(ping(SubsystemSideScan0, 0, 1)));
    storage.modifyControl([](StorageControl& s) { s.newFileRequest = 1; });
    append(first, post(ping(SubsystemSideScan0, 0, 2)));  // may not roll: half a ping
    append(first, post(ping(SubsystemSideScan0, 1, 3)));  // ends the old set
    const auto second = post(ping(SubsystemSideScan0, 0, 4));
    EXPECT_EQ(storage.getStorageControl().newFileRequest, 0);
    stopRecording();
    idle();
    EXPECT_EQ(files(), (std::vector<std::string>{"Req.001.okd", "Req.okd"}));
    EXPECT_EQ(readBytes(path("Req.okd")), first);
    EXPECT_EQ(readBytes(path("Req.001.okd")), second);
}

TEST_F(RecorderTest, TwoRecordingsInTheSameSecondGetDistinctNames) {
    FakeClock clock(1000, utcSecondsFromCivil(2026, 5, 17, 8, 30, 12) * 1000);
    ScopedClock scoped(clock);
    startBus();
    for (int i = 0; i < 2; ++i) {
        record("");
        idle();
        post(ping(SubsystemSubBottom, 0, i));
        stopRecording();
        idle();
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"20260517083012.001.okd", "20260517083012.okd"}));
    EXPECT_EQ(storage.getStorageControl().currentRecordName, "20260517083012");
}

TEST_F(RecorderTest, TakenNamesAreRetriedAWhileAndThenReportedAsAnError) {
    // Every name the recorder would try is taken.
    std::vector<std::string> taken = {"Line.okd"};
    for (int i = 1; i < FileSetWriter::kMaxNameAttempts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Line.%03d.okd", i);
        taken.push_back(name);
    }
    for (const auto& name : taken) std::ofstream(path(name)) << "someone else's";
    startBus();
    record("Line");
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    EXPECT_EQ(status().statusText, "Record Error");
    EXPECT_EQ(files().size(), taken.size()) << "nothing created, nothing deleted";
    EXPECT_EQ(TempDir::read(path("Line.okd")), "someone else's");

    // One more free name and a new record command: recording starts there.
    std::filesystem::remove(path(taken.back()));
    stopRecording();
    idle();
    record("Line");
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    EXPECT_EQ(recorder->baseName(), folder + "\\" + "Line.099");
}

TEST_F(RecorderTest, ANameThatCannotChangeAnyMoreIsAnError) {
    // A base of 255 characters or more stays the same when counted up (names are cut).
    const std::string name(255 - folder.size() - 1, 'n');
    std::ofstream(path(name + ".okd")) << "taken";
    startBus();
    record(name);
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    EXPECT_EQ(status().statusText, "Record Error");
}

// Drops the effective user id for a scope when running as root, so permissions apply.
class UnprivilegedScope {
public:
    UnprivilegedScope() {
        if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
    }
    ~UnprivilegedScope() {
        if (dropped_) { EXPECT_EQ(::seteuid(0), 0); }
    }

private:
    bool dropped_ = false;
};

TEST_F(RecorderTest, OpenFailuresReportTheirTextAndTheBusKeepsRunning) {
    startBus();
    record("Lost", [&](StorageControl& s) { s.recordDir = folder + "/missing"; });
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    EXPECT_EQ(status().statusText, "Path Not Found");
    post(ping(SubsystemSubBottom, 0, 1));
    EXPECT_EQ(counter.messages.load(), 1);

    // A folder without write permission.
    const std::string locked = folder + "/locked";
    std::filesystem::create_directories(locked);
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod(locked.c_str(), 0555);
    {
        UnprivilegedScope unprivileged;
        stopRecording();
        idle();
        record("Denied", [&](StorageControl& s) { s.recordDir = locked; });
        idle();
        EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
        EXPECT_EQ(status().statusText, "File Open Failed");
        post(ping(SubsystemSubBottom, 0, 2));
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(counter.messages.load(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(locked));

    // The error stays until the record command changes; then recording starts again.
    post(ping(SubsystemSubBottom, 0, 3));
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    stopRecording();
    idle();
    record("Back");
    idle();
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    EXPECT_EQ(status().statusText, "");
}

// Keeps the file-size limit of the process at limit bytes for a scope, with the signal that
// would end the process on reaching it ignored, so the write fails with EFBIG as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(RecorderTest, AFullDiskKeepsWhatWasWrittenAndStopsWriting) {
    startBus();
    record("Full");
    idle();
    constexpr rlim_t kLimit = 300'000;
    std::vector<uint8_t> stream;
    {
        FileSizeLimit limit(kLimit);
        for (int i = 0; i < 40; ++i) append(stream, post(ping(SubsystemSideScan0, i % 2, i, 9000)));
    }
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    EXPECT_EQ(status().statusText, "Insufficient Space") << "the status says why, as a failed open does";
    EXPECT_EQ(counter.messages.load(), 40) << "the bus went on";

    const auto bytes = readBytes(path("Full.okd"));
    const Walk w = walkOkd(bytes);
    EXPECT_TRUE(w.whole) << "only whole records remain";
    EXPECT_LE(bytes.size(), kLimit);
    EXPECT_GT(bytes.size(), kLimit - 9300);
    ASSERT_LE(bytes.size(), stream.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stream.begin()));

    // Nothing more is written until the record command changes.
    post(ping(SubsystemSideScan0, 0, 99));
    EXPECT_EQ(readBytes(path("Full.okd")).size(), bytes.size());
    // The pings from the failed write on are lost to the error, not "after recording stopped".
    drain();
    const StorageDataProcessor::PingCounts c = recorder->pingCounts();
    EXPECT_GT(c.recordError, 1u);
    EXPECT_EQ(c.afterRecording, 0u);
    EXPECT_GT(c.recorded, 0u);
}

// A folder a peer chose that refuses the recording's first write (it filled after it was
// chosen) moves the recording to the folder in force before the peer's, from the record that
// failed on: nothing is lost and no empty file stays behind. Only the first write of a
// recording in a peer's folder moves it; a later one, or one in a folder the operator chose, is
// the recording's error as before.
// The folder in force before a peer's and the peer's own, made in folder, for row `row` of a
// table.
std::pair<std::string, std::string> peerFolders(const std::string& folder, int row) {
    const std::string before = folder + "/before" + std::to_string(row);
    const std::string chosen = folder + "/chosen" + std::to_string(row);
    std::filesystem::create_directories(before);
    std::filesystem::create_directories(chosen);
    return {before, chosen};
}

TEST_F(RecorderTest, AFirstWriteRefusedInAPeersFolderRecordsInTheFolderBefore) {
    startBus();
    std::string refusedFolder;
    int refuseFrom = 0;  // the writes into refusedFolder that go in before it refuses
    int writes = 0;
    recorder->setWriteRefusal([&](const std::string& file) {
        if (file.rfind(refusedFolder + "/", 0) != 0) return 0;
        return writes++ >= refuseFrom ? ENOSPC : 0;
    });
    const struct {
        const char* what;
        bool peers;
        int refuseFrom;
        bool moves;
    } cases[] = {
        {"a peer's folder refusing the first write", true, 0, true},
        {"a peer's folder refusing a later write", true, 2, false},
        {"the operator's folder refusing the first write", false, 0, false},
    };
    constexpr int kPings = 6;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before, chosen;
        std::tie(before, chosen) = peerFolders(folder, row++);
        refusedFolder = chosen;
        refuseFrom = c.refuseFrom;
        writes = 0;
        record("Line", [&](StorageControl& s) {
            s.recordDir = chosen;
            s.recordDirFromPeer = c.peers ? chosen : "";
            s.recordDirBeforePeer = c.peers ? before : "";
        });
        idle();
        std::vector<uint8_t> stream;
        for (int i = 0; i < kPings; ++i) append(stream, post(ping(SubsystemSideScan0, 0, i)));
        if (c.moves) {
            EXPECT_EQ(status().recordState, StorageStatus::kRecording);
            EXPECT_EQ(readBytes(before + "/Line.okd"), stream) << "every ping, from the one refused";
            EXPECT_TRUE(std::filesystem::is_empty(chosen)) << "the empty file went with the set";
            EXPECT_EQ(storage.getStorageControl().recordDir, before);
            EXPECT_EQ(storage.peerRecordDirFailed(), chosen);
            EXPECT_EQ(recorder->pingCounts().recordError, 0u);
        } else {
            EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
            EXPECT_EQ(status().statusText, "Insufficient Space");
            EXPECT_TRUE(std::filesystem::is_empty(before));
            EXPECT_EQ(storage.getStorageControl().recordDir, chosen);
            EXPECT_EQ(storage.peerRecordDirFailed(), "");
            const std::vector<uint8_t> kept = readBytes(chosen + "/Line.okd");
            EXPECT_EQ(kept.size(), stream.size() * static_cast<size_t>(c.refuseFrom) / kPings)
                << "what went in before stays";
        }
        stopRecording();
        idle();
    }
}

// A ping of channel 0 with its own number, of `samples` samples.
SonarMessagePtr numberedPing(uint32_t number, uint32_t samples) {
    SonarMessagePtr m = ping(SubsystemSideScan0, 0, static_cast<int>(number), samples);
    sonarDataHeader(*m)->pingNumber = number;
    return m;
}

// While messages wait on the bus their records may be held back to reach the file together;
// once the bus has run empty every record is in the file, in order, and counted, also when
// the last message is one the recorder leaves out.
TEST_F(RecorderTest, RecordsHeldWhileMessagesWaitAreInTheFileOnceTheBusRunsEmpty) {
    manual_ = false;  // posts queue up; the test steps the bus itself
    startBus();
    context.pinging = false;  // so the sensor message at the end is not recorded
    record("Held");
    idle();
    std::vector<uint8_t> stream;
    constexpr int kPings = 60;  // about 1.1 MB: several times what a file holds back
    for (int i = 0; i < kPings; ++i) append(stream, post(numberedPing(static_cast<uint32_t>(i + 1), 9000)));
    post(patterned(NmeaTextMessage, 2000, SubsystemLocalSerial, 0, 2), MessageSourceSensor);
    const auto onDisk = [&] { return readBytes(path("Held.okd")).size(); };
    const size_t before = onDisk();
    step();
    EXPECT_EQ(onDisk(), before) << "the first ping's records wait for the ones queued behind it";
    while (bus->queueLength() > 1) step();
    EXPECT_LT(onDisk(), before + stream.size()) << "the last ones are still held";
    EXPECT_GT(onDisk(), before) << "what no longer fits is written on";
    step();  // the sensor message
    const auto bytes = readBytes(path("Held.okd"));
    ASSERT_EQ(bytes.size(), before + stream.size()) << "the bus ran empty: everything is in the file";
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(before)));
    EXPECT_EQ(recorder->pingCounts().recorded, static_cast<uint64_t>(kPings));
}

// A held record is written from its message, not from a copy: the message stays alive while
// its record is held, and every message is let go once the bus has run empty and the records
// are in the file.
TEST_F(RecorderTest, HeldRecordsKeepTheirMessagesUntilWritten) {
    manual_ = false;
    startBus();
    record("Lent");
    idle();
    std::vector<uint8_t> stream;
    constexpr int kPings = 30;
    for (int i = 0; i < kPings; ++i) append(stream, post(numberedPing(static_cast<uint32_t>(i + 1), 9000)));
    const int64_t queued = liveMessageCount();
    step();
    EXPECT_EQ(liveMessageCount(), queued) << "the first ping's message is held with its record";
    step();
    EXPECT_EQ(liveMessageCount(), queued) << "and so is the second's";
    while (bus->queueLength() > 0) step();
    EXPECT_EQ(liveMessageCount(), queued - kPings) << "written: every message is let go";
    const auto bytes = readBytes(path("Lent.okd"));
    ASSERT_GE(bytes.size(), stream.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), bytes.end() - static_cast<std::ptrdiff_t>(stream.size())));
    EXPECT_EQ(recorder->pingCounts().recorded, static_cast<uint64_t>(kPings));
}

// A full disk while records are held back: the held records that got in whole stay and the
// file ends at a whole record. The pings held when the write failed count as lost to it (some
// may be in the file whole), never as recorded when they are not.
TEST_F(RecorderTest, AFullDiskWhileRecordsAreHeldKeepsTheWholeOnesAndCountsTheRest) {
    manual_ = false;
    startBus();
    record("HeldFull");
    idle();
    constexpr int kPings = 40;
    constexpr rlim_t kLimit = 300'000;
    std::vector<uint8_t> stream;
    for (int i = 0; i < kPings; ++i) append(stream, post(numberedPing(static_cast<uint32_t>(i + 1), 9000)));
    {
        FileSizeLimit limit(kLimit);
        drain();
    }
    EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
    EXPECT_EQ(status().statusText, "Insufficient Space");
    const auto bytes = readBytes(path("HeldFull.okd"));
    const Walk w = walkOkd(bytes);
    EXPECT_TRUE(w.whole) << "only whole records remain";
    EXPECT_LE(bytes.size(), kLimit);
    EXPECT_GT(bytes.size(), kLimit - 9300) << "held records that fitted whole were kept";
    ASSERT_LE(bytes.size(), stream.size() + 4096);
    uint64_t pingsInFile = 0;
    for (const WalkedRecord& r : w.records) pingsInFile += r.type == SonarDataMessage ? 1 : 0;
    const StorageDataProcessor::PingCounts c = recorder->pingCounts();
    EXPECT_GT(c.recorded, 0u);
    EXPECT_LE(c.recorded, pingsInFile) << "no ping counts recorded that did not reach the file";
    EXPECT_EQ(c.recorded + c.recordError, static_cast<uint64_t>(kPings)) << "and every ping counts once";
}

// Bathymetric system: interferometric side-scan of the high frequency (21) and its twin 71.
class BathymetricRecorderTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        useSystem(41, 3);
    }
};

TEST_F(BathymetricRecorderTest, AKindSwitchedOnMidRecordingJoinsTheSet) {
    startBus();
    record("Bathy");
    idle();
    post(ping(SubsystemSideScan1, 0, 1));
    storage.modifyControl([](StorageControl& s) { s.kindActive[KindStaveOkd] = 1; });
    const auto info = post(patterned(ArrayInfoMessage, 144, SubsystemElements1, 0, 2));
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    std::vector<uint8_t> staves = info;
    const auto second = post(ping(SubsystemSideScan1, 1, 3));  // side-scan: both kinds
    append(staves, second);
    append(staves, post(ping(SubsystemElements1, 0, 4)));  // element data: staves only
    post(ping(SubsystemBathyChannel1, 0, 5));              // motion-tolerant: processed only
    stopRecording();
    idle();
    EXPECT_EQ(files(), (std::vector<std::string>{"Bathy_Processed.okd", "Bathy_Stave.okd"}));
    EXPECT_EQ(walkOkdFile(path("Bathy_Processed.okd")).records.size(), 3u);
    EXPECT_EQ(readBytes(path("Bathy_Stave.okd")), staves);
}

TEST_F(BathymetricRecorderTest, AKindThatCannotJoinTheSetWaitsForTheNextOne) {
    std::ofstream(path("Late_Stave.okd")) << "taken";
    FakeClock clock;
    ScopedClock scoped(clock);
    startBus();
    record("Late");
    idle();
    std::vector<uint8_t> processed;
    append(processed, post(ping(SubsystemSideScan1, 0, 1)));
    storage.modifyControl([](StorageControl& s) { s.kindActive[KindStaveOkd] = 1; });
    append(processed, post(ping(SubsystemSideScan1, 1, 2)));
    EXPECT_EQ(status().recordState, StorageStatus::kRecording);
    EXPECT_EQ(status().statusText, "Record Error");
    append(processed, post(ping(SubsystemSideScan1, 0, 3)));
    clock.advance(3000);
    idle();  // publishes the status
    EXPECT_EQ(status().statusText, "Record Error") << "stays in view";
    stopRecording();
    idle();
    EXPECT_EQ(readBytes(path("Late_Processed.okd")), processed) << "the other kind went on";
    EXPECT_EQ(TempDir::read(path("Late_Stave.okd")), "taken");
}

TEST_F(BathymetricRecorderTest, MotionTolerantPingsReplaceTheSideScanOnesInTheFile) {
    context.motionMode = MotionTolerantReplaceSideScan;
    startBus();
    record("Motion");
    idle();
    post(ping(SubsystemBathyChannel1, 0, 1));
    post(ping(SubsystemSideScan1, 0, 2));
    post(ping(SubsystemBathyChannel1, 1, 3));
    stopRecording();
    idle();
    const Walk w = walkOkdFile(path("Motion_Processed.okd"));
    ASSERT_TRUE(w.whole);
    ASSERT_EQ(w.records.size(), 2u);
    for (const auto& r : w.records) EXPECT_EQ(r.subsystem, SubsystemSideScan1);
    EXPECT_EQ(w.records[1].channel, 1);
}

// A system information record and a parameters record, counting how often the parameters
// were asked for.
class CountingStartRecords final : public StartRecordSource {
public:
    CountingStartRecords() {
        auto set = std::make_shared<StartRecordSet>();
        set->systemInfoKnown = true;
        set->systemInfoCount = 1;
        set->systemInfo = patterned(SystemInfoMessage, 100, 0, 0, 11);
        set_ = set;
    }
    std::shared_ptr<const StartRecordSet> current(const StorageControl&) override { return set_; }
    void readArrayRecords(StartRecordSet&, int32_t) const override {}
    SonarMessagePtr processingParameters() override {
        ++parameterRecords;
        return patterned(ProcessingParameterRecordMessage, kProcessingParameterRecordBodySize, 0, 0, 12);
    }
    std::shared_ptr<const StartRecordSet> set_;
    int parameterRecords = 0;
};

TEST_F(BathymetricRecorderTest, EngineResultsAreRecordedAndDisplayResultsAreNot) {
    CountingStartRecords startRecords;
    startBus();
    recorder->setStartRecordSource(&startRecords);
    record("Engine");
    idle();
    auto wire = [](const SonarMessage& m) {
        auto w = m.wireBytes();
        return std::vector<uint8_t>(w.begin(), w.end());
    };
    std::vector<uint8_t> expected = wire(*startRecords.set_->systemInfo);  // owed once
    append(expected, post(patterned(BathymetryMessage, 1600, SubsystemSideScan1, 0, 1), MessageSourceBathyEngine));
    append(expected, wire(*patterned(ProcessingParameterRecordMessage, kProcessingParameterRecordBodySize, 0, 0, 12)));
    post(patterned(BathymetryMessage, 800, SubsystemSideScan1, 0, 2), MessageSourceDisplay);
    append(expected, post(patterned(EngineStatusMessage, kEngineStatusBodySize, 0, 0, 3), MessageSourceBathyEngine));
    stopRecording();
    idle();
    EXPECT_EQ(readBytes(path("Engine_Processed.okd")), expected);
    EXPECT_EQ(startRecords.parameterRecords, 1) << "after the channel-0 result written to the processed kind";
}

SonarMessagePtr stamped(SonarMessagePtr m, uint8_t listIndex) {
    m->header.sequence = listIndex;
    return m;
}

// Re-recording a play list with matched names: each list file's reset message starts a set
// named after it, and what is still queued from the previous list file stays out of it.
TEST_F(RecorderTest, ReRecordingAPlayListNamesTheSetsAfterThePlayedFiles) {
    context.pinging = false;
    startBus();
    storage.modifyControl([](StorageControl& c) {
        c.playList[0] = "LineA.okd";
        c.playList[1] = "LineB_Stave.okd";
        c.playListCount = 2;
        c.playListMode = 1;
        c.matchNames = 1;
        c.playbackCommand = PlaybackPlay;
    });
    record("");
    idle();
    EXPECT_EQ(storage.getStorageControl().currentRecordName, "LineA");
    const auto first = post(stamped(ping(SubsystemSubBottom, 0, 1), 0), MessageSourcePlayback);

    storage.modifyControl([](StorageControl& c) { c.playListIndex = 1; });
    post(stamped(patterned(BathyResetMessage, kPathBodySize, 0, 0, 2), 1), MessageSourcePlayback);
    EXPECT_EQ(recorder->baseName(), folder + "//LineB_");
    EXPECT_EQ(storage.getStorageControl().recordFromListIndex, 1);
    post(stamped(ping(SubsystemSubBottom, 0, 3), 0), MessageSourcePlayback);  // late, from LineA
    const auto second = post(stamped(ping(SubsystemSubBottom, 0, 4), 1), MessageSourcePlayback);
    stopRecording();
    idle();

    EXPECT_EQ(files(), (std::vector<std::string>{"LineA.okd", "LineB_.okd"}));
    EXPECT_EQ(readBytes(path("LineA.okd")), first);
    EXPECT_EQ(readBytes(path("LineB_.okd")), second);
}

// A format writer as XTF and SEG-Y plug in: a file header before the first record of each
// file, and a new file set when its data format (here the subsystem byte) changes.
class HeaderedFormat final : public RecordWriter {
public:
    HeaderedFormat() {
        const SonarMessagePtr m = patterned(SurveySentenceMessage, 1100, 0, 0, 77);
        header.assign(m->wireBytes().begin(), m->wireBytes().end());
    }
    bool writesKind(int kind) const override { return kind == KindXtf; }
    std::span<const uint8_t> fileHeader(int, std::string_view, const StorageControl&) override { return header; }
    void encode(const RoutedRecord& routed, const StorageControl&, EncodedRecords& out) override {
        if (format >= 0 && routed.header.subsystem != format) out.startNewFileSet();
        format = routed.header.subsystem;
        out.add({reinterpret_cast<const uint8_t*>(&routed.header), kMessageHeaderSize}, routed.body, routed.mayRoll);
    }
    void recordingIdle() override { format = -1; }
    std::vector<uint8_t> header;
    int format = -1;
};

// Routes every marked message to the format above, as the XTF route does the pairs and traces
// the display processing marks.
class EveryMarkToFormat final : public MarkedRecordRouter {
public:
    bool route(const SonarMessage& message, int32_t, uint32_t recordingKinds, RoutePlan& plan) override {
        if ((recordingKinds & (1u << KindXtf)) == 0) return false;
        plan.add(RoutedRecord{KindXtf, message.header, message.body(), true, {}});
        return true;
    }
};

TEST_F(RecorderTest, AFormatWriterGetsItsHeaderIntoEachFileAndRollsTheSetOnAFormatChange) {
    HeaderedFormat format;
    EveryMarkToFormat route;
    startBus();
    recorder->addWriter(&format);
    recorder->setMarkedRouter(&route);
    record("Fmt", [](StorageControl& c) {
        c.kindActive[KindXtf] = 1;
        c.kindActive[KindOkd] = 0;
    });
    idle();
    std::vector<uint8_t> first = format.header;
    std::vector<uint8_t> second = format.header;
    auto hand = [&](uint8_t formatByte, int seed, std::vector<uint8_t>& into) {
        append(into, post(patterned(NmeaTextMessage, 1500, formatByte, 0, seed), MessageSourceSonarData, DisplayBusDisplayTrace));
    };
    hand(1, 1, first);
    hand(1, 2, first);
    post(ping(SubsystemSubBottom, 0, 3));  // unmarked: not the format's
    hand(2, 4, second);  // a new format: a new set, whose file begins with the header again
    stopRecording();
    idle();
    EXPECT_EQ(files(), (std::vector<std::string>{"Fmt.001.xtf", "Fmt.xtf"}));
    EXPECT_EQ(readBytes(path("Fmt.xtf")), first);
    EXPECT_EQ(readBytes(path("Fmt.001.xtf")), second);
}

TEST_F(RecorderTest, TheDiskStatusIsRefreshedEveryTwoSecondsOfIdlePasses) {
    FakeClock clock;
    ScopedClock scoped(clock);
    startBus();
    record("Status");
    idle();
    // The first records name the file, and the status shows it at once.
    post(ping(SubsystemSubBottom, 0, 1));
    idle();
    const auto named = status().lastWrittenFileSize;
    EXPECT_EQ(named, 16 + kSonarDataHeaderSize + 2000);
    clock.advance(2500);
    idle();  // the refresh interval starts here
    post(ping(SubsystemSubBottom, 0, 2));
    EXPECT_EQ(status().lastWrittenFileSize, named);
    clock.advance(1000);
    idle();
    EXPECT_EQ(status().lastWrittenFileSize, named);
    clock.advance(1500);
    idle();
    EXPECT_GT(status().lastWrittenFileSize, named);
    EXPECT_GT(status().freeDiskSpace, 0);
}

TEST_F(RecorderTest, TheBusStopClosesTheFilesAndStopsBothCommands) {
    startBus();
    record("End");
    storage.modifyControl([](StorageControl& s) { s.playbackCommand = PlaybackPlay; s.playing = 0; });
    idle();
    const auto bytes = post(ping(SubsystemSubBottom, 0, 1));
    bus->stop();
    const StorageControl c = storage.getStorageControl();
    EXPECT_EQ(c.recordCommand, RecordCommandStop);
    EXPECT_EQ(c.playbackCommand, PlaybackStop);
    EXPECT_EQ(readBytes(path("End.okd")), bytes);
}

TEST_F(RecorderTest, AHeaderThatOverstatesItsBodyIsRecordedWithTheBodyItHas) {
    startBus();
    record("Over");
    idle();
    auto bad = patterned(NmeaTextMessage, 1500, SubsystemLocalSerial, 0, 1);
    bad->header.bodySize = 1'000'000;
    post(std::move(bad));
    post(ping(SubsystemSubBottom, 0, 2));
    stopRecording();
    idle();
    const Walk w = walkOkdFile(path("Over.okd"));
    EXPECT_TRUE(w.whole);
    ASSERT_EQ(w.records.size(), 2u);
    EXPECT_EQ(w.records[0].bodySize, 1500u);
    EXPECT_EQ(w.records[1].type, SonarDataMessage);
}

TEST_F(RecorderTest, AStoppedRecordingBelow1024BytesLeavesNoFile) {
    startBus();
    record("Tiny");
    idle();
    post(patterned(NmeaTextMessage, 100, SubsystemLocalSerial, 0, 1));
    EXPECT_TRUE(exists("Tiny.okd"));
    stopRecording();
    idle();
    EXPECT_TRUE(files().empty());
}

// A peer's folder with room for what a file begins with (a format's file header, the start
// records) but not for the first ping: the recording moves to the folder before all the same,
// and the files there begin as any file does. The peer's folder keeps nothing.
TEST_F(RecorderTest, APeersFolderWithRoomForTheFileStartButNotTheFirstPingRecordsInTheFolderBefore) {
    HeaderedFormat format;
    EveryMarkToFormat route;
    CountingStartRecords startRecords;
    startBus();
    recorder->addWriter(&format);
    recorder->setMarkedRouter(&route);
    recorder->setStartRecordSource(&startRecords);
    std::string refusedFolder;
    int writes = 0;
    // One write goes in (the header or the start record), the next is refused.
    recorder->setWriteRefusal([&](const std::string& file) {
        if (file.rfind(refusedFolder + "/", 0) != 0) return 0;
        return writes++ >= 1 ? ENOSPC : 0;
    });
    const auto wire = [](const SonarMessage& m) {
        auto w = m.wireBytes();
        return std::vector<uint8_t>(w.begin(), w.end());
    };
    const struct {
        const char* what;
        int kind;
        std::vector<uint8_t> fileStart;
    } cases[] = {
        {"the start records", KindOkd, wire(*startRecords.set_->systemInfo)},
        {"a file header", KindXtf, format.header},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before, chosen;
        std::tie(before, chosen) = peerFolders(folder, row++);
        refusedFolder = chosen;
        writes = 0;
        record("Line", [&](StorageControl& s) {
            s.kindActive.fill(0);
            s.kindActive[c.kind] = 1;
            s.recordDir = chosen;
            s.recordDirFromPeer = chosen;
            s.recordDirBeforePeer = before;
        });
        idle();
        std::vector<uint8_t> expected = c.fileStart;
        for (int i = 0; i < 3; ++i)
            append(expected, post(ping(SubsystemSubBottom, 0, i), MessageSourceSonarData, DisplayBusDisplayTrace));
        EXPECT_EQ(status().recordState, StorageStatus::kRecording);
        const std::string ending(kOutputKindEndings[c.kind]);
        EXPECT_EQ(readBytes(before + "/Line" + ending), expected) << "the file's start, then every ping";
        EXPECT_TRUE(std::filesystem::is_empty(chosen)) << "nothing stays in the peer's folder";
        EXPECT_EQ(storage.getStorageControl().recordDir, before);
        EXPECT_EQ(storage.peerRecordDirFailed(), chosen);
        EXPECT_EQ(recorder->pingCounts().recordError, 0u);
        stopRecording();
        idle();
    }
}

// A record folder that fills in the middle of a ping: every kind ends on the last ping that
// is whole in all of them, and the count of recorded pings and the ends the closing report
// names are what the files hold. Rows: a side-scan pair whose starboard side finds the folder
// full (the port side went in), and a ping whose second kind finds it full (the ".okd" took it).
TEST_F(RecorderTest, AFolderThatFillsEndsEveryKindOnTheLastWholePing) {
    HeaderedFormat format;
    EveryMarkToFormat route;
    startBus();
    recorder->addWriter(&format);
    recorder->setMarkedRouter(&route);
    int64_t capacity = 0;  // the bytes the folder takes; a write once it holds them is refused
    std::string refusedFolder;
    recorder->setWriteRefusal([&](const std::string& file) {
        if (file.rfind(refusedFolder + "/", 0) != 0) return 0;
        int64_t held = 0;
        for (const auto& entry : std::filesystem::directory_iterator(refusedFolder))
            held += static_cast<int64_t>(entry.file_size());
        return held >= capacity ? ENOSPC : 0;
    });
    const auto numbered = [](uint8_t subsystem, uint8_t channel, uint32_t number) {
        SonarMessagePtr m = ping(subsystem, channel, static_cast<int>(number * 2 + channel));
        sonarDataHeader(*m)->pingNumber = number;
        return m;
    };
    const int64_t message = kMessageHeaderSize + kSonarDataHeaderSize + 2000;
    constexpr uint32_t kWhole = 5;  // the pings that get in whole
    const struct {
        const char* what;
        bool pairs;
        int64_t capacity;
    } cases[] = {
        // Both sides of five pings and the port side of the sixth.
        {"a side-scan pair", true, (2 * kWhole + 1) * message},
        // Six pings in the ".okd", five and the header in the second kind's file.
        {"a ping of two kinds", false, (2 * kWhole + 1) * message + static_cast<int64_t>(format.header.size())},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refusedFolder = folder + "/fills" + std::to_string(row++);
        std::filesystem::create_directories(refusedFolder);
        capacity = c.capacity;
        const uint64_t recordedBefore = recorder->pingCounts().recorded;
        record("Line", [&](StorageControl& s) {
            s.recordDir = refusedFolder;
            s.kindActive[KindXtf] = c.pairs ? 0 : 1;
        });
        idle();
        std::vector<uint8_t> okd;
        std::vector<uint8_t> second = format.header;
        const uint8_t subsystem = c.pairs ? SubsystemSideScan0 : SubsystemSubBottom;
        for (uint32_t n = 0; n < kWhole + 3; ++n) {
            if (c.pairs) {
                const auto port = post(numbered(subsystem, 0, n), MessageSourceSonarData, DisplayBusPairPort);
                const auto starboard = post(numbered(subsystem, 1, n), MessageSourceSonarData, DisplayBusPairStarboard);
                if (n < kWhole) {
                    append(okd, port);
                    append(okd, starboard);
                }
            } else {
                const auto bytes = post(numbered(subsystem, 0, n), MessageSourceSonarData, DisplayBusDisplayTrace);
                if (n < kWhole) {
                    append(okd, bytes);
                    append(second, bytes);
                }
            }
        }
        EXPECT_EQ(status().recordState, StorageStatus::kRecordError);
        const std::string base = refusedFolder + "/Line";
        EXPECT_EQ(readBytes(base + ".okd"), okd) << "the pings whole in every kind, no side of the next";
        if (!c.pairs) {
            EXPECT_EQ(readBytes(base + ".xtf"), second);
        }
        EXPECT_EQ(recorder->pingCounts().recorded - recordedBefore, kWhole) << "the count is what the files hold";
        std::vector<StorageDataProcessor::RecordingEnd> ends;
        for (const int kind : {KindOkd, KindXtf})
            if (kind == KindOkd || !c.pairs) ends.push_back({subsystem, kind, kWhole - 1});
        EXPECT_EQ(recorder->recordingEnds(), ends);
        stopRecording();
        idle();
    }
}

}  // namespace
}  // namespace qv::test
