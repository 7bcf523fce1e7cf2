// The recorder on a displayBus whose worker runs on its own thread, fed by another thread.

#include <gtest/gtest.h>

#include <thread>

#include "tests/recording/processor/RecorderFixture.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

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
    ASSERT_TRUE(waitUntil([&] { return recordStateIs(StorageStatus::kRecordStopped); }));

    const auto bytes = readBytes(path("Live.okd"));
    EXPECT_EQ(bytes, expected);
    const Walk w = walkOkd(bytes);
    EXPECT_TRUE(w.whole);
    EXPECT_EQ(w.records.size(), 300u + 43u);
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
