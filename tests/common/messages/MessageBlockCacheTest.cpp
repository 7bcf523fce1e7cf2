// The cache of freed message blocks: only the exact size comes back, the newest first; it keeps
// within its counts and bytes by giving the oldest back; and SonarMessage blocks go through it.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

#include "common/messages/MessageBlockCache.h"
#include "common/messages/SonarMessage.h"

namespace qv {
namespace {

constexpr std::size_t kPing = 65'600;

// Blocks are only addresses to the cache: these stand for them, and releasing one records it.
std::array<char, 200> gBlocks;
std::vector<void*> gReleased;
void* block(int i) { return &gBlocks[static_cast<std::size_t>(i)]; }
void recordRelease(void* b) { gReleased.push_back(b); }

class MessageBlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override { gReleased.clear(); }
};

TEST_F(MessageBlockCacheTest, GivesBackOnlyTheExactSizeNewestFirst) {
    MessageBlockCache cache(true, recordRelease);
    EXPECT_EQ(cache.take(kPing), nullptr);
    EXPECT_TRUE(cache.keep(block(0), kPing));
    EXPECT_TRUE(cache.keep(block(1), kPing + 16));
    EXPECT_TRUE(cache.keep(block(2), kPing));
    EXPECT_EQ(cache.take(kPing + 8), nullptr);
    EXPECT_EQ(cache.take(kPing), block(2));
    EXPECT_EQ(cache.take(kPing), block(0));
    EXPECT_EQ(cache.take(kPing), nullptr);
    EXPECT_EQ(cache.blocks(), 1u);
    EXPECT_EQ(cache.bytes(), kPing + 16);
    // Blocks too small or too large to be worth it, and a cache switched off, keep nothing.
    for (const std::size_t size : {MessageBlockCache::kMinBlockBytes - 1, MessageBlockCache::kMaxBlockBytes + 1}) {
        EXPECT_FALSE(cache.keep(block(3), size)) << size;
        EXPECT_EQ(cache.take(size), nullptr) << size;
    }
    MessageBlockCache off(false, recordRelease);
    EXPECT_FALSE(off.keep(block(4), kPing));
    EXPECT_EQ(off.take(kPing), nullptr);
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(MessageBlockCacheTest, KeepsWithinItsBoundsByReleasingTheOldest) {
    {
        MessageBlockCache cache(true, recordRelease);
        for (int i = 0; i < static_cast<int>(MessageBlockCache::kMaxBlocks) + 3; ++i) {
            ASSERT_TRUE(cache.keep(block(i), MessageBlockCache::kMinBlockBytes));
        }
        EXPECT_EQ(cache.blocks(), MessageBlockCache::kMaxBlocks);
        EXPECT_EQ(gReleased, (std::vector<void*>{block(0), block(1), block(2)}));
        // A large block makes room for itself by bytes as well.
        gReleased.clear();
        const std::size_t big = MessageBlockCache::kMaxBlockBytes;
        for (int i = 100; i < 108; ++i) ASSERT_TRUE(cache.keep(block(i), big));
        EXPECT_LE(cache.bytes(), MessageBlockCache::kMaxBytes);
        EXPECT_EQ(gReleased.front(), block(3)) << "the oldest goes first";
        EXPECT_EQ(cache.take(big), block(107));
        gReleased.clear();
    }
    // What it still held goes back to the heap with it.
    EXPECT_FALSE(gReleased.empty());
    EXPECT_EQ(std::set<void*>(gReleased.begin(), gReleased.end()).size(), gReleased.size()) << "none twice";
}

// The link's thread making blocks while the recorder's frees them: every block comes out of
// the cache once at a time (TSan checks the locking).
TEST_F(MessageBlockCacheTest, TwoThreadsHandBlocksOverWithoutLosingOne) {
    MessageBlockCache cache(true, recordRelease);
    constexpr int kBlocks = 32;
    for (int i = 0; i < kBlocks; ++i) ASSERT_TRUE(cache.keep(block(i), kPing));
    auto churn = [&] {
        for (int round = 0; round < 2000; ++round) {
            void* b = cache.take(kPing);
            if (b != nullptr) {
                ASSERT_TRUE(cache.keep(b, kPing));
            }
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    std::set<void*> held;
    while (void* b = cache.take(kPing)) held.insert(b);
    EXPECT_EQ(held.size(), static_cast<std::size_t>(kBlocks));
    EXPECT_TRUE(gReleased.empty());
}

// A ping's block freed is the next ping's block of the same size (where the build keeps blocks:
// with the address sanitiser it keeps none, so that a use after free still shows).
TEST(SonarMessageBlocks, AFreedBlockIsTheNextMessageOfTheSameSize) {
    if (!MessageBlockCache::shared().enabled()) GTEST_SKIP() << "this build keeps no blocks";
    SonarMessagePtr first = allocateMessageToFill(64 * 1024);
    ASSERT_TRUE(first);
    const SonarMessage* where = first.get();
    const int64_t live = liveMessageCount();
    first.reset();
    EXPECT_EQ(liveMessageCount(), live - 1) << "a kept block is not a live message";
    SonarMessagePtr second = allocateMessage(64 * 1024);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.get(), where);
    EXPECT_EQ(second->bodyCapacity(), 64u * 1024u);
    for (const uint8_t b : second->body()) ASSERT_EQ(b, 0) << "allocateMessage zeroes a reused block too";
}

}  // namespace
}  // namespace qv
