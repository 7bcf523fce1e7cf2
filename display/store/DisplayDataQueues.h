#pragma once
// The queues through which the display processing (on the sonarInputBus worker) hands its
// results to the user-interface thread: processed traces for the display window and the four
// point-list queues of the bathymetry displays. The queues themselves are thread-safe; this
// object holds no lock of its own.
//
// Ownership: queueDisplayMessage and the point-list queue calls take the record or block;
// it belongs to the queue when queued and is freed by the call when not.

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/messages/MessageQueue.h"
#include "display/store/DisplayMessage.h"
#include "display/store/PointList.h"
#include "display/store/StorageServices.h"

namespace qv {

class DisplayDataQueues {
public:
    using DisplayQueue = BasicMessageQueue<std::unique_ptr<DisplayMessage>>;
    using PointQueue = BasicMessageQueue<PointListPtr>;

    static constexpr uint32_t kDisplayQueueEntries = 100;
    static constexpr uint32_t kPointQueueEntries = 4;
    // During playback a full display queue is retried this often, this far apart: the
    // display window (100 records every 100 ms) then has about 1.25 s to catch up.
    static constexpr int kPlaybackTries = 50;
    static constexpr int64_t kPlaybackRetryMs = 25;

    DisplayDataQueues();
    ~DisplayDataQueues();
    DisplayDataQueues(const DisplayDataQueues&) = delete;
    DisplayDataQueues& operator=(const DisplayDataQueues&) = delete;

    // Wiring, before start; not owned. The recording/playback state: whether a full display
    // queue is waited on. Without one, all data count as live.
    void setStorage(StorageAccess* storage);
    // Shutdown has begun: playback no longer waits for a full display queue.
    void beginShutdown();
    bool running() const { return running_.load(); }

    // 1 queued, 0 not queued (the record was freed here), -1 no record. Live data never wait
    // for a full queue; during playback the call retries (kPlaybackTries, kPlaybackRetryMs on
    // the program clock) while the program runs.
    int queueDisplayMessage(std::unique_ptr<DisplayMessage> record);
    // Records the display queue refused (full while the display window was behind): lines the
    // waterfalls never drew.
    int64_t refusedDisplayMessages() const { return refusedDisplay_.load(); }
    // Whether a file is playing back now (playback state 1: playing or paused). The
    // waterfalls then show the file alone.
    bool playbackPlaying() const;

    // Each puts the block into its queue without waiting, with the message type as the
    // entry's code; a block that is not queued is freed here. Return whether it was queued;
    // a null block is ignored (false).
    bool queueInterferometryPoints(int32_t messageType, PointListPtr points);
    bool queueBinningPoints(int32_t messageType, PointListPtr points);
    bool queueUncertaintyPoints(int32_t messageType, PointListPtr points);
    bool queueSeafloorPoints(int32_t messageType, PointListPtr points);

    // The consumers' side. The queues live as long as this object.
    DisplayQueue* displayQueue() const { return displayQueue_.get(); }
    PointQueue* interferometryQueue() const { return interferometryQueue_.get(); }
    PointQueue* binningQueue() const { return binningQueue_.get(); }
    PointQueue* uncertaintyQueue() const { return uncertaintyQueue_.get(); }
    PointQueue* seafloorQueue() const { return seafloorQueue_.get(); }

private:
    bool playbackWaits() const;
    static bool queuePoints(PointQueue* queue, int32_t messageType, PointListPtr points);

    std::unique_ptr<DisplayQueue> displayQueue_;
    std::unique_ptr<PointQueue> interferometryQueue_;
    std::unique_ptr<PointQueue> binningQueue_;
    std::unique_ptr<PointQueue> uncertaintyQueue_;
    std::unique_ptr<PointQueue> seafloorQueue_;
    std::atomic<bool> running_{true};
    std::atomic<int64_t> refusedDisplay_{0};
    std::atomic<StorageAccess*> storage_{nullptr};
};

}  // namespace qv
