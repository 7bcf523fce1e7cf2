#include "recording/services/HardCopyLineQueue.h"

#include "display/store/ProgramClockPause.h"

namespace qv {

int HardCopyLineQueue::queueLine(std::unique_ptr<HardCopyLineRecord> item, bool wait) {
    if (!item) return kRefused;
    const int retries = wait ? policy_.retries : 0;
    for (int attempt = 0;; ++attempt) {
        const int result = queue_.post(std::move(item));
        if (result == kQueueOk) return kQueued;
        // Only a full queue is worth waiting for; a stopped one stays stopped.
        if (result != kQueueFull || attempt >= retries) break;
        pauseOnProgramClock(policy_.retryMs);
    }
    return kRefused;  // `item` frees the refused item and both copies here
}

}  // namespace qv
