#pragma once
// What is still being written of a recording that stopped while the disk was behind, as the
// Record pane, the status line and the Disk page say it: "writing 94.2 MB, 6:10 left".

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/settings/StorageStatus.h"

namespace qv {

// Empty while nothing of a stopped recording waits for the disk.
inline std::string recordStillWritingText(const StorageStatus& status) {
    if (status.recordStillWritingBytes == 0) return {};
    const double megabytes = static_cast<double>(status.recordStillWritingBytes) / 1048576.0;
    char text[96];
    if (status.recordStillWritingMs < 0) {
        std::snprintf(text, sizeof text, "writing %.1f MB, time left not known", megabytes);
    } else {
        const long long seconds = (status.recordStillWritingMs + 999) / 1000;
        std::snprintf(text, sizeof text, "writing %.1f MB, %lld:%02lld left", megabytes, seconds / 60, seconds % 60);
    }
    return text;
}

}  // namespace qv
