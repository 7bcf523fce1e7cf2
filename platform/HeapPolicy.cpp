#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace qv::platform {

namespace {
// Free memory at the top of the heap kept for reuse; more goes back to the system.
constexpr int kTrimThreshold = 64 << 20;
// Blocks from this size up are mapped on their own (a waterfall's image, not a ping).
constexpr int kMapThreshold = 4 << 20;
}  // namespace

void keepFreedMemoryForReuse() {
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    ::mallopt(M_MMAP_THRESHOLD, kMapThreshold);
}

}  // namespace qv::platform
