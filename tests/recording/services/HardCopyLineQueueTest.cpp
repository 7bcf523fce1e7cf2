#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "recording/services/HardCopyLineQueue.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::FakeClock;
using test::ScopedClock;

std::unique_ptr<HardCopyLineRecord> pairItem() {
    auto item = std::make_unique<HardCopyLineRecord>();
    item->Kind = HardCopyLineRecord::kSideScanPair;
    item->First = std::make_unique<DisplayMessage>(16);
    item->Second = std::make_unique<DisplayMessage>(16);
    return item;
}

void fill(HardCopyLineQueue& queue, uint32_t entries) {
    for (uint32_t i = 0; i < entries; ++i) ASSERT_EQ(queue.queueLine(pairItem(), false), HardCopySink::kQueued);
}

TEST(HardCopyLineQueueTest, RefusalsFreeTheItemAndBothCopies) {
    const int64_t before = DisplayMessage::liveCount();
    {
        HardCopyLineQueue capture(HardCopyLineQueue::kImageCapture);
        EXPECT_EQ(capture.queueLine(pairItem(), false), HardCopySink::kRefused) << "not started";
        EXPECT_EQ(DisplayMessage::liveCount(), before);
        ASSERT_TRUE(capture.start());
        fill(capture, HardCopyLineQueue::kImageCapture.entries);
        // Image capture never waits, whatever the caller asks.
        EXPECT_EQ(capture.queueLine(pairItem(), true), HardCopySink::kRefused);
        EXPECT_EQ(DisplayMessage::liveCount(), before + 2 * 2048);
        EXPECT_EQ(capture.queueLine(nullptr, false), HardCopySink::kRefused);

        std::unique_ptr<HardCopyLineRecord> taken = capture.take();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->Kind, HardCopyLineRecord::kSideScanPair);
        taken.reset();
        capture.stop();  // waiting items are freed with the queue
        EXPECT_FALSE(capture.started());
    }
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

class PrinterQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.start());
        fill(printer, HardCopyLineQueue::kPrinter.entries);
        before = DisplayMessage::liveCount();
    }
    void offerWaiting() {
        producer = std::thread([this] {
            result = printer.queueLine(pairItem(), true);
            done = true;
        });
    }
    FakeClock clock;
    ScopedClock scoped{clock};
    HardCopyLineQueue printer{HardCopyLineQueue::kPrinter};
    std::thread producer;
    std::atomic<int> result{1};
    std::atomic<bool> done{false};
    int64_t before = 0;
};

TEST_F(PrinterQueueTest, WithoutWaitingAFullQueueRefusesAtOnce) {
    EXPECT_EQ(printer.queueLine(pairItem(), false), HardCopySink::kRefused);
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

TEST_F(PrinterQueueTest, WaitingRetriesUntilTheWorkerTakesALine) {
    offerWaiting();
    clock.advance(250);  // a few retries go by while the printer is busy
    EXPECT_FALSE(done.load());
    printer.take().reset();
    EXPECT_TRUE(test::advanceUntil(clock, [&] { return done.load(); }, 100, 60'000));
    producer.join();
    EXPECT_EQ(result.load(), HardCopySink::kQueued);
    EXPECT_EQ(printer.count(), HardCopyLineQueue::kPrinter.entries);
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

TEST_F(PrinterQueueTest, WaitingGivesUpAfterItsRetriesAndFreesTheItem) {
    const int64_t start = clock.monotonicMs();
    offerWaiting();
    EXPECT_TRUE(test::advanceUntil(clock, [&] { return done.load(); }, 10, 5000));
    producer.join();
    EXPECT_EQ(result.load(), HardCopySink::kRefused);
    EXPECT_GE(clock.monotonicMs() - start, HardCopyLineQueue::kPrinter.retries * HardCopyLineQueue::kPrinter.retryMs);
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

}  // namespace
}  // namespace qv
