// The queues from the display processing to the user-interface thread: who owns a record
// that is refused, and when a producer waits for a full display queue.

#include <gtest/gtest.h>

#include <memory>

#include "display/store/DisplayDataQueues.h"
#include "tests/display/store/FakeStorage.h"

namespace qv {
namespace {

using test::FakeStorage;

// The record travels by unique_ptr, so the caller has nothing left to free whether the push is
// accepted or refused.
std::unique_ptr<DisplayMessage> record(int channel = 0) {
    auto r = std::make_unique<DisplayMessage>(64);
    r->displayChannel = channel;
    return r;
}

// ASSERT_EQ only compiles in a function returning void, and a failure leaves this helper, not the
// test that called it.
void fillDisplayQueue(DisplayDataQueues& queues) {
    for (uint32_t i = 0; i < DisplayDataQueues::kDisplayQueueEntries; ++i) {
        ASSERT_EQ(queues.queueDisplayMessage(record()), 1) << i;
    }
}

TEST(DisplayDataQueuesTest, NullRecordIsRefused) {
    DisplayDataQueues queues;
    EXPECT_EQ(queues.queueDisplayMessage(nullptr), -1);
}

TEST(DisplayDataQueuesTest, LiveDataDropsARecordAtOnceWhenTheQueueIsFull) {
    // The live count covers the whole process, so the test compares against a starting value
    // instead of zero.
    const int64_t before = DisplayMessage::liveCount();
    // Declared outside the inner scope so that it outlives the queues, which keep its address.
    FakeStorage storage;  // live data in force
    {
        DisplayDataQueues queues;
        queues.setStorage(&storage);
        fillDisplayQueue(queues);
        // Pins the capacity: filling pushes kDisplayQueueEntries records, and the live count must
        // rise by exactly 100.
        EXPECT_EQ(DisplayMessage::liveCount(), before + 100);
        EXPECT_EQ(queues.queueDisplayMessage(record()), 0);
        // The 100 accepted pushes did not read the state either, so storage is consulted only once
        // the queue is full.
        EXPECT_EQ(storage.reads.load(), 1) << "one look at the playback state, no retries";
        EXPECT_EQ(DisplayMessage::liveCount(), before + 100) << "the refused record was freed";

        // The consumer takes one: the queue then owns the next record again.
        auto taken = queues.displayQueue()->pop(0);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(queues.queueDisplayMessage(record()), 1);
        // The queue is back at 100 records (99 left plus the new one), and taken still holds one:
        // 101.
        EXPECT_EQ(DisplayMessage::liveCount(), before + 101);
    }
    EXPECT_EQ(DisplayMessage::liveCount(), before) << "records left in the queue die with it";
}

TEST(DisplayDataQueuesTest, PlaybackNoLongerWaitsOnceShutdownBegan) {
    FakeStorage storage;
    storage.playbackState = StorageStatus::kPlaybackPlaying;
    DisplayDataQueues queues;
    queues.setStorage(&storage);
    fillDisplayQueue(queues);
    // Must come before the extra push: with playback playing and the queue full, that push could
    // otherwise wait for a consumer this test does not have.
    queues.beginShutdown();
    const int64_t before = DisplayMessage::liveCount();
    EXPECT_EQ(queues.queueDisplayMessage(record()), 0);
    EXPECT_EQ(DisplayMessage::liveCount(), before);
    // Zero reads shows that shutdown is checked before the playback state is looked at.
    EXPECT_EQ(storage.reads.load(), 0);
}

TEST(DisplayDataQueuesTest, PointListsQueueWithoutWaitingAndRefusalsAreFreed) {
    using Queue = bool (DisplayDataQueues::*)(int32_t, PointListPtr);
    struct Case {
        const char* name;
        Queue queue;
        DisplayDataQueues::PointQueue* (DisplayDataQueues::*consumer)() const;
    };
    const Case cases[] = {
        {"interferometry", &DisplayDataQueues::queueInterferometryPoints, &DisplayDataQueues::interferometryQueue},
        {"binning", &DisplayDataQueues::queueBinningPoints, &DisplayDataQueues::binningQueue},
        {"uncertainty", &DisplayDataQueues::queueUncertaintyPoints, &DisplayDataQueues::uncertaintyQueue},
        {"seafloor", &DisplayDataQueues::queueSeafloorPoints, &DisplayDataQueues::seafloorQueue},
    };
    const int64_t before = PointList::liveCount();
    {
        DisplayDataQueues queues;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A null list takes no entry: the loop below can still push the full
            // kPointQueueEntries lists.
            EXPECT_FALSE((queues.*c.queue)(7, nullptr));
            for (uint32_t i = 0; i < DisplayDataQueues::kPointQueueEntries; ++i) {
                EXPECT_TRUE((queues.*c.queue)(3000 + static_cast<int32_t>(i), PointList::create(10)));
            }
            EXPECT_FALSE((queues.*c.queue)(3100, PointList::create(10)));
            DisplayDataQueues::PointQueue* queue = (queues.*c.consumer)();
            EXPECT_EQ(queue->count(), DisplayDataQueues::kPointQueueEntries);
            ASSERT_NE(queue->peek(), nullptr);
            // Codes run upwards from 3000, so finding 3000 at the head also proves that the oldest
            // entry comes out first.
            EXPECT_EQ(queue->peek()->code, 3000) << "the entry carries the message type";
            PointListPtr first = queue->pop(0);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->pointCapacity(), 10u);
            EXPECT_EQ(first->words().size(), PointList::kHeaderWords + 10 * PointList::kWordsPerPoint);
        }
        // Each queue accepted four lists and gave one up to first, which was freed at the end of
        // its loop pass: 4 x 3 = 12.
        EXPECT_EQ(PointList::liveCount(), before + 12) << "three waiting in each of four queues";
    }
    EXPECT_EQ(PointList::liveCount(), before);
}

}  // namespace
}  // namespace qv
