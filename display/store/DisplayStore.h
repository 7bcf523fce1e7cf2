#pragma once
// The display state shared between the display processing (on the sonarInputBus worker) and
// everything on the user-interface thread that shows or changes display settings: the six
// display channel records, the bathymetry display record, the queue through which processed
// traces reach the display window and the four point-list queues of the bathymetry displays.
//
// Locking: each channel record has its own re-entrant lock, taken through lockChannel, which
// returns a guard; every change is made through the guard and ends with its markChanged.
// Readers never see a record half-written: getChannel and copyChannelIfChanged copy the record
// under its lock. The bathymetry record has a lock of its own; the two kinds of lock are never
// held together by the store, and it never waits or queues while holding one.
//
// Ownership: queueDisplayMessage and the point-list queue calls take the record or block;
// it belongs to the queue when queued and is freed by the call when not.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "common/messages/MessageQueue.h"
#include "core/app/SystemType.h"
#include "core/config/Subsystem.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplayChannelSettings.h"
#include "display/store/DisplayMessage.h"
#include "display/store/PointList.h"
#include "display/store/StorageServices.h"

namespace qv {

class COkarn2App;
class DisplayStore;
class GeneralSettings;

// A display channel record held under its lock until the guard ends (or unlock()).
class LockedChannel {
public:
    LockedChannel(LockedChannel&&) = default;
    LockedChannel& operator=(LockedChannel&&) = delete;

    DisplayChannelSettings& operator*() const { return *record_; }
    DisplayChannelSettings* operator->() const { return record_; }
    int channel() const { return channel_; }
    // Ends a change: raises the count and takes the general settings' count in force.
    void markChanged();
    // Leaves the lock early; the guard is unusable afterwards.
    void unlock();

private:
    friend class DisplayStore;
    LockedChannel(const DisplayStore& store, int channel);

    const DisplayStore* store_;
    int channel_;
    std::unique_lock<std::recursive_mutex> lock_;
    DisplayChannelSettings* record_;
};

// The bathymetry display record held under its lock until the guard ends.
class LockedBathyDisplay {
public:
    LockedBathyDisplay(LockedBathyDisplay&&) = default;
    LockedBathyDisplay& operator=(LockedBathyDisplay&&) = delete;

    BathyDisplaySettings& operator*() const { return *record_; }
    BathyDisplaySettings* operator->() const { return record_; }
    void markChanged() { record_->markChanged(); }

private:
    friend class DisplayStore;
    explicit LockedBathyDisplay(DisplayStore& store);

    std::unique_lock<std::recursive_mutex> lock_;
    BathyDisplaySettings* record_;
};

class DisplayStore final : public config::Subsystem {
public:
    using DisplayQueue = BasicMessageQueue<std::unique_ptr<DisplayMessage>>;
    using PointQueue = BasicMessageQueue<PointListPtr>;

    static constexpr int kChannelCount = DisplayChannelSettings::kChannelCount;
    static constexpr uint32_t kDisplayQueueEntries = 100;
    static constexpr uint32_t kPointQueueEntries = 4;
    // During playback a full display queue is retried this often, this far apart: the
    // display window (100 records every 100 ms) then has about 1.25 s to catch up.
    static constexpr int kPlaybackTries = 50;
    static constexpr int64_t kPlaybackRetryMs = 25;
    // flags()
    static constexpr uint32_t kStarted = 1;
    static constexpr uint32_t kSettingsLoaded = 2;

    // The application gives the system type and the settings profile; every channel's count
    // follows the general settings' change count. Both must outlive the store.
    DisplayStore(const COkarn2App& app, const GeneralSettings& general);
    ~DisplayStore() override;
    DisplayStore(const DisplayStore&) = delete;
    DisplayStore& operator=(const DisplayStore&) = delete;

    // Wiring, before start. None of these is owned.
    // The recording/playback state: whether a full display queue is waited on. Without one,
    // all data count as live.
    void setStorage(StorageAccess* storage);
    // The general settings' change count, which every channel's count follows.
    int32_t generalChangeCount() const;

    // Once: loads the settings unless they were loaded.
    void start() override;
    // Shutdown has begun: playback no longer waits for a full display queue.
    void beginShutdown();
    bool running() const { return running_.load(); }
    uint32_t flags() const { return flags_.load(); }

    // Sections "DisplayProcessing0".."DisplayProcessing5" and "BathyDisplayProcessing" of the
    // application profile, for the system type of the application object. Saving before
    // anything was loaded writes nothing: a record that never loaded has nothing to keep.
    void loadSettings() override;
    void loadSettings(SystemType systemType);
    void saveSettings() override;

    // Channels outside 0..5 mean channel 0, in every call below.
    static int channelIndex(int channel);
    LockedChannel lockChannel(int channel);
    // A copy of the record, taken under its lock.
    DisplayChannelSettings getChannel(int channel) const;
    // Copies the record over `copy` unless its count and subsystemCode equal the copy's.
    // Returns whether it copied.
    bool copyChannelIfChanged(DisplayChannelSettings& copy, int channel) const;

    LockedBathyDisplay lockBathyDisplay();
    BathyDisplaySettings getBathyDisplay() const;
    void copyBathyDisplay(BathyDisplaySettings& copy) const;

    // 1 queued, 0 not queued (the record was freed here), -1 no record. Live data never wait
    // for a full queue; during playback the call retries (kPlaybackTries, kPlaybackRetryMs on
    // the program clock) while the program runs.
    int queueDisplayMessage(std::unique_ptr<DisplayMessage> record);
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

    // The consumers' side. The queues live as long as the store.
    DisplayQueue* displayQueue() const { return displayQueue_.get(); }
    PointQueue* interferometryQueue() const { return interferometryQueue_.get(); }
    PointQueue* binningQueue() const { return binningQueue_.get(); }
    PointQueue* uncertaintyQueue() const { return uncertaintyQueue_.get(); }
    PointQueue* seafloorQueue() const { return seafloorQueue_.get(); }

private:
    friend class LockedChannel;
    friend class LockedBathyDisplay;

    bool playbackWaits() const;
    static bool queuePoints(PointQueue* queue, int32_t messageType, PointListPtr points);

    std::unique_ptr<DisplayQueue> displayQueue_;
    std::unique_ptr<PointQueue> interferometryQueue_;
    std::unique_ptr<PointQueue> binningQueue_;
    std::unique_ptr<PointQueue> uncertaintyQueue_;
    std::unique_ptr<PointQueue> seafloorQueue_;
    std::atomic<uint32_t> flags_{0};
    std::atomic<bool> running_{true};

    mutable std::array<std::recursive_mutex, kChannelCount> channelLocks_;
    mutable std::array<DisplayChannelSettings, kChannelCount> channels_{};  // counts follow on reads
    mutable std::recursive_mutex bathyDisplayLock_;
    BathyDisplaySettings bathyDisplay_{};

    const COkarn2App& app_;
    const GeneralSettings& general_;
    std::atomic<StorageAccess*> storage_{nullptr};
};

}  // namespace qv
