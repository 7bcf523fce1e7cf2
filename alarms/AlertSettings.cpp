/*
 * Moves the alarm settings between a record and its profile section by walking two key tables, and
 * keeps the one shared record behind a mutex. Each change to the shared record raises its count
 * and then publishes that count in an atomic. A follower can so compare counts without the lock,
 * and fetch the whole record only when its own copy's count differs.
 */
#include "alarms/AlertSettings.h"

#include <algorithm>

#include "common/settings/ProfileSection.h"

namespace qv {

namespace {

// The stored keys, their fields and defaults: one table for reading and writing.
struct FloatKey {
    const char* key;
    // A pointer to member, so that one loop reaches a different field of whichever record it works
    // on.
    float AlertSettings::*field;
    float defaultValue;
};
struct IntKey {
    const char* key;
    int32_t AlertSettings::*field;
    int32_t defaultValue;
};

constexpr FloatKey kFloatKeys[] = {
    {"AltitudeWarningLevel", &AlertSettings::altitudeLevel, 10.0f},
    {"DepthWarningLevel", &AlertSettings::depthLevel, 0.0f},
    {"MinDepthWarningLevel", &AlertSettings::minDepthLevel, 0.0f},
    {"RollWarningLevel", &AlertSettings::rollLevel, 0.0f},
    {"PitchWarningLevel", &AlertSettings::pitchLevel, 0.0f},
};

constexpr IntKey kIntKeys[] = {
    {"AltitudeWarningEnable", &AlertSettings::altitudeEnable, 0},
    {"AltitudeWarningAudibleEnable", &AlertSettings::altitudeAudible, 0},
    {"DepthWarningEnable", &AlertSettings::depthEnable, 0},
    {"DepthWarningAudibleEnable", &AlertSettings::depthAudible, 0},
    {"MinDepthWarningEnable", &AlertSettings::minDepthEnable, 0},
    {"MinDepthWarningAudibleEnable", &AlertSettings::minDepthAudible, 0},
    {"RollWarningEnable", &AlertSettings::rollEnable, 0},
    {"RollWarningAudibleEnable", &AlertSettings::rollAudible, 0},
    {"PitchWarningEnable", &AlertSettings::pitchEnable, 0},
    // Written in lower case by the system since its first version: files have it so.
    {"pitchWarningAudibleEnable", &AlertSettings::pitchAudible, 0},
    {"MinDiskFree", &AlertSettings::minDiskFree, 100},
};

}  // namespace

void AlertSettings::read(settings::ProfileSection& section) {
    for (const FloatKey& k : kFloatKeys) this->*k.field = section.readFloat(k.key, k.defaultValue);
    for (const IntKey& k : kIntKeys) this->*k.field = section.readInt(k.key, k.defaultValue);
    diskEnable = 1;
    navigationEnable = 1;
}

void AlertSettings::write(settings::ProfileSection& section) const {
    for (const FloatKey& k : kFloatKeys) section.writeFloat(k.key, this->*k.field);
    for (const IntKey& k : kIntKeys) section.writeInt(k.key, this->*k.field);
}

AlertSettings SharedAlertSettings::get() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SharedAlertSettings::store(AlertSettings settings) {
    std::lock_guard lock(mutex_);
    // With 7 in force, a record taken at 5 is stored as 8, while a plain 5 + 1 would publish 6.
    settings.changeCount = std::max(settings.changeCount, settings_.changeCount) + 1;
    settings_ = settings;
    // Published while the lock is still held, so the counts appear in the order of the changes.
    // Whoever sees the new count and then calls get() receives this record or a later one.
    changeCount_.store(settings_.changeCount, std::memory_order_release);
}

void SharedAlertSettings::modify(const std::function<void(AlertSettings&)>& change) {
    std::lock_guard lock(mutex_);
    // Runs under the mutex, which is not recursive: the callback must not call get, store or
    // modify on this same object.
    change(settings_);
    ++settings_.changeCount;
    changeCount_.store(settings_.changeCount, std::memory_order_release);
}

}  // namespace qv
