#include "platform/HeapPolicy.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace qv::platform {

namespace {
// Free memory at the top of the heap kept for reuse; more goes back to the system.
constexpr int kTrimThreshold = 64 << 20;
// Blocks from this size up are mapped on their own (a waterfall's image, not a ping).
constexpr int kMapThreshold = 4 << 20;
// One heap for every thread. A heap of a thread of its own gives back the free memory at its top
// only when a free there finds more than the trim threshold lying there, which returnFreedMemory
// cannot change, so a burst's pages would stay with it; a ping is made and freed a few thousand
// times a second, far too rarely for the threads to contend for one heap's lock.
constexpr int kHeaps = 1;
// What returnFreedMemory leaves free at the top of the heap: the next few pings. More would
// show as resident memory that swings with where the top stood at the moment of the return.
constexpr size_t kHeapReserve = 1 << 20;
// What may lie free and resident beyond what the last return left before freed memory goes back: the
// blocks of the pings in flight between the links, the buses and the recorder, which the stream
// reuses at once, stay. A return walks every free block of the heap and hands back each page it
// covers (an madvise call apiece, every one flushing the mappings of every core the program's
// threads ran on), and the stream then faults each of those pages in again, zeroed, on the ping
// path. What a burst leaves behind is far more than this.
constexpr int64_t kFreeKeptForReuse = 32 << 20;

// The resident memory not in use by the heap's blocks after the last return: the program's
// code, stacks and mappings, the reserve, and what the heap could not give back. What lies free
// and resident beyond it is what a return would give back: a growth that is memory in use (the
// waterfalls' rings filling, a queue that fills while a disk stalls) leaves it as it was, the
// freeing of that memory raises it, however long after the growth and in however many steps.
std::atomic<int64_t> gSpareAfterReturn{0};

int64_t residentBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = 0;
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return -1;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The heap's blocks in use, those mapped on their own included.
int64_t heapInUse(const struct mallinfo2& heap) { return static_cast<int64_t>(heap.uordblks + heap.hblkhd); }
}  // namespace

void keepFreedMemoryForReuse() {
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    ::mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    ::mallopt(M_ARENA_MAX, kHeaps);
}

bool returnFreedMemory() {
    const int64_t resident = residentBytes();
    const struct mallinfo2 heap = ::mallinfo2();
    // Not known: every return goes ahead, as it would without the bound.
    if (resident >= 0) {
        if (heap.fordblks < static_cast<size_t>(kFreeKeptForReuse)) return false;
        if (resident - heapInUse(heap) - gSpareAfterReturn.load() < kFreeKeptForReuse) return false;
    }
    ::malloc_trim(kHeapReserve);
    gSpareAfterReturn.store(residentBytes() - heapInUse(::mallinfo2()));
    return true;
}

}  // namespace qv::platform
