#include "core/settings/StorageIF.h"

#include "platform/MessageBoxService.h"

namespace qv {

void StorageIF::lock() {
    mutex_.lock();
    if (lockDepth_.load() == 0) owner_.store(std::this_thread::get_id());
    lockDepth_.fetch_add(1);
}

int32_t StorageIF::lockDepth() const {
    return owner_.load() == std::this_thread::get_id() ? lockDepth_.load() : 0;
}

void StorageIF::unlock() {
    // Only the owning thread may leave, and never below depth 0: leaving a recursive lock the
    // thread does not hold would corrupt it for everyone.
    if (lockDepth_.load() == 0 || owner_.load() != std::this_thread::get_id()) {
        platform::MessageBoxService::instance().show("Lock Error", "Storage Data Lock Error",
                                                     platform::BoxButtons::Ok, platform::BoxIcon::Error);
        return;
    }
    if (lockDepth_.fetch_sub(1) == 1) owner_.store(std::thread::id{});
    mutex_.unlock();
}

namespace {

class StorageLock {
public:
    explicit StorageLock(StorageIF& s) : s_(s) { s_.lock(); }
    ~StorageLock() { s_.unlock(); }
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;

private:
    StorageIF& s_;
};

}  // namespace

StorageControl StorageIF::getStorageControl() {
    StorageLock guard(*this);
    if ((startFlags_.load() & kSettingsLoaded) == 0) loadSettings();
    return control_;
}

ControlInForce StorageIF::controlInForce() {
    StorageLock guard(*this);
    if ((startFlags_.load() & kSettingsLoaded) == 0) loadSettings();
    return ControlInForce{control_, changeCount_.load()};
}

void StorageIF::setStorageControl(const StorageControl& incoming) {
    StorageLock guard(*this);
    StorageControl next = incoming;
    const StorageControl& old = control_;
    if (next.playbackCommand != old.playbackCommand) {
        next.playing = next.playbackCommand == PlaybackPlay ? 1 : 0;
    } else if (next.playing != old.playing) {
        if (next.playing == 0 && (next.playbackCommand == PlaybackPlay || next.playbackCommand == PlaybackPause)) {
            next.playbackCommand = PlaybackStop;
        }
        // Starting playback by the flag stops recording.
        if (next.playing == 1 && next.recordCommand == RecordCommandRecord) next.recordCommand = RecordCommandStop;
    }
    control_ = std::move(next);
    changeCount_.fetch_add(1);
    startFlags_.fetch_or(kSettingsLoaded);
}

ControlInForce StorageIF::modify(const std::function<bool(StorageControl&)>& change) {
    StorageLock guard(*this);
    StorageControl c = getStorageControl();
    if (change(c)) setStorageControl(c);
    return ControlInForce{control_, changeCount_.load()};
}

StorageStatus StorageIF::getStorageStatus() {
    StorageLock guard(*this);
    return status_;
}

std::string StorageIF::peerRecordDir() {
    StorageLock guard(*this);
    const bool peers = !control_.recordDirFromPeer.empty() && control_.recordDirFromPeer == control_.recordDir;
    return peers ? control_.recordDir : std::string();
}

void StorageIF::setStorageStatus(const StorageStatus& status) {
    StorageLock guard(*this);
    status_ = status;
}

void StorageIF::modifyStatus(const std::function<void(StorageStatus&)>& change) {
    StorageLock guard(*this);
    change(status_);
}

bool StorageIF::isPlayback() {
    std::lock_guard guard(mutex_);
    const int32_t cmd = control_.playbackCommand;
    return cmd == PlaybackPlay || cmd == PlaybackPause || cmd == PlaybackWaitBetweenFiles || control_.playing == 1;
}

void StorageIF::init() {
    StorageLock guard(*this);
    if ((startFlags_.fetch_or(kInitDone) & kInitDone) != 0) return;
    // The survey-sentence recording control registers here once survey sentences exist.
    if ((startFlags_.load() & kSettingsLoaded) == 0) loadSettings();
}

void StorageIF::setSurveyTeamStore(const ActiveSurveySource* store) {
    StorageLock guard(*this);
    surveyStore_ = store;
}

}  // namespace qv
