#pragma once
// The recording and playback state as the subsystems below recording read it: display
// processing, the links and the sonar facade. StorageIF implements it.

#include "core/settings/StorageStatus.h"

namespace qv {

// The recording and playback control object as display processing and the links use it.
// lock/unlock form a re-entrant section: callers that change the control record hold it
// from reading the record until writing it back, on every path.
class StorageAccess {
public:
    virtual ~StorageAccess() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual StorageStatus getStorageStatus() = 0;
};

}  // namespace qv
