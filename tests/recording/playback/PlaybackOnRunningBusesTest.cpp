// Playback and the recorder on a displayBus whose worker runs on its own thread, with no display
// processing between the buses: a relay hands the sonarInputBus stream on to the displayBus.
// The live stream is recorded as it came, and re-recording a played file gives the same file.

#include <gtest/gtest.h>

#include <thread>

#include "tests/recording/playback/RunningBusesFixture.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

// The sonar's pings and a sensor sentence, posted on the sonarInputBus as the links post them.
TEST_F(PlaybackOnRunningBusesTest, TheLiveStreamIsRecordedWithoutDisplayProcessing) {
    record("Live");
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecording; }));
    Bytes expected;
    for (int i = 0; i < 200; ++i) {
        const Bytes ping = pingBytes(SubsystemSideScan1, static_cast<uint8_t>(i % 2), i, 500);
        ASSERT_EQ(input.postMessage(toMessage(ping), MessageSourceSonarData), kPostQueued);
        append(expected, ping);
        if (i % 20 == 0) {
            const Bytes sentence = messageBytes(NmeaTextMessage, 60, i);
            ASSERT_EQ(input.postMessage(toMessage(sentence), MessageSourceSensor), kPostQueued);
            append(expected, sentence);
        }
        while (input.queueLength() > 100) std::this_thread::yield();
    }
    ASSERT_TRUE(waitUntil([&] { return relay->relayed() == 200 + 10; }));
    ASSERT_TRUE(waitUntil([&] { return bus->queueLength() == 0 && counter.messages.load() == 200 + 10; }));
    stopRecording();
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecordStopped; }));
    EXPECT_EQ(readBytes(path("Live.okd")), expected);
}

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
    ASSERT_TRUE(waitUntil([&] { return relay->relayed() == 1 + 400 + 80; }));
    ASSERT_TRUE(waitUntil([&] { return bus->queueLength() == 0 && input.queueLength() == 0; }));
    stopRecording();
    ASSERT_TRUE(waitUntil([&] { return status().recordState == StorageStatus::kRecordStopped; }));
    EXPECT_EQ(readBytes(path("Copy.okd")), source);
    // The player stored its own stop at the file's end; the control changed since (the
    // recording's stop) finds the data live again.
    EXPECT_EQ(storage.getStorageControl().playbackCommand, PlaybackStop);
    EXPECT_EQ(status().playbackState, StorageStatus::kPlaybackLive);
}

}  // namespace
}  // namespace qv::test
