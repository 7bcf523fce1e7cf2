#pragma once
// The lock order of recording and playback: the StorageIF lock first, then the component's
// own recursive lock; released in the reverse order when the guard goes.

#include <mutex>

#include "core/settings/StorageIF.h"

namespace qv {

class StorageLocks {
public:
    StorageLocks(StorageIF& storage, std::recursive_mutex& member) : storage_(storage), member_(member) {
        storage_.lock();
        member_.lock();
    }
    ~StorageLocks() {
        member_.unlock();
        storage_.unlock();
    }
    StorageLocks(const StorageLocks&) = delete;
    StorageLocks& operator=(const StorageLocks&) = delete;

private:
    StorageIF& storage_;
    std::recursive_mutex& member_;
};

}  // namespace qv
