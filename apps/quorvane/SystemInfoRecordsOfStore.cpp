/*
 * Passes calls on to the system information store and, for the recorder, rebuilds a complete
 * message from whichever snapshot is available.
 */
#include "apps/quorvane/SystemInfoRecordsOfStore.h"

#include <cstring>

#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

int32_t SystemInfoRecordsOfStore::changeCount() const { return store_.changeCount(); }

SonarMessagePtr SystemInfoRecordsOfStore::copyForRecording(bool playback) const {
    SystemInfoSnapshot copy = playback ? store_.playback() : store_.live();
    if (!copy) copy = store_.local(playback);
    // Must precede the memcpy, which reads kMessageHeaderSize bytes whatever the wire data's real
    // length; a shorter record gives null.
    if (!copy || copy->wire().size() < kMessageHeaderSize) return nullptr;
    SonarMessageHeader header;
    std::memcpy(&header, copy->wire().data(), kMessageHeaderSize);
    return makeMessage(header, copy->body());
}

void SystemInfoRecordsOfStore::storePlayback(const SonarMessage& message) { store_.storePlayback(message); }

void SystemInfoRecordsOfStore::clearPlayback() { store_.clearPlayback(); }

}  // namespace qv
