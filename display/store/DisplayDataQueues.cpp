/*
 * Passes traces and point lists from the processing side to bounded queues. A trace may be retried
 * while a file plays and is counted when given up, whereas a point list gets a single attempt
 * through one shared helper. The storage pointer and the running flag, both atomic, together
 * decide whether a trace waits.
 */
#include "display/store/DisplayDataQueues.h"

#include "display/store/ProgramClockPause.h"

namespace qv {

DisplayDataQueues::DisplayDataQueues()
    : displayQueue_(DisplayQueue::create(kDisplayQueueEntries)),
      interferometryQueue_(PointQueue::create(kPointQueueEntries)),
      binningQueue_(PointQueue::create(kPointQueueEntries)),
      uncertaintyQueue_(PointQueue::create(kPointQueueEntries)),
      seafloorQueue_(PointQueue::create(kPointQueueEntries)) {}

DisplayDataQueues::~DisplayDataQueues() = default;

void DisplayDataQueues::setStorage(StorageAccess* storage) { storage_.store(storage); }

void DisplayDataQueues::beginShutdown() { running_.store(false); }

// The pointer is loaded once, so the null test and the call use the same value even if setStorage
// runs in between.
bool DisplayDataQueues::playbackPlaying() const {
    StorageAccess* storage = storage_.load();
    return storage && storage->getStorageStatus().playbackState == StorageStatus::kPlaybackPlaying;
}

// Testing the running flag first means storage is no longer asked once shutdown has begun.
bool DisplayDataQueues::playbackWaits() const { return running_.load() && playbackPlaying(); }

// If the queue stays full, 50 attempts with 49 pauses of 25 ms take about 1.2 s. Playback is
// checked after each failure, so a stop or shutdown ends the wait at the next failed attempt.
int DisplayDataQueues::queueDisplayMessage(std::unique_ptr<DisplayMessage> record) {
    if (!record) return -1;
    for (int attempt = 1;; ++attempt) {
        // Retrying relies on a failed post leaving the record in place.
        if (queuePost(displayQueue_.get(), 0, 0, std::move(record)) == kQueueOk) return 1;
        // Live data never wait; playback waits for the display window to catch up.
        if (attempt >= kPlaybackTries || !playbackWaits()) break;
        pauseOnProgramClock(kPlaybackRetryMs);
    }
    refusedDisplay_.fetch_add(1);
    return 0;  // `record` still holds the refused record and frees it here
}

bool DisplayDataQueues::queuePoints(PointQueue* queue, int32_t messageType, PointListPtr points) {
    if (!points) return false;
    return queuePost(queue, messageType, 0, std::move(points)) == kQueueOk;
}

bool DisplayDataQueues::queueInterferometryPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(interferometryQueue_.get(), messageType, std::move(points));
}

bool DisplayDataQueues::queueBinningPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(binningQueue_.get(), messageType, std::move(points));
}

bool DisplayDataQueues::queueUncertaintyPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(uncertaintyQueue_.get(), messageType, std::move(points));
}

bool DisplayDataQueues::queueSeafloorPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(seafloorQueue_.get(), messageType, std::move(points));
}

}  // namespace qv
