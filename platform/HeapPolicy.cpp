#include "platform/HeapPolicy.h"

#include <malloc.h>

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
}  // namespace

void keepFreedMemoryForReuse() {
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    ::mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    ::mallopt(M_ARENA_MAX, kHeaps);
}

void returnFreedMemory() { ::malloc_trim(kHeapReserve); }

}  // namespace qv::platform
