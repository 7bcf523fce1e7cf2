#pragma once
// How the process's heap treats the blocks a live sonar stream churns through: every ping is
// a block of tens of kilobytes, made on one thread and freed on another a moment later. The
// C library's defaults give the top of the heap back to the system whenever 128 kB lie free
// there and serve larger blocks from fresh mappings, so the same memory is returned, faulted
// in and zeroed again by the kernel thousands of times a second. A program calls this once at
// the start of main, before any thread: freed memory stays with the process for reuse (up to
// a bound), and blocks of up to 4 MB come from the heap.

namespace qv::platform {

void keepFreedMemoryForReuse();

}  // namespace qv::platform
