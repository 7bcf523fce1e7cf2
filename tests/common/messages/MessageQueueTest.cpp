/*
 * Checks a bounded first-in, first-out message queue that hands ownership of each payload from
 * producer to consumer, or back to the producer through a reply queue. The fixture gives a test
 * two queues of capacity three and ends by destroying both and comparing the live message count
 * with its starting value, so a leaked payload fails the test. Where a second thread appears, it
 * is the producer and the main thread consumes. The last test works without the fixture and calls
 * the free functions on a null queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/messages/MessageQueue.h"
#include "common/messages/MessageTypes.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// The tag in the first body byte identifies a message after it has passed through a queue.
SonarMessagePtr message(uint8_t tag) {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, 4);
    m->body()[0] = tag;
    return m;
}

class MessageQueueTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The fixture's members outlive TearDown, so the queues are destroyed by hand here;
        // otherwise payloads still queued would be counted as leaks.
        queue.reset();
        replies.reset();
        EXPECT_EQ(liveMessageCount(), liveBefore);
    }
    // Must stay the first member: members are initialised in declaration order, so the count is
    // read before either queue exists.
    int64_t liveBefore = liveMessageCount();
    std::unique_ptr<MessageQueue> queue = MessageQueue::create(3);
    std::unique_ptr<MessageQueue> replies = MessageQueue::create(3);
};

TEST_F(MessageQueueTest, FullQueueRefusesAndLeavesTheMessageWithThePoster) {
    for (uint8_t i = 0; i < 3; ++i) ASSERT_EQ(queue->post(0, i, message(i)), kQueueOk);
    SonarMessagePtr fourth = message(4);
    EXPECT_EQ(queue->post(0, 4, std::move(fourth)), kQueueFull);
    ASSERT_TRUE(fourth);  // still ours
    EXPECT_EQ(fourth->body()[0], 4);
    EXPECT_EQ(queue->count(), 3u);

    // Popping tag 0 frees one place, so the retry goes in behind 1 and 2 and the order left is 1,
    // 2, 4.
    EXPECT_EQ(queue->pop(0)->body()[0], 0);
    EXPECT_EQ(queue->post(0, 4, std::move(fourth)), kQueueOk);
    EXPECT_FALSE(fourth);
    // First in, first out, with code and extra kept beside the payload.
    for (uint8_t expected : {1, 2, 4}) {
        MessageQueue::Entry* head = queue->peek();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->extra, expected);
        EXPECT_EQ(head->payload->body()[0], expected);
        EXPECT_EQ(queue->pop(0)->body()[0], expected);
    }
}

TEST_F(MessageQueueTest, EmptyQueuePeeksNullAndPopChangesNothing) {
    EXPECT_EQ(queue->peek(), nullptr);
    EXPECT_FALSE(queue->pop(7));
    EXPECT_EQ(queue->count(), 0u);
    ASSERT_EQ(queue->post(5, 6, message(1)), kQueueOk);
    EXPECT_EQ(queue->count(), 1u);
    EXPECT_EQ(queue->peek()->code, 5);
}

TEST_F(MessageQueueTest, WaitReportsWaitingEntriesAndTimesOut) {
    EXPECT_EQ(queue->wait(0), kQueueWaitTimedOut);
    EXPECT_EQ(queue->wait(5), kQueueWaitTimedOut);
    ASSERT_EQ(queue->post(0, 0, message(1)), kQueueOk);
    EXPECT_EQ(queue->wait(0), kQueueOk);
    EXPECT_EQ(queue->wait(-1), kQueueOk);
    // Empties the queue, so the next wait can succeed only through the producer's post.
    queue->pop(0);

    std::thread producer([&] { queue->post(0, 0, message(2)); });
    // Passes whether the post lands before or during the wait.
    EXPECT_EQ(queue->wait(10'000), kQueueOk);
    producer.join();
    EXPECT_EQ(queue->pop(0)->body()[0], 2);
}

TEST_F(MessageQueueTest, SendReturnsTheConsumersResultCode) {
    std::atomic<int32_t> sent{0};
    std::thread producer([&] { sent = queue->send(1, 2, message(9)); });
    ASSERT_EQ(queue->wait(10'000), kQueueOk);
    EXPECT_EQ(queue->peek()->code, 1);
    EXPECT_EQ(sent.load(), 0);  // still blocked: the entry has not been popped
    // The argument of pop becomes the return value of the blocked send. The join comes before
    // reading sent, because the producer stores it after send returns.
    SonarMessagePtr taken = queue->pop(42);
    producer.join();
    EXPECT_EQ(sent.load(), 42);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->body()[0], 9);
}

TEST_F(MessageQueueTest, BlockingPutWaitsForRoomThenForThePop) {
    for (uint8_t i = 0; i < 3; ++i) ASSERT_EQ(queue->post(0, i, message(i)), kQueueOk);
    std::atomic<bool> returned{false};
    // Not atomic, so it may be read only after the join.
    int32_t result = kQueueNoResult;
    std::thread producer([&] {
        EXPECT_EQ(queue->put(0, 3, message(3), &result, true, nullptr, 0), kQueueOk);
        returned = true;
    });
    for (uint8_t i = 0; i < 3; ++i) queue->pop(0);  // makes room; the blocked put goes in
    // Without this wait, pop(-7) could find the queue empty, and the producer would then block
    // with nobody left to pop its entry.
    ASSERT_TRUE(test::waitUntil([&] { return queue->count() == 1; }));
    EXPECT_FALSE(returned.load());
    queue->pop(-7);
    producer.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result, -7);
}

TEST_F(MessageQueueTest, PopHandsThePayloadToTheReplyQueue) {
    ASSERT_EQ(queue->postExtra(3, 4, message(5), replies.get(), 77), kQueueOk);
    // The reply entry takes its code from this pop (11) and its extra from the last argument of
    // postExtra (77).
    EXPECT_FALSE(queue->pop(11));  // the payload went back to its producer
    MessageQueue::Entry* reply = replies->peek();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->code, 11);
    EXPECT_EQ(reply->extra, 77);
    EXPECT_EQ(reply->payload->body()[0], 5);

    // A full reply queue cannot take it: the consumer gets it and frees it.
    while (replies->post(0, 0, message(0)) == kQueueOk) {}
    // One reply was already waiting, so the loop above added two to reach the capacity of three.
    ASSERT_EQ(queue->postExtra(0, 0, message(6), replies.get(), 1), kQueueOk);
    SonarMessagePtr back = queue->pop(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body()[0], 6);
}

TEST_F(MessageQueueTest, DestroyingAQueueFreesWhatItStillHolds) {
    for (uint8_t i = 0; i < 3; ++i) ASSERT_EQ(queue->post(0, 0, message(i)), kQueueOk);
    EXPECT_EQ(liveMessageCount(), liveBefore + 3);
    queue.reset();
    EXPECT_EQ(liveMessageCount(), liveBefore);
}

TEST(MessageQueue, NullQueueAndZeroCapacity) {
    EXPECT_EQ(MessageQueue::create(0), nullptr);
    MessageQueue* none = nullptr;
    SonarMessagePtr m = message(1);
    EXPECT_EQ(queuePost(none, 0, 0, std::move(m)), kQueueNone);
    ASSERT_TRUE(m);
    EXPECT_EQ(queuePostExtra(none, 0, 0, std::move(m), none, 0), kQueueNone);
    EXPECT_EQ(queuePut(none, 0, 0, std::move(m), nullptr, true, none, 0), kQueueNone);
    // Send normally returns the consumer's code, so a null queue shows as kQueueNoResult here, not
    // kQueueNone. The message stays with the caller through all four refusals and is reused below.
    EXPECT_EQ(queueSend(none, 0, 0, std::move(m)), kQueueNoResult);
    ASSERT_TRUE(m);
    EXPECT_EQ(queuePeek(none), nullptr);
    EXPECT_FALSE(queuePop(none, 0));
    EXPECT_EQ(queueCount<SonarMessagePtr>(none), 0u);
    EXPECT_EQ(queueWait(none, 10), kQueueNone);

    auto q = MessageQueue::create(1);
    EXPECT_EQ(queuePost(q.get(), 1, 2, std::move(m)), kQueueOk);
    EXPECT_EQ(queueCount<SonarMessagePtr>(q.get()), 1u);
    EXPECT_EQ(queuePeek(q.get())->extra, 2);
}

}  // namespace
}  // namespace qv
