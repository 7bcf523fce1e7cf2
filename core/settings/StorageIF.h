#pragma once
// The one object through which the whole program controls recording and playback. It holds
// the StorageControl in force and the StorageStatus the recorder last published, both handed
// over by value, and owns the settings section "Storage".
//
// A read-modify-write of the control record is one call, so two writers cannot lose each
// other's change: storage.modifyControl([](StorageControl& c) { c.x = ..; }). A change that
// returns false publishes nothing (no change is counted).
//
// Both records are Guarded: every call holds a record's lock only for its own copy in or out,
// never across a call elsewhere, so a reader (the user interface every 100 ms) never waits on
// recording or playback, and they never wait on the user interface (a modal chooser).

#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "common/settings/SettingRanges.h"
#include "common/sync/Guarded.h"
#include "core/settings/StorageAccess.h"
#include "core/config/Subsystem.h"
#include "core/settings/StorageControl.h"

namespace qv {

class COkarn2App;
class ActiveSurveySource;

// The control record in force with the change count that published it, read together.
struct ControlInForce {
    StorageControl control;
    int32_t changeCount = 0;
};

static_assert(kOutputKindCount == StorageStatus::kOutputKinds);

class StorageIF final : public StorageAccess, public config::Subsystem {
public:
    static constexpr const char* kSection = "Storage";
    static constexpr int32_t kMaxRecordSizeLimit = settings::kMaxRecordSize.hi;

    enum StartFlag : uint32_t { kInitDone = 1u << 0, kSettingsLoaded = 1u << 1 };

    // The application gives the system type, the bathymetry frequency and the settings
    // profile; it must outlive this object.
    explicit StorageIF(const COkarn2App& app) : app_(app) {}
    StorageIF(const StorageIF&) = delete;
    StorageIF& operator=(const StorageIF&) = delete;

    // Loads the settings first when they never were loaded (nor a record set).
    StorageControl getStorageControl();
    // The same with the change count of that record.
    ControlInForce controlInForce();
    // Applies the consistency rules of the play and record commands, stores the record and
    // counts the change.
    void setStorageControl(const StorageControl& incoming);
    // get, change, set as one step. change is void(StorageControl&), or bool(StorageControl&)
    // returning false when there is nothing to publish. Returns the record in force afterwards.
    template <class Change>
    ControlInForce modifyControl(Change&& change) {
        if constexpr (std::is_void_v<std::invoke_result_t<Change&, StorageControl&>>) {
            return modify([&](StorageControl& c) {
                change(c);
                return true;
            });
        } else {
            return modify([&](StorageControl& c) { return static_cast<bool>(change(c)); });
        }
    }

    StorageStatus getStorageStatus() override;
    std::string peerRecordDir() override;
    std::string peerRecordDirFailed() override;
    void setStorageStatus(const StorageStatus& status);
    // Changes fields of the status in force as one step: recording and playback each publish
    // their own fields without taking back the other's.
    void modifyStatus(const std::function<void(StorageStatus&)>& change);

    bool isPlayback();
    int32_t changeCount() const { return static_cast<int32_t>(control_.changeCount()); }
    uint32_t startFlags() const { return startFlags_.load(); }
    // A control record was loaded or set: recording and playback act from then on.
    bool controlSet() const { return (startFlags_.load() & kSettingsLoaded) != 0; }

    // Once: loads the settings when they never were loaded.
    void init();
    void start() override { init(); }
    // The "Storage" section of the settings profile in force, for the application's
    // systemType and bathymetry frequency.
    void loadSettings() override;
    // Writes nothing before a load or a set: the profile keeps its values.
    void saveSettings() override;

    void setSurveyTeamStore(const ActiveSurveySource* store);

    // A status that reports a record error stops the record command in force (the program's
    // heartbeat calls it).
    void stopRecordingAfterError();

private:
    ControlInForce modify(const std::function<bool(StorageControl&)>& change);
    // The "Storage" section read into a record (no lock held while the file is read).
    StorageControl readSection() const;
    // The settings, when neither they nor a record were ever put in force. A record set while
    // they were read stands: the load does not overwrite it.
    void ensureLoaded();

    const COkarn2App& app_;
    // kSettingsLoaded is set only inside a change of control_, so a change can rely on it.
    std::atomic<uint32_t> startFlags_{0};
    // Its change count is the count of ControlInForce and changeCount().
    Guarded<StorageControl> control_;
    Guarded<StorageStatus> status_;
    std::atomic<const ActiveSurveySource*> surveyStore_{nullptr};
};

}  // namespace qv
