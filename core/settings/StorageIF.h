#pragma once
// The one object through which the whole program controls recording and playback. It holds
// the StorageControl in force and the StorageStatus the recorder last published, both handed
// over by value, and owns the settings section "Storage".
//
// A read-modify-write of the control record keeps the lock over the whole sequence, so two
// writers cannot lose each other's change:
//     storage.lock(); auto c = storage.getStorageControl(); c.x = ..; storage.setStorageControl(c); storage.unlock();
// or, the same in one call, storage.modifyControl([](StorageControl& c) { c.x = ..; }).
//
// Lock order: this object's lock first, then the recorder's own; both are recursive.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/settings/StorageAccess.h"
#include "core/config/Subsystem.h"
#include "core/settings/StorageControl.h"

namespace qv {

class COkarn2App;
class SurveyTeamStore;

// The recorder as storage sees it: every new control record makes sure it is running.
class StorageRecorder {
public:
    virtual ~StorageRecorder() = default;
    // Does its work once; called under the storage lock by every setStorageControl.
    virtual void init() = 0;
};

static_assert(kOutputKindCount == StorageStatus::kOutputKinds);

class StorageIF final : public StorageAccess, public config::Subsystem {
public:
    static constexpr const char* kSection = "Storage";
    static constexpr int32_t kMaxRecordSizeLimit = 51200;

    enum StartFlag : uint32_t { kInitDone = 1u << 0, kSettingsLoaded = 1u << 1 };

    // The application gives the system type, the bathymetry frequency and the settings
    // profile; it must outlive this object.
    explicit StorageIF(const COkarn2App& app) : app_(app) {}
    StorageIF(const StorageIF&) = delete;
    StorageIF& operator=(const StorageIF&) = delete;

    // Enter the lock and count the depth; it nests on the thread that holds it and waits on
    // any other. unlock without a matching lock on this thread shows "Storage Data Lock Error"
    // and changes nothing (leaving a lock one does not hold would corrupt it).
    void lock() override;
    void unlock() override;
    // How often the calling thread holds the lock (0: not at all).
    int32_t lockDepth() const;

    // Loads the settings first when they never were loaded (nor a record set).
    StorageControl getStorageControl();
    // Applies the consistency rules of the play and record commands, stores the record,
    // counts the change and makes sure the recorder runs.
    void setStorageControl(const StorageControl& incoming);
    // lock, get, change, set, unlock.
    void modifyControl(const std::function<void(StorageControl&)>& change);

    StorageStatus getStorageStatus() override;
    void setStorageStatus(const StorageStatus& status);

    bool isPlayback();
    int32_t changeCount() const { return changeCount_.load(); }
    uint32_t startFlags() const { return startFlags_.load(); }

    // Once: loads the settings when they never were loaded.
    void init();
    void start() override { init(); }
    // The "Storage" section of the settings profile in force, for the application's
    // systemType and bathymetry frequency.
    void loadSettings() override;
    // Writes nothing before a load or a set: the profile keeps its values.
    void saveSettings() override;

    // Not owned; set by the program wiring before the first setStorageControl.
    void setRecorder(StorageRecorder* recorder);
    void setSurveyTeamStore(const SurveyTeamStore* store);

private:
    const COkarn2App& app_;
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    std::atomic<int32_t> lockDepth_{0};
    std::atomic<uint32_t> startFlags_{0};
    std::atomic<int32_t> changeCount_{0};
    StorageControl control_;  // guarded by mutex_
    StorageStatus status_;    // guarded by mutex_
    StorageRecorder* recorder_ = nullptr;            // guarded by mutex_
    const SurveyTeamStore* surveyStore_ = nullptr;   // guarded by mutex_
};

}  // namespace qv
