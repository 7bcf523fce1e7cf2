// The recorder on a displayBus whose worker runs on its own thread, fed by another thread.

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "common/net/ESocket.h"
#include "core/bus/DisplayBusMarks.h"
#include "common/net/FramedMessageReader.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "platform/Event.h"
#include "recording/processor/RecordRouter.h"
#include "recording/processor/RecordWriter.h"

#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

// Sends a recorded file over a loopback connection and reads it back with the framed reader
// the links use: the messages it finds, joined, must be the file again.
std::vector<uint8_t> readBackThroughFramedReader(const std::vector<uint8_t>& file, int& messages) {
    auto makeSocket = [](unsigned mode, int port) {
        auto s = std::make_unique<net::ESocket>();
        s->setConfigSource(net::ESocket::kConfigFromCaller);
        s->setHost("127.0.0.1");
        s->setMode(mode);
        s->setPort(port);
        s->setFailurePauseMs(0);
        return s;
    };
    auto server = makeSocket(net::ESocket::kModeServer, 0);
    server->open();
    auto client = makeSocket(net::ESocket::kModeClient, server->localPort());
    client->open();
    EXPECT_TRUE(waitUntil([&] {
        server->open();
        return server->hasConnection();
    }));
    std::thread sender([&] {
        size_t sent = 0;
        while (sent < file.size() && client->hasConnection()) {
            const int n = client->write(file.data() + sent,
                                        static_cast<int>(std::min<size_t>(file.size() - sent, 65536)), 1000);
            if (n > 0) sent += static_cast<size_t>(n);
        }
    });
    std::vector<uint8_t> joined;
    net::FramedMessageReader reader(1 << 20);
    messages = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (joined.size() < file.size() && std::chrono::steady_clock::now() < deadline) {
        const int n = reader.read(*server);
        if (n < 0) break;
        if (n == 0) continue;
        joined.insert(joined.end(), reader.message(), reader.message() + n);
        ++messages;
    }
    sender.join();
    return joined;
}

class RunningBusTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        manual_ = false;
        startBus(MessageProcessor::WorkerMode::Thread);
    }
    void TearDown() override {
        bus->stop();
        RecorderTest::TearDown();
    }
    bool recordStateIs(int32_t state) { return status().recordState == state; }
};

TEST_F(RunningBusTest, TheStreamPostedWhileRecordingIsTheFile) {
    record("Live");
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecording); }));

    std::vector<uint8_t> expected;
    std::thread producer([&] {
        for (int i = 0; i < 300; ++i) {
            append(expected, post(ping(SubsystemSideScan2, i % 2, i, 3000 + i)));
            if (i % 10 == 0) post(patterned(KeepAliveMessage, kKeepAliveBodySize, 0, 0, i));
            if (i % 7 == 0) append(expected, post(patterned(NmeaTextMessage, 80, SubsystemLocalSerial, 0, i), MessageSourceSensor));
            while (bus->queueLength() > 100) std::this_thread::yield();
        }
    });
    producer.join();
    ASSERT_TRUE(waitUntil([&] { return counter.messages.load() == 300 + 30 + 43; }));
    stopRecording();
    // Stopped, and the writer has reached the stop (a stop is said at its place in the stream
    // while the disk still writes what came before it).
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordStopped) && !status().recordStillWriting; }));

    const auto bytes = readBytes(path("Live.okd"));
    EXPECT_EQ(bytes, expected);
    const Walk w = walkOkd(bytes);
    EXPECT_TRUE(w.whole);
    EXPECT_EQ(w.records.size(), 300u + 43u);

    int framed = 0;
    EXPECT_EQ(readBackThroughFramedReader(bytes, framed), bytes);
    EXPECT_EQ(framed, 300 + 43);
}

