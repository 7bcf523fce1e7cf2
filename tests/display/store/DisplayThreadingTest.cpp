// The display settings and data queues between the processing thread and the user-interface
// thread: change counts under concurrent writers and readers, and playback waiting on a full
// display queue.
// Built for the thread sanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/store/FakeStorage.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::FakeClock;
using test::FakeStorage;
using test::ScopedClock;

TEST(DisplaySettingsThreadTest, ReaderCopiesWholeRecordsOnlyWhenTheCountMoved) {
    constexpr int kChanges = 2000;
    test::ProgramBasics basics;
    std::atomic<int32_t>& generalCount = basics.general.changeCount;
    DisplaySettings store(basics.app, basics.general);

    std::thread writer([&] {
        for (int i = 1; i <= kChanges; ++i) {
            store.changeChannel(3, [&](DisplayChannelSettings& locked) {
                locked.Gain = i;
                locked.TVG = i;  // a reader must never see the two differ
            });
            if (i % 500 == 0) ++generalCount;  // the general settings change too, now and then
        }
    });

    DisplayChannelSettings copy;
    int copies = 0;
    int lastGain = 0;
    bool consistent = true;
    while (lastGain < kChanges) {
        if (store.copyChannelIfChanged(copy, 3)) {
            ++copies;
            consistent = consistent && copy.Gain == copy.TVG && copy.Gain >= lastGain;
            lastGain = copy.Gain;
        }
        (void)store.getChannel(3).Gain;  // single-field reads from a third party
    }
    writer.join();

    EXPECT_TRUE(consistent);
    // Each copy needs a change (a mark, or a general change seen) since the one before.
    EXPECT_GE(copies, 1);
    EXPECT_LE(copies, kChanges + 4 + 1);
    store.copyChannelIfChanged(copy, 3);  // a general change after the last mark, if any
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 3)) << "nothing moved once the writer stopped";
}

class PlaybackQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage.playbackState = StorageStatus::kPlaybackPlaying;
        queues.setStorage(&storage);
        for (uint32_t i = 0; i < DisplayDataQueues::kDisplayQueueEntries; ++i) {
            ASSERT_EQ(queues.queueDisplayMessage(std::make_unique<DisplayMessage>(32)), 1);
        }
        recordsBefore = DisplayMessage::liveCount();
    }

    // Offers one record from a producer thread, as the processing thread would.
    void offerFromProducer() {
        producer = std::thread([this] {
            result = queues.queueDisplayMessage(std::make_unique<DisplayMessage>(32));
            done = true;
        });
    }

    FakeClock clock;
    ScopedClock scoped{clock};
    FakeStorage storage;
    DisplayDataQueues queues;
    std::thread producer;
    std::atomic<int> result{-5};
    std::atomic<bool> done{false};
    int64_t recordsBefore = 0;
};

TEST_F(PlaybackQueueTest, WaitsForTheConsumerAndThenQueues) {
    offerFromProducer();
    ASSERT_TRUE(test::waitUntil([&] { return storage.reads.load() >= 1; })) << "the producer found the queue full";
    EXPECT_FALSE(done.load());

    auto shown = queues.displayQueue()->pop(0);  // the display window takes one record
    ASSERT_NE(shown, nullptr);
    shown.reset();
    EXPECT_TRUE(test::advanceUntil(clock, [&] { return done.load(); }, DisplayDataQueues::kPlaybackRetryMs, 2000));
    producer.join();

    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(queues.displayQueue()->count(), DisplayDataQueues::kDisplayQueueEntries);
    EXPECT_EQ(DisplayMessage::liveCount(), recordsBefore);
}

TEST_F(PlaybackQueueTest, GivesUpAfterItsTriesAndFreesTheRecord) {
    const int64_t start = clock.monotonicMs();
    offerFromProducer();
    EXPECT_TRUE(test::advanceUntil(clock, [&] { return done.load(); }, 5, 10'000));
    producer.join();

    EXPECT_EQ(result.load(), 0);
    // The first try and every retry after a look at the playback state.
    EXPECT_EQ(storage.reads.load(), DisplayDataQueues::kPlaybackTries - 1);
    EXPECT_GE(clock.monotonicMs() - start, (DisplayDataQueues::kPlaybackTries - 1) * DisplayDataQueues::kPlaybackRetryMs);
    EXPECT_EQ(DisplayMessage::liveCount(), recordsBefore) << "the refused record was freed, once";
}

TEST_F(PlaybackQueueTest, ShutdownEndsTheWait) {
    offerFromProducer();
    ASSERT_TRUE(test::waitUntil([&] { return storage.reads.load() >= 1; }));
    queues.beginShutdown();
    EXPECT_TRUE(test::advanceUntil(clock, [&] { return done.load(); }, DisplayDataQueues::kPlaybackRetryMs, 60'000));
    producer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_LT(storage.reads.load(), DisplayDataQueues::kPlaybackTries - 1);
    EXPECT_EQ(DisplayMessage::liveCount(), recordsBefore);
}

}  // namespace
}  // namespace qv
