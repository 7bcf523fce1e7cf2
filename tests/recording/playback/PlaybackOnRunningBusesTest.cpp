// Playback and the recorder on a displayBus whose worker runs on its own thread, the played
// messages going round through a running sonarInputBus and back to the displayBus, as display
// processing hands them on: re-recording a played file gives the same file.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "recording/playback/PlaybackProcessor.h"
#include "tests/recording/playback/PlaybackTestSupport.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

// Hands every message of the sonarInputBus on to the displayBus with its source.
class Forwarder final : public MessageObserver {
public:
    explicit Forwarder(MessageProcessor& to) : to_(to) {}
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m == nullptr) return;
        SonarMessagePtr copy = copyMessage(*m);
        while (copy && to_.postMessage(std::move(copy), source) == kPostRefused) {
            copy = copyMessage(*m);
            std::this_thread::yield();
        }
        if (source == MessageSourcePlayback) forwarded.fetch_add(1);
    }
    std::atomic<int> forwarded{0};

private:
    MessageProcessor& to_;
};

class PlaybackOnRunningBusesTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        manual_ = false;
        startBus(MessageProcessor::WorkerMode::Thread);
        forwarder = std::make_unique<Forwarder>(*bus);
        input.addObserver(forwarder.get());
        player = std::make_unique<PlaybackProcessor>(storage, input, PlaybackProcessor::Neighbours{});
        bus->addObserver(player.get());
        ASSERT_TRUE(input.start(400));
    }
    void TearDown() override {
        bus->stop();
        input.stop();
        player.reset();
        RecorderTest::TearDown();
    }
    MessageProcessor input{"sonarInputBus"};
    std::unique_ptr<Forwarder> forwarder;
    std::unique_ptr<PlaybackProcessor> player;
};

TEST_F(PlaybackOnRunningBusesTest, ReRecordingAPlayedFileGivesTheSameFile) {
    Bytes source;
    for (int i = 0; i < 400; ++i) {
        append(source, pingBytes(SubsystemSideScan0, static_cast<uint8_t>(i % 2), i, 300 + i));
        if (i % 5 == 0) append(source, messageBytes(NmeaTextMessage, 50, i));
    }
    writeFile(path("source.okd"), source);

    record("Copy");
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecording; }));
    storage.modifyControl([&](StorageControl& c) {
        c.playbackDir = folder;
        c.playbackFile = "source.okd";
        c.playbackSpeed = 100000;
        c.markFileStart = 0;
        c.loopPlayback = 0;
        c.playListMode = 0;
        c.playbackCommand = PlaybackPlay;
    });
    ASSERT_TRUE(waitUntil([&] { return player->playbackState() == StorageStatus::kPlaybackEnded; }, 30'000));
    // Everything played has gone round (the reset included) before the recording stops.
    ASSERT_TRUE(waitUntil([&] { return forwarder->forwarded.load() == 1 + 400 + 80; }));
    ASSERT_TRUE(waitUntil([&] { return bus->queueLength() == 0 && input.queueLength() == 0; }));
    stopRecording();
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecordStopped; }));
    EXPECT_EQ(readBytes(path("Copy.okd")), source);
    EXPECT_EQ(status().playbackState, StorageStatus::kPlaybackEnded);
}

}  // namespace
}  // namespace qv::test
