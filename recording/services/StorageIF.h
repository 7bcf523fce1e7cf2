#pragma once
// The recording and playback control object, as far as the display processing and the links
// need it today: its re-entrant lock and the recording/playback status. The control record,
// the settings section "Storage" and the recording processor join it with the recording
// subsystem.
//
// The lock is owned by a thread: lock() nests on the thread that holds it and waits on any
// other. An unlock() by a thread that holds nothing is a caller's error: it is reported on the
// "Lock Error" box and changes nothing (releasing a lock one does not hold would corrupt it).

#include <condition_variable>
#include <mutex>
#include <thread>

#include "display/store/StorageServices.h"

namespace qv {

class StorageIF final : public StorageAccess {
public:
    StorageIF() = default;
    StorageIF(const StorageIF&) = delete;
    StorageIF& operator=(const StorageIF&) = delete;

    void lock() override;
    void unlock() override;
    // How often the calling thread holds the lock (0: not at all).
    int lockDepth() const;

    // Copies taken and stored under the lock (nested inside a caller's lock()).
    StorageStatus getStorageStatus() override;
    // The recording processor reports its state here.
    void setStorageStatus(const StorageStatus& status);

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;  // guarded by mutex_
    int depth_ = 0;          // guarded by mutex_
    StorageStatus status_;   // guarded by the lock
};

// The object of the running program.
StorageIF& storageIF();

}  // namespace qv
