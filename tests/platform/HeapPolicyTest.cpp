// The heap policy of a long-running program: the free blocks a steady ping stream reuses stay
// with the process when it returns freed memory, and what a burst left behind goes back.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/HeapPolicy.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_IS_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_HEAP_IS_SANITIZERS 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QV_HEAP_IS_SANITIZERS 1
#endif

namespace qv::platform {
namespace {

constexpr std::size_t kPingBlock = 64 << 10;  // a ping's message of 2 x 16,384 samples

long minorFaults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Blocks of ping size, every page written, as a link fills a message.
std::vector<void*> touchedBlocks(std::size_t count) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        blocks.push_back(std::malloc(kPingBlock));
        std::memset(blocks.back(), 0x5A, kPingBlock);
    }
    return blocks;
}

void freeAll(std::vector<void*>& blocks) {
    for (void* b : blocks) std::free(b);
    blocks.clear();
}

class HeapPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef QV_HEAP_IS_SANITIZERS
        GTEST_SKIP() << "a sanitizer's allocator replaces the C library's heap";
#endif
        keepFreedMemoryForReuse();
        returnFreedMemory();
    }
};

TEST_F(HeapPolicyTest, TheBlocksOfPingsInFlightStayForReuse) {
    // Four megabytes of pings freed below a block still in use, as the stream leaves them
    // between two returns: the next pings take the same pages without the kernel's help.
    std::vector<void*> inFlight = touchedBlocks(64);
    void* stillInUse = std::malloc(kPingBlock);
    std::memset(stillInUse, 1, kPingBlock);
    freeAll(inFlight);

    EXPECT_FALSE(returnFreedMemory());

    const long before = minorFaults();
    inFlight = touchedBlocks(64);
    const long faults = minorFaults() - before;
    // Handed back, the 1,024 pages would each fault in again, zeroed.
    EXPECT_LT(faults, 64) << "the stream's free pages went back to the system and were faulted in again";
    freeAll(inFlight);
    std::free(stillInUse);
}

TEST_F(HeapPolicyTest, WhatABurstLeftBehindGoesBack) {
    // 96 MB of pings queued while a disk stalled, then freed, below a block still in use. A
    // stall longer than the returns' period has a return see the burst in use first (the
    // resident memory does not grow again when it is freed), or see it half freed as the queue
    // drains (a return then gives back what lies free, and the next the rest).
    enum class Seen { NotAtAll, InUse, HalfFreed };
    const struct {
        const char* what;
        Seen seen;
        int64_t goesBack;  // at least, at the return after the burst was freed
    } cases[] = {
        {"a burst between two returns", Seen::NotAtAll, int64_t{64} << 20},
        {"a burst a return saw in use", Seen::InUse, int64_t{64} << 20},
        {"a burst a return saw half freed", Seen::HalfFreed, int64_t{32} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<void*> burst = touchedBlocks((96u << 20) / kPingBlock);
        void* stillInUse = std::malloc(kPingBlock);
        std::memset(stillInUse, 1, kPingBlock);
        if (c.seen == Seen::InUse) {
            EXPECT_FALSE(returnFreedMemory()) << "nothing lies free yet";
        } else if (c.seen == Seen::HalfFreed) {
            // The older half goes first, as a queue drains.
            for (std::size_t i = 0; i < burst.size() / 2; ++i) std::free(burst[i]);
            burst.erase(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(burst.size() / 2));
            EXPECT_TRUE(returnFreedMemory());
        }
        freeAll(burst);
        const int64_t before = residentBytes();

        EXPECT_TRUE(returnFreedMemory());

        EXPECT_GT(before - residentBytes(), c.goesBack) << "the burst's pages stayed with the process";
        // Once it went back, what lies free is the stream's again: the next return leaves it.
        EXPECT_FALSE(returnFreedMemory());
        std::free(stillInUse);
    }
}

}  // namespace
}  // namespace qv::platform
