/*
 * Keeps the display settings behind locks and passes processed traces and point blocks to their
 * consumers through queues. Settings enter the records from the application's profile, are changed
 * through guard objects and leave as copies, so a reader works on its copy with no lock held. Flag
 * bits let start skip a load that was already made and keep saveSettings from writing before one.
 * Posting hands over ownership; just the display queue can make its caller wait, and that ends
 * when playback stops or beginShutdown is called.
 */
#include "display/store/DisplayStore.h"

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/ProgramClockPause.h"

namespace qv {

// Members initialise in declaration order: the index is brought into range first, then selects the
// lock, and the record pointer is taken with that lock already held. A const store suffices
// because the locks and channel records are mutable.
LockedChannel::LockedChannel(const DisplayStore& store, int channel)
    : store_(&store),
      channel_(DisplayStore::channelIndex(channel)),
      lock_(store.channelLocks_[static_cast<size_t>(channel_)]),
      record_(&store.channels_[static_cast<size_t>(channel_)]) {}

void LockedChannel::markChanged() { record_->markChanged(store_->generalChangeCount()); }

void LockedChannel::unlock() {
    // Clearing the pointer first means later use meets null rather than a record without its lock,
    // so markChanged has to come before unlock.
    record_ = nullptr;
    // unique_lock::unlock throws when it holds nothing; the test lets a second call pass quietly.
    if (lock_.owns_lock()) lock_.unlock();
}

LockedBathyDisplay::LockedBathyDisplay(DisplayStore& store)
    : lock_(store.bathyDisplayLock_), record_(&store.bathyDisplay_) {}

DisplayStore::DisplayStore(const COkarn2App& app, const GeneralSettings& general)
    : displayQueue_(DisplayQueue::create(kDisplayQueueEntries)),
      interferometryQueue_(PointQueue::create(kPointQueueEntries)),
      binningQueue_(PointQueue::create(kPointQueueEntries)),
      uncertaintyQueue_(PointQueue::create(kPointQueueEntries)),
      seafloorQueue_(PointQueue::create(kPointQueueEntries)),
      app_(app),
      general_(general) {}

DisplayStore::~DisplayStore() = default;

void DisplayStore::setStorage(StorageAccess* storage) { storage_.store(storage); }

int32_t DisplayStore::generalChangeCount() const { return general_.changeCount.load(); }

void DisplayStore::start() {
    // fetch_or returns the bits as they were before, so of several callers one alone finds
    // kStarted clear and goes on to load.
    if (flags_.fetch_or(kStarted) & kStarted) return;
    if (!(flags_.load() & kSettingsLoaded)) loadSettings();
}

void DisplayStore::beginShutdown() { running_.store(false); }

// Both 6 and -1 give 0, so the result fits the arrays, but a change meant for an unknown channel
// lands on channel 0.
int DisplayStore::channelIndex(int channel) { return channel >= 0 && channel < kChannelCount ? channel : 0; }

LockedChannel DisplayStore::lockChannel(int channel) { return LockedChannel(*this, channel); }

DisplayChannelSettings DisplayStore::getChannel(int channel) const {
    const auto index = static_cast<size_t>(channelIndex(channel));
    std::lock_guard lock(channelLocks_[index]);
    // The returned copy is complete before `lock` is destroyed.
    return channels_[index];
}

bool DisplayStore::copyChannelIfChanged(DisplayChannelSettings& copy, int channel) const {
    LockedChannel shared(*this, channel);
    // Reading the count may raise it (general settings changed): that is a write, hence the lock.
    if (shared->currentChangeCount(generalChangeCount()) == copy.changeCount &&
        shared->subsystemCode == copy.subsystemCode) {
        return false;
    }
    copy = *shared;
    return true;
}

LockedBathyDisplay DisplayStore::lockBathyDisplay() { return LockedBathyDisplay(*this); }

BathyDisplaySettings DisplayStore::getBathyDisplay() const {
    std::lock_guard lock(bathyDisplayLock_);
    return bathyDisplay_;
}

void DisplayStore::copyBathyDisplay(BathyDisplaySettings& copy) const { copy = getBathyDisplay(); }

void DisplayStore::loadSettings() { loadSettings(app_.systemType); }

void DisplayStore::loadSettings(SystemType systemType) {
    flags_.fetch_or(kSettingsLoaded);
    // Each channel is loaded under its own lock: loading is rare (start-up, the operator
    // loading a configuration) and the processor must never copy a half-loaded record.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // The temporary guard lives until the end of the statement, so the lock covers the whole
        // load.
        lockChannel(channel)->loadSettings(app_.profile(), channel, systemType);
    }
    // The second side-scan channel follows the first one's bottom tracking.
    const int32_t trackEnable = getChannel(2).TrackEnable;
    // getChannel has already released channel 2's lock here, so the two channel locks are not held
    // together.
    lockChannel(3)->TrackEnable = trackEnable;
    lockBathyDisplay()->loadSettings(app_.profile());
}

void DisplayStore::saveSettings() {
    if (!(flags_.load() & kSettingsLoaded)) return;
    // Each record is saved from a copy, so no lock is held while the file is written.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        DisplayChannelSettings copy = getChannel(channel);
        copy.saveSettings(app_.profile(), channel);
        ++lockChannel(channel)->changeCount;
    }
    BathyDisplaySettings bathy = getBathyDisplay();
    bathy.saveSettings(app_.profile());
    lockBathyDisplay()->markChanged();
}

bool DisplayStore::playbackPlaying() const {
    // The pointer is read once, so the null test and the call use the same object even if
    // setStorage changes it in between.
    StorageAccess* storage = storage_.load();
    return storage && storage->getStorageStatus().playbackState == StorageStatus::kPlaybackPlaying;
}

bool DisplayStore::playbackWaits() const { return running_.load() && playbackPlaying(); }

int DisplayStore::queueDisplayMessage(std::unique_ptr<DisplayMessage> record) {
    if (!record) return -1;
    // With 50 tries there are at most 49 pauses, 49 x 25 = 1225 ms, because the last refusal
    // leaves the loop before pausing. Playback and shutdown are checked again after each refusal,
    // so a change in either ends the wait after the current pause at the latest.
    for (int attempt = 1;; ++attempt) {
        if (queuePost(displayQueue_.get(), 0, 0, std::move(record)) == kQueueOk) return 1;
        // Live data never wait; playback waits for the display window to catch up.
        if (attempt >= kPlaybackTries || !playbackWaits()) break;
        pauseOnProgramClock(kPlaybackRetryMs);
    }
    return 0;  // `record` still holds the refused record and frees it here
}

bool DisplayStore::queuePoints(PointQueue* queue, int32_t messageType, PointListPtr points) {
    if (!points) return false;
    // One attempt, even during playback; a refused block is freed when `points` goes out of scope.
    return queuePost(queue, messageType, 0, std::move(points)) == kQueueOk;
}

bool DisplayStore::queueInterferometryPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(interferometryQueue_.get(), messageType, std::move(points));
}

bool DisplayStore::queueBinningPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(binningQueue_.get(), messageType, std::move(points));
}

bool DisplayStore::queueUncertaintyPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(uncertaintyQueue_.get(), messageType, std::move(points));
}

bool DisplayStore::queueSeafloorPoints(int32_t messageType, PointListPtr points) {
    return queuePoints(seafloorQueue_.get(), messageType, std::move(points));
}

}  // namespace qv
