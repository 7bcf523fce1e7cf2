/*
 * Builds a re-entrant lock from a mutex, an owner thread and a depth, and guards the status copies
 * with it. The mutex is held only while owner and depth are examined or changed, never for as long
 * as a caller keeps the lock.
 */
#include "recording/services/StorageIF.h"

#include "platform/MessageBoxService.h"

namespace qv {

void StorageIF::lock() {
    std::unique_lock guard(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return;
    }
    // The predicate is tested again after each wake-up, so a thread that finds the lock taken
    // again keeps waiting.
    released_.wait(guard, [this] { return depth_ == 0; });
    owner_ = self;
    depth_ = 1;
}

void StorageIF::unlock() {
    {
        std::lock_guard guard(mutex_);
        if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
            // After two nested lock() calls the first unlock() leaves depth 1 and the ownership in
            // place; the second reaches 0 and wakes one waiter.
            if (--depth_ == 0) {
                owner_ = std::thread::id();
                released_.notify_one();
            }
            return;
        }
    }
    // Shown without holding anything: the box waits for the operator.
    platform::MessageBoxService::instance().show("Lock Error", "Storage Data Lock Error");
}

int StorageIF::lockDepth() const {
    std::lock_guard guard(mutex_);
    return owner_ == std::this_thread::get_id() ? depth_ : 0;
}

StorageStatus StorageIF::getStorageStatus() {
    lock();
    StorageStatus copy = status_;
    unlock();
    return copy;
}

void StorageIF::setStorageStatus(const StorageStatus& status) {
    lock();
    status_ = status;
    unlock();
}

StorageIF& storageIF() {
    static StorageIF storage;
    return storage;
}

}  // namespace qv