// A writer of another family of kinds, as the XTF writer: each message routed to it is one
// record, as in the own format.
class MarkedFormatWriter final : public RecordWriter {
public:
    bool writesKind(int kind) const override { return kind == KindXtf; }
    void encode(const RoutedRecord& routed, const StorageControl&, EncodedRecords& out) override {
        out.add({reinterpret_cast<const uint8_t*>(&routed.header), kMessageHeaderSize}, routed.body, routed.mayRoll);
    }
};

// Routes every trace the display processing marked to that writer's kind, as the XTF route
// routes display traces.
class MarkedTraces final : public MarkedRecordRouter {
public:
    bool route(const SonarMessage& message, int32_t mark, uint32_t recordingKinds, RoutePlan& plan) override {
        if (mark != DisplayBusDisplayTrace || (recordingKinds & (1u << KindXtf)) == 0) return false;
        plan.add(RoutedRecord{KindXtf, message.header, message.body(), true, {}});
        return true;
    }
};

// The sonar data records of every file of a kind, as bytes.
std::multiset<std::vector<uint8_t>> pingRecords(const std::string& folder, std::string_view ending, int& files) {
    std::multiset<std::vector<uint8_t>> records;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(ending)) continue;
        ++files;
        const std::vector<uint8_t> bytes = readBytes(e.path().string());
        const Walk w = walkOkd(bytes);
        EXPECT_TRUE(w.whole) << name;
        for (const WalkedRecord& r : w.records) {
            if (r.type != SonarDataMessage) continue;
            const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(r.offset);
            records.emplace(at, at + kMessageHeaderSize + r.bodySize);
        }
    }
    return records;
}

// The display processing's thread streams marked traces onto the running bus while the
// recording rolls at 1 MiB, and the recording is stopped in the middle of the stream: the
// own-format files and the marked kind's files hold the same pings, in whole records, and the
// count recorded is that many.
TEST_F(RunningBusTest, AStopInTheStreamEndsEveryKindAtTheSamePing) {
    MarkedFormatWriter xtf;
    MarkedTraces route;
    recorder->addWriter(&xtf);
    recorder->setMarkedRouter(&route);
    record("Both", [](StorageControl& c) {
        c.maxRecordSize = 1;
        c.kindActive[KindXtf] = 1;
    });
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecording); }));

    constexpr int kPings = 400;
    std::thread display([&] {
        for (int i = 0; i < kPings; ++i) {
            EXPECT_EQ(bus->postWhenRoom(ping(SubsystemSubBottom, 0, i, 9000), MessageSourceSonarData,
                                        DisplayBusDisplayTrace),
                      kPostQueued);
        }
    });
    // Stopped once more than 2 MiB went by, with more still to come.
    ASSERT_TRUE(waitUntil([&] { return counter.messages.load() >= 250; }));
    stopRecording();
    display.join();
    ASSERT_TRUE(waitUntil([&] { return counter.messages.load() == kPings; }));
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordStopped); }));

    int okdFiles = 0, xtfFiles = 0;
    const auto own = pingRecords(folder, ".okd", okdFiles);
    const auto marked = pingRecords(folder, ".xtf", xtfFiles);
    EXPECT_GE(okdFiles, 2);
    EXPECT_EQ(okdFiles, xtfFiles);
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(marked, own);
    EXPECT_EQ(recorder->pingCounts().recorded, own.size());
}

