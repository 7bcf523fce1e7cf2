/*
 * Checks the life of a single display record: the values it starts with, when its two sample
 * buffers exist, and what a copy shares with its source. Copies are made both through
 * newDisplayMessage and through the copy constructor, and must be deep. The live count ties these
 * together, since the queue tests rely on it to detect leaked records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "display/store/DisplayMessage.h"

namespace qv {
namespace {

TEST(DisplayMessageTest, NewRecordHasItsInitialFieldsAndZeroedBuffers) {
    DisplayMessage record(300);
    EXPECT_EQ(record.source, -1);
    EXPECT_EQ(record.sampleCount, 300);
    EXPECT_EQ(record.displayChannel, -1);
    EXPECT_EQ(record.displayKind, -1);
    EXPECT_EQ(record.subsystemCode, -1);
    EXPECT_EQ(record.header.pingNumber, 0u);
    ASSERT_NE(record.trace, nullptr);
    ASSERT_NE(record.byteTrace, nullptr);
    EXPECT_EQ(record.trace[0], 0);
    // Index 299 is the last of 300 samples, so the byte buffer has to reach and be zeroed up to
    // its end.
    EXPECT_EQ(record.byteTrace[299], 0);
}

TEST(DisplayMessageTest, NoSamplesMeansNoBuffers) {
    // A negative count is treated like zero; it must not reach an array allocation.
    for (int32_t samples : {0, -5}) {
        DisplayMessage record(samples);
        EXPECT_EQ(record.trace, nullptr) << samples;
        EXPECT_EQ(record.byteTrace, nullptr) << samples;
    }
}

TEST(DisplayMessageTest, CopyOwnsItsBuffersAndKeepsEveryField) {
    DisplayMessage record(4);
    record.source = 5;
    record.bottomRange = 12.5f;
    record.header.pingNumber = 77;
    record.displayChannel = 3;
    record.displayKind = 9;
    record.side = 1;
    record.markNumber = 42;
    record.altitudeSource = 2;
    // Both buffers get different bytes, so a copy that mixed them up would fail the comparisons
    // below.
    std::memcpy(record.trace.get(), "\x01\x02\x03\x04", 4);
    std::memcpy(record.byteTrace.get(), "\x05\x06\x07\x08", 4);

    std::unique_ptr<DisplayMessage> copy = newDisplayMessage(record);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->source, 5);
    EXPECT_FLOAT_EQ(copy->bottomRange, 12.5f);
    EXPECT_EQ(copy->header.pingNumber, 77u);
    EXPECT_EQ(copy->displayChannel, 3);
    EXPECT_EQ(copy->displayKind, 9);
    EXPECT_EQ(copy->side, 1);
    EXPECT_EQ(copy->markNumber, 42);
    EXPECT_EQ(copy->altitudeSource, 2);
    ASSERT_NE(copy->trace.get(), record.trace.get());
    EXPECT_EQ(std::memcmp(copy->trace.get(), record.trace.get(), 4), 0);
    EXPECT_EQ(std::memcmp(copy->byteTrace.get(), record.byteTrace.get(), 4), 0);
    // Changing the source after the copy catches a shared buffer that the equal contents alone
    // would not reveal.
    record.trace[0] = 99;
    EXPECT_EQ(copy->trace[0], 1) << "the copy's buffer is its own";
}

TEST(DisplayMessageTest, BufferTakenOverByAViewStaysNullInACopy) {
    DisplayMessage record(16);
    // Moving the pointer out leaves trace null while sampleCount still says 16, so a copy has to
    // test the pointer and not rely on the count.
    std::unique_ptr<uint8_t[]> taken = std::move(record.trace);
    DisplayMessage copy(record);
    EXPECT_EQ(copy.trace, nullptr);
    EXPECT_NE(copy.byteTrace, nullptr);
}

TEST(DisplayMessageTest, LiveCountFollowsEveryRecord) {
    const int64_t before = DisplayMessage::liveCount();
    {
        DisplayMessage record(8);
        auto copy = newDisplayMessage(record);
        // One for the original and one for the copy: the copying path must count too, or the
        // destructors would drive the total below its start.
        EXPECT_EQ(DisplayMessage::liveCount(), before + 2);
    }
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

}  // namespace
}  // namespace qv
