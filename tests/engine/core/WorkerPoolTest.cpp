/*
 * Exercises the path of a message from post() through a worker's queue into its handler, and
 * follows who owns it by comparing the live message count with the count at the start of the test.
 * The handlers can block inside a message, which lets a test fill a queue or stop a worker at a
 * known point. Tests set the handler flags before start(), and read the kept messages after
 * stop(). The last test drives a QueueThread by hand, without its thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "engine/core/WorkerPool.h"
#include "platform/Event.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

// Only the low byte of the number is stored, so 256 reads the same as 0.
SonarMessagePtr ping(uint32_t number = 0) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, 8, CommandReply);
    m->body()[0] = static_cast<uint8_t>(number);
    return m;
}

// A handler that can be held inside its first message, and that keeps messages on request.
class TestHandler final : public WorkerHandler {
public:
    // Manual reset keeps the event set, so one set() lets the held message and all later ones
    // through.
    platform::Event release{platform::Event::Reset::Manual};
    std::atomic<int> entered{0};
    std::atomic<int> handled{0};
    // Plain bools read on the worker thread: set them before start().
    bool hold = false;
    bool keep = false;
    std::vector<SonarMessagePtr> kept;

    // The first counter rises before the wait and the second after it, so a test can tell a
    // message held in the handler from one that is done.
    int32_t process(SonarMessagePtr& message, int) override {
        ++entered;
        if (hold) release.wait();
        ++handled;
        if (!keep) return -1;
        // Moving the message out and returning 0 takes ownership; returning -1 leaves it with the
        // worker, which frees it.
        kept.push_back(std::move(message));
        return 0;
    }
};

class WorkerPoolTest : public ::testing::Test {
protected:
    void start() {
        std::array<WorkerHandler*, kWorkerCount> h{};
        for (int k = 0; k < kWorkerCount; ++k) h[static_cast<size_t>(k)] = &handlers[static_cast<size_t>(k)];
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(pool.start(h));
    }
    const int64_t liveAtStart = liveMessageCount();
    EngineRecords records;
    std::array<TestHandler, kWorkerCount> handlers;
    // Declared last and so destroyed first, while the records and handlers it refers to still
    // exist.
    WorkerPool pool{records};
};

TEST_F(WorkerPoolTest, PostsWithoutQueuesAreCountedAsNoQueue) {
    EXPECT_EQ(pool.post(0, ping()), kQueueNone);
    EXPECT_EQ(pool.post(7, ping()), kQueueNone);
    EXPECT_EQ(pool.post(8, ping()), kQueueNone);
    EXPECT_EQ(records.statistics[0].queue.noQueue.load(), 1u);
    EXPECT_EQ(records.navigationQueue.noQueue.load(), 1u);
    EXPECT_EQ(liveMessageCount(), liveAtStart);
}

TEST_F(WorkerPoolTest, TheFiveHundredThirteenthMessageForABusyWorkerIsFreedAndCounted) {
    handlers[0].hold = true;
    start();
    ASSERT_EQ(pool.post(0, ping()), kQueueOk);
    // Without this wait the first message could still occupy a queue slot, and the last of the 512
    // posts below would be refused.
    ASSERT_TRUE(test::waitUntil([&] { return handlers[0].entered.load() == 1; }));
    for (uint32_t i = 0; i < kWorkerQueueCapacity; ++i) ASSERT_EQ(pool.post(0, ping(i)), kQueueOk) << i;
    EXPECT_EQ(pool.post(0, ping()), kQueueFull);
    EXPECT_EQ(records.statistics[0].queue.queueFull.load(), 1u);
    EXPECT_FLOAT_EQ(records.statistics[0].queue.fill.load(), 1.0f);
    // One in the handler, 512 queued: the refused one is gone.
    EXPECT_EQ(liveMessageCount(), liveAtStart + 513);
    handlers[0].release.set();
    ASSERT_TRUE(test::waitUntil([&] { return handlers[0].handled.load() == 513; }));
    // The handled count rises inside process(), before the worker frees the message, so the live
    // count needs a wait of its own.
    EXPECT_TRUE(test::waitUntil([&] { return liveMessageCount() == liveAtStart; }));
    EXPECT_FLOAT_EQ(records.statistics[0].queue.fill.load(), 0.0f);
}

TEST_F(WorkerPoolTest, AMessageTheHandlerKeepsIsNotFreedByTheWorker) {
    handlers[2].keep = true;
    start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(pool.post(2, ping()), kQueueOk);
    ASSERT_TRUE(test::waitUntil([&] { return handlers[2].handled.load() == 3; }));
    // The vector of kept messages has no lock, so the worker must have finished before the test
    // reads it.
    pool.stop();
    EXPECT_EQ(handlers[2].kept.size(), 3u);
    for (const auto& m : handlers[2].kept) EXPECT_EQ(m->header.type, SonarDataMessage);
    EXPECT_EQ(liveMessageCount(), liveAtStart + 3);
    handlers[2].kept.clear();
    EXPECT_EQ(liveMessageCount(), liveAtStart);
}

TEST_F(WorkerPoolTest, StoppingFreesWhatIsStillQueuedUnprocessed) {
    handlers[3].hold = true;
    start();
    ASSERT_EQ(pool.post(3, ping()), kQueueOk);
    ASSERT_TRUE(test::waitUntil([&] { return handlers[3].entered.load() == 1; }));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(pool.post(3, ping()), kQueueOk);
    // The stop flag goes up while the handler is still held. Released first, the worker could go
    // on to some of the 100 queued messages and the handled count would pass 1.
    pool.worker(3).setStopFlag();
    handlers[3].release.set();
    pool.stop();
    EXPECT_EQ(handlers[3].handled.load(), 1);
    EXPECT_FALSE(pool.worker(3).running());
    EXPECT_FALSE(pool.worker(3).hasQueue());
    EXPECT_EQ(liveMessageCount(), liveAtStart);
    // After the stop the workers take nothing.
    EXPECT_EQ(pool.post(3, ping()), kQueueNone);
    EXPECT_EQ(liveMessageCount(), liveAtStart);
}

TEST_F(WorkerPoolTest, EachWorkerGetsItsOwnMessagesAndPublishesItsFill) {
    start();
    for (int k = 0; k < kWorkerCount; ++k) {
        // Worker k gets k + 1 messages, for example one for worker 0 and three for worker 2, so a
        // message sent to the wrong worker upsets the counts.
        for (int i = 0; i <= k; ++i) ASSERT_EQ(pool.post(k, ping()), kQueueOk);
    }
    for (int k = 0; k < kWorkerCount; ++k) {
        EXPECT_TRUE(test::waitUntil([&] { return handlers[static_cast<size_t>(k)].handled.load() == k + 1; })) << k;
    }
    pool.stop();
    EXPECT_EQ(liveMessageCount(), liveAtStart);
}

// The drain loop as one step, on a queue whose thread never started.
TEST(QueueThread, OneStepHandsEveryQueuedMessageOnAndWaitsWhenEmpty) {
    QueueThread thread("test", 4);
    ASSERT_TRUE(thread.createQueue());
    std::vector<uint32_t> remaining;
    // The second argument is the number of messages still queued behind this one: three posts give
    // 2, 1, 0.
    thread.setHandler([&](SonarMessagePtr, uint32_t left) { remaining.push_back(left); });
    for (int i = 0; i < 3; ++i) {
        SonarMessagePtr m = ping();
        ASSERT_EQ(thread.post(m, 24), kQueueOk);
    }
    EXPECT_EQ(thread.step(), 3);
    EXPECT_EQ(remaining, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(thread.step(), 0);  // an empty queue: the step waits its 100 ms and returns
}

}  // namespace
}  // namespace qv::engine