// The displayBus worker's flush to disk is held until the test lets it go (a slow medium).
class HeldFlushTest : public RunningBusTest {
protected:
    void SetUp() override {
        flushToDisk = [this](int fd) {
            flushing.set();
            ASSERT_TRUE(release.wait(60'000)) << "never released";
            ::fdatasync(fd);
        };
        RunningBusTest::SetUp();
    }
    void TearDown() override {
        release.set();
        RunningBusTest::TearDown();
    }
    // Runs call on another thread; false when it has not returned within the time-out (the
    // flush is then let go, so that the call can end).
    bool returnsSoon(const std::function<void()>& call) {
        auto done = std::async(std::launch::async, call);
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
        release.set();
        return false;
    }
    static constexpr uint32_t kSamples = 60000;
    // Records "Held" and posts sub-bottom pings until the flush that falls due before the last
    // of them holds the worker; returns how many were posted, their bytes added to expected.
    int recordUntilAFlushIsHeld(std::vector<uint8_t>& expected) {
        record("Held");
        EXPECT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecording); }));
        constexpr int64_t kRecordSize = kMessageHeaderSize + kSonarDataHeaderSize + kSamples;
        const int due = static_cast<int>(FileSetWriter::kFlushIntervalBytes / kRecordSize) + 2;
        for (int i = 0; i < due; ++i) append(expected, post(ping(SubsystemSubBottom, 0, i, kSamples)));
        EXPECT_TRUE(flushing.wait(10'000)) << "over 5,000,000 bytes written: a flush is due";
        return due;
    }
    platform::Event flushing{platform::Event::Reset::Manual};
    platform::Event release{platform::Event::Reset::Manual};
};

// While a flush holds the displayBus worker, what the user interface does every 100 ms goes
// on: it reads the status, and the sonar facade's heartbeat stops the recording through the
// storage object (recording while pinging, and nothing pings).
TEST_F(HeldFlushTest, TheStatusAndTheTicksStorageCallsDoNotWaitForAFlush) {
    test::RecordingSink commands;
    GeneralSettings general{app};
    std::atomic<int32_t> transitions{0};
    SonarIFDeps deps{commands, app, general, [&] { return transitions.load(); }};
    deps.pause = {};
    deps.storage = &storage;
    SonarIF sonar(deps);
    sonar.loadSettings();
    app.recordWhenPinging = 1;

    std::vector<uint8_t> expected;
    recordUntilAFlushIsHeld(expected);
    ASSERT_TRUE(flushing.isSet());

    StorageStatus seen;
    EXPECT_TRUE(returnsSoon([&] { seen = storage.getStorageStatus(); }));
    EXPECT_EQ(seen.recordState, StorageStatus::kRecording);
    EXPECT_EQ(seen.recordBaseName, folder + "\\Held");
    EXPECT_EQ(seen.outputFileName[KindOkd], folder + "\\Held.okd");
    EXPECT_TRUE(returnsSoon([&] { sonar.heartbeat(); }));
    EXPECT_EQ(storage.getStorageControl().recordCommand, RecordCommandStop);

    release.set();
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordStopped); }));
    EXPECT_EQ(readBytes(path("Held.okd")), expected);
}

// The disk's sync does not hold the displayBus: while a flush is held, the pings after it are
// written and counted, and the file holds every one of them once the flush goes through.
TEST_F(HeldFlushTest, TheRecorderGoesOnWritingWhileAFlushIsHeld) {
    std::vector<uint8_t> expected;
    int posted = recordUntilAFlushIsHeld(expected);
    ASSERT_TRUE(flushing.isSet());
    for (int i = 0; i < 20; ++i, ++posted) append(expected, post(ping(SubsystemSubBottom, 0, posted, kSamples)));

    EXPECT_TRUE(waitUntil([&] { return recorder->pingCounts().recorded == static_cast<uint64_t>(posted); }))
        << recorder->pingCounts().recorded << " of " << posted << " recorded while the flush is held";
    EXPECT_TRUE(waitUntil([&] { return readBytes(path("Held.okd")).size() == expected.size(); }));
    EXPECT_FALSE(release.isSet());

    release.set();
    stopRecording();
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordStopped); }));
    EXPECT_EQ(readBytes(path("Held.okd")), expected);
}

TEST_F(RunningBusTest, AnOpenErrorLeavesTheBusRunning) {
    record("Lost", [&](StorageControl& s) { s.recordDir = folder + "/missing"; });
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordError); }));
    EXPECT_EQ(status().statusText, "Path Not Found");
    for (int i = 0; i < 20; ++i) post(ping(SubsystemSubBottom, 0, i));
    EXPECT_TRUE(waitUntil([&] { return counter.messages.load() == 20; }));
}

}  // namespace
}  // namespace qv::test
