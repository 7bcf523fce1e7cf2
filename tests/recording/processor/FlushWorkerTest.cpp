#include "recording/processor/FlushWorker.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Files whose flushes the sync below holds one at a time until the test lets each go; it
// notes which file each flush was for, in order.
class HeldSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            paths_.push_back(tmp_.write("f" + std::to_string(i), std::string(16, 'x')));
            struct stat st {};
            ASSERT_EQ(::stat(paths_.back().c_str(), &st), 0);
            inodes_.push_back(st.st_ino);
        }
    }
    void TearDown() override { release.set(); }

    PendingFlush::Sync sync() {
        return [this](int fd) {
            struct stat st {};
            ::fstat(fd, &st);
            {
                std::lock_guard lock(mutex_);
                for (size_t i = 0; i < inodes_.size(); ++i)
                    if (inodes_[i] == st.st_ino) synced_.push_back(static_cast<int>(i));
            }
            syncing.set();
            ASSERT_TRUE(release.wait(60'000)) << "never released";
        };
    }
    std::vector<PendingFlush> flushesOf(std::initializer_list<int> files) {
        std::vector<PendingFlush> flushes;
        for (int f : files) flushes.emplace_back(::open(paths_[static_cast<size_t>(f)].c_str(), O_RDONLY | O_CLOEXEC));
        return flushes;
    }
    std::vector<int> synced() {
        std::lock_guard lock(mutex_);
        return synced_;
    }

    static constexpr int kFiles = 5;
    platform::Event syncing{platform::Event::Reset::Automatic};
    platform::Event release{platform::Event::Reset::Manual};

private:
    test::TempDir tmp_;
    std::vector<std::string> paths_;
    std::vector<ino_t> inodes_;
    std::mutex mutex_;
    std::vector<int> synced_;
};

// The recorder's thread hands a flush over and goes on while the disk syncs; one more batch
// may wait behind the one syncing, and a third hand-over waits until the disk took the first:
// what is written but not yet on the disk stays within two flush intervals.
TEST_F(HeldSyncTest, AHandOverReturnsWhileTheDiskSyncsAndWaitsOnlyBehindTwoBatches) {
    FlushWorker worker(sync());
    worker.hand(flushesOf({0, 1}));
    ASSERT_TRUE(syncing.wait(10'000)) << "the first batch is being synced";
    // Returns although the sync is held: it waits for its turn.
    worker.hand(flushesOf({2}));
    EXPECT_EQ(worker.waitsForDisk(), 0u);

    auto third = std::async(std::launch::async, [&] { worker.hand(flushesOf({3, 4})); });
    ASSERT_TRUE(test::waitUntil([&] { return worker.waitsForDisk() == 1; })) << "the third hand-over waits";
    // The first batch's sync is still held, so the waiting batch cannot have been taken.
    EXPECT_EQ(third.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    release.set();
    ASSERT_EQ(third.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.waitIdle();
    EXPECT_EQ(synced(), (std::vector<int>{0, 1, 2, 3, 4})) << "in the order handed over";
}

// A program that ends has what it handed over on the disk: the worker runs it before it ends.
TEST_F(HeldSyncTest, WhatWasHandedOverIsSyncedBeforeTheWorkerEnds) {
    release.set();
    {
        FlushWorker worker(sync());
        worker.hand(flushesOf({0}));
        worker.hand(flushesOf({1, 2}));
    }
    EXPECT_EQ(synced(), (std::vector<int>{0, 1, 2}));
}

// The worker tells where the time of its flushes went: its thread in the syncs, and the
// hand-overs waiting behind them, each at least as long as the test held it there.
TEST_F(HeldSyncTest, TheWaitsAreCountedAsLongAsTheyLasted) {
    using Clock = std::chrono::steady_clock;
    FlushWorker worker(sync());
    EXPECT_EQ(worker.waits().batches, 0u);
    const auto start = Clock::now();
    worker.hand(flushesOf({0}));
    ASSERT_TRUE(syncing.wait(10'000));
    const auto syncHeld = Clock::now();
    worker.hand(flushesOf({1}));
    auto third = std::async(std::launch::async, [&] { worker.hand(flushesOf({2})); });
    ASSERT_TRUE(test::waitUntil([&] { return worker.waitsForDisk() == 1; }));
    const auto handOverHeld = Clock::now();
    // A sync and a wait in progress count up to the moment asked.
    const FlushWorker::Waits meanwhile = worker.waits();
    const auto asked = Clock::now();
    EXPECT_EQ(meanwhile.batches, 0u) << "none has ended";
    EXPECT_GT(meanwhile.syncNs, 0);
    EXPECT_LE(meanwhile.syncNs, std::chrono::duration_cast<std::chrono::nanoseconds>(asked - start).count())
        << "begun after the first hand-over";
    const auto released = Clock::now();
    release.set();
    ASSERT_EQ(third.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.waitIdle();
    const FlushWorker::Waits w = worker.waits();
    EXPECT_EQ(w.batches, 3u);
    EXPECT_GE(w.syncNs, std::chrono::duration_cast<std::chrono::nanoseconds>(released - syncHeld).count());
    EXPECT_GE(w.handOverNs, std::chrono::duration_cast<std::chrono::nanoseconds>(released - handOverHeld).count());
    EXPECT_GT(w.handOverNs, 0);
}

}  // namespace
}  // namespace qv
