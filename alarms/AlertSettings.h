#pragma once
// The alarm settings (section "Status" of the settings profile), the alarm bits, and the one
// shared copy of the settings that the user-interface thread changes and the alarm processor
// follows by its change count.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qv {

namespace settings {
class ProfileSection;
}

// The alarm bits, as the status panes and the alarm processor share them.
enum AlarmBit : uint32_t {
    AlarmRoll = 0x01,
    AlarmPitch = 0x02,
    AlarmAltitude = 0x04,  // raised by the main window only, never by the alarm processor
    AlarmDepth = 0x10,     // too deep or too shallow
    AlarmDiskNearlyFull = 0x20,
    AlarmNavigationLost = 0x40,
};

struct AlertSettings {
    static constexpr const char* kSection = "Status";

    float altitudeLevel = 10.0f;  // m; below it the altitude alarm is raised
    int32_t altitudeEnable = 0;
    int32_t altitudeAudible = 0;
    float depthLevel = 0.0f;  // m; a towfish deeper than this raises the depth alarm
    int32_t depthEnable = 0;
    int32_t depthAudible = 0;
    float minDepthLevel = 0.0f;  // m; shallower than this raises the depth alarm
    int32_t minDepthEnable = 0;
    int32_t minDepthAudible = 0;
    float rollLevel = 0.0f;  // degrees either way
    int32_t rollEnable = 0;
    int32_t rollAudible = 0;
    float pitchLevel = 0.0f;  // degrees either way
    int32_t pitchEnable = 0;
    int32_t pitchAudible = 0;
    int32_t minDiskFree = 100;  // MB free on the record disk at or below which the disk alarm is raised
    // Not stored: the disk and navigation enables are set by every load.
    int32_t diskEnable = 0;
    int32_t diskAudible = 0;
    int32_t navigationEnable = 0;
    int32_t navigationAudible = 0;
    int32_t spare[2] = {0, 0};
    int32_t changeCount = 0;  // counted by every load and every store

    // The sixteen keys of the section, with the defaults above for absent ones; the disk and
    // navigation enables become 1. The change count is left alone.
    void read(settings::ProfileSection& section);
    void write(settings::ProfileSection& section) const;
};

// The settings in force, handed over whole; safe from any thread.
class SharedAlertSettings {
public:
    AlertSettings get() const;
    // Stores the record and counts the change: its count becomes the passed record's plus 1,
    // or the count in force plus 1 when the record was taken before a later change (a count
    // that went back would hide this change from whoever follows the count).
    void store(AlertSettings settings);
    // Changes the record in force and counts the change.
    void modify(const std::function<void(AlertSettings&)>& change);
    int32_t changeCount() const { return changeCount_.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex_;
    AlertSettings settings_;  // guarded by mutex_
    std::atomic<int32_t> changeCount_{0};
};

}  // namespace qv
