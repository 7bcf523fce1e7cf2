#pragma once
// The recording and playback state as the subsystems below recording read it: display
// processing, the links and the sonar facade. StorageIF implements it.

#include <string>

#include "core/settings/StorageStatus.h"

namespace qv {

// The recording and playback status as display processing and the links read it.
class StorageAccess {
public:
    virtual ~StorageAccess() = default;
    virtual StorageStatus getStorageStatus() = 0;
    // The record folder in force when a topside peer chose it, else empty.
    virtual std::string peerRecordDir() { return {}; }
    // The folder a topside peer chose that a recording could not be made in, while the
    // recording goes on in the folder in force before; else empty.
    virtual std::string peerRecordDirFailed() { return {}; }
};

}  // namespace qv
