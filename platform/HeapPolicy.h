#pragma once
// How the process's heap treats the blocks a live sonar stream churns through: every ping is
// a block of tens of kilobytes, made on one thread and freed on another a moment later. The
// C library's defaults give the top of the heap back to the system whenever 128 kB lie free
// there and serve larger blocks from fresh mappings, so the same memory is returned, faulted
// in and zeroed again by the kernel thousands of times a second. A program calls
// keepFreedMemoryForReuse once at the start of main, before any thread: freed memory stays
// with the process for reuse (up to a bound), blocks of up to 4 MB come from the heap, and
// every thread uses the one heap.
//
// What a burst leaves behind (a queue that filled while a disk stalled, say) would then stay
// with the process for good, spread over the heaps of the threads that made the blocks, and
// every larger burst would raise the resident memory a step further. A long-running program
// calls returnFreedMemory every few seconds: once more lies free than the pings in flight need,
// the free pages of the heap go back to the system beyond a small reserve, so the resident
// memory follows what is in use; the few megabytes a steady stream reuses stay where they are.
// A burst that outlasts returns (a disk stalled for seconds) is memory in use while it lasts;
// what it took goes back at the first return after it was freed, however many steps its
// freeing took.

#include <chrono>

namespace qv::platform {

void keepFreedMemoryForReuse();

// Gives the free pages of the heap back to the system, keeping a small reserve at its top, when
// more lies free than a steady stream reuses (true); otherwise leaves them (false). Safe from
// any thread; takes the heap's lock while it runs.
bool returnFreedMemory();

// How often a long-running program returns freed memory: rarely enough that the pages a
// stream reuses many times a second stay, often enough that a burst's pages do not.
inline constexpr std::chrono::seconds kReturnFreedMemoryEvery{2};

}  // namespace qv::platform
