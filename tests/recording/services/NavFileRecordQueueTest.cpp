#include <gtest/gtest.h>

#include "recording/services/NavFileRecordQueue.h"

namespace qv {
namespace {

TEST(NavFileRecordQueueTest, TakesRecordsWhileThereIsRoomAndLeavesTheRestWithTheCaller) {
    NavFileRecordQueue queue;
    auto record = std::make_unique<NavFileRecord>();
    record->displayChannel = 1;
    EXPECT_EQ(queue.enqueue(std::move(record)), NavFileSink::kNotTaken) << "not started";
    ASSERT_NE(record, nullptr) << "the caller still holds it";

    ASSERT_TRUE(queue.start());
    for (uint32_t i = 0; i < NavFileRecordQueue::kEntries; ++i) {
        auto r = std::make_unique<NavFileRecord>();
        r->value = static_cast<float>(i);
        ASSERT_EQ(queue.enqueue(std::move(r)), NavFileSink::kTaken);
        EXPECT_EQ(r, nullptr);
    }
    EXPECT_EQ(queue.enqueue(std::move(record)), NavFileSink::kNotTaken);
    EXPECT_NE(record, nullptr);
    std::unique_ptr<NavFileRecord> none;
    EXPECT_EQ(queue.enqueue(std::move(none)), NavFileSink::kNotTaken);

    auto first = queue.take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 0.0f);
    EXPECT_EQ(queue.enqueue(std::move(record)), NavFileSink::kTaken);
    EXPECT_EQ(queue.count(), NavFileRecordQueue::kEntries);
}

}  // namespace
}  // namespace qv
