/*
 * Exercises the storage lock from two sides: one thread nesting it while another waits, and an
 * unlock by a thread that does not hold it. The message box service is shared by the whole
 * process, so the fixture clears its records before and after each test, and a test counts only
 * its own boxes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/MessageBoxService.h"
#include "recording/services/StorageIF.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using platform::MessageBoxService;

class StorageIFTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBoxService::instance().setRecording(true);
        MessageBoxService::instance().clearRecords();
    }
    void TearDown() override {
        MessageBoxService::instance().clearRecords();
        MessageBoxService::instance().setRecording(false);
    }
    StorageIF storage;
};

TEST_F(StorageIFTest, LockNestsOnItsThreadAndHoldsOthersOff) {
    storage.lock();
    storage.lock();
    EXPECT_EQ(storage.lockDepth(), 2);
    StorageStatus status;
    status.playbackState = StorageStatus::kPlaybackPlaying;
    storage.setStorageStatus(status);  // nested inside the caller's lock
    EXPECT_EQ(storage.getStorageStatus().playbackState, StorageStatus::kPlaybackPlaying);

    std::atomic<bool> entered{false};
    std::thread other([&] {
        storage.lock();
        entered = true;
        storage.unlock();
    });
    storage.unlock();
    EXPECT_EQ(storage.lockDepth(), 1);
    // The flag is set only after the other thread's lock() returns, so it must stay false while
    // one of the two levels is left.
    EXPECT_FALSE(entered.load()) << "still held once";
    storage.unlock();
    EXPECT_TRUE(test::waitUntil([&] { return entered.load(); }));
    // The flag turns true before the other thread unlocks; joining first makes sure that unlock
    // has run too.
    other.join();
    EXPECT_EQ(storage.lockDepth(), 0);
    EXPECT_TRUE(MessageBoxService::instance().records().empty());
}

TEST_F(StorageIFTest, UnlockWithoutTheLockIsReportedAndChangesNothing) {
    storage.unlock();
    auto boxes = MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lock Error");
    EXPECT_EQ(boxes[0].text, "Storage Data Lock Error");

    // Held by another thread: an unlock here must not release it.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        storage.lock();
        held = true;
        test::waitUntil([&] { return release.load(); });
        storage.unlock();
    });
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));
    storage.unlock();
    // One box per refused unlock: the count goes from 1 to 2.
    EXPECT_EQ(MessageBoxService::instance().records().size(), 2u);
    // Released only now, so the owner held the lock throughout the foreign unlock.
    release = true;
    owner.join();
    storage.lock();  // free again, and not corrupted
    EXPECT_EQ(storage.lockDepth(), 1);
    storage.unlock();
}

}  // namespace
}  // namespace qv
