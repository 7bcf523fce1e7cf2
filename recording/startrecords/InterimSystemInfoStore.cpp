/*
 * Keeps one live and one played message, each replaced whole under the mutex, and hands out
 * copies, so callers never hold a stored message itself.
 */
#include "recording/startrecords/InterimSystemInfoStore.h"

#include "common/messages/MessageTypes.h"

namespace qv {

bool InterimSystemInfoStore::acceptable(const SonarMessage& message) {
    return message.header.marker == kMessageMarker && message.header.type == SystemInfoMessage &&
           message.bodySize() >= kMinBodySize;
}

// A refused message or a failed copy leaves both the slot and the count as they were.
void InterimSystemInfoStore::store(SonarMessagePtr& slot, const SonarMessage& message) {
    if (!acceptable(message)) return;
    // Copied before locking, so readers wait only for the pointer to be exchanged.
    SonarMessagePtr copy = copyMessage(message);
    if (!copy) return;
    std::lock_guard lock(mutex_);
    slot = std::move(copy);
    changeCount_.fetch_add(1);
}

void InterimSystemInfoStore::storeLive(const SonarMessage& message) { store(live_, message); }

void InterimSystemInfoStore::storePlayback(const SonarMessage& message) { store(playback_, message); }

void InterimSystemInfoStore::clearPlayback() {
    std::lock_guard lock(mutex_);
    playback_.reset();
    // Raised even when no played copy was held.
    changeCount_.fetch_add(1);
}

SonarMessagePtr InterimSystemInfoStore::copyForRecording(bool playback) const {
    std::lock_guard lock(mutex_);
    const SonarMessagePtr& held = playback ? playback_ : live_;
    return held ? copyMessage(*held) : nullptr;
}

}  // namespace qv
