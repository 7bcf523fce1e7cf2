/*
 * Holds the running program's shared state: a reset gives the start values, a system-type row then
 * fills in the model's columns and settings paths, and accessors exchange the texts between
 * threads. The four texts share textMutex_, and their getters return copies made while it is held.
 * That mutex is not re-entrant, so code holding it must use the members directly and not the
 * accessors. A reset after applySystemTypeRow would wipe what the row filled in.
 */
#include "core/app/COkarn2App.h"

#include "common/settings/ProfileFiles.h"

namespace qv {

COkarn2App::COkarn2App() {
    resetToInitialValues();
}

void COkarn2App::resetToInitialValues() {
    systemType = kInitialSystemType;
    displayLayout = sonarFamily = bathyFrequency = 0;
    waterfallArrangement = subBottomArrangement = 0;
    noSaveMode = auvType = sonarNmeaMerge = 0;
    auvStartPing.fill(0);
    recordWhenPinging = 0;
    sonarSettingsFresh = 0;
    screenWidth = screenHeight = 0;
    topsideOutputMode = 0;
    dataArrived = 0;
    sonarStatusFlag = 0;
    shownStatus = -1;
    pingFlags = 0;
    // -1 differs from the 0 in pingFlags, so the two start out unequal; appliedSinglePulse is set
    // apart from singlePulseDisplay in the same way.
    appliedPingFlags = -1;
    singlePulseDisplay = 0;
    appliedSinglePulse = -1;
    startingUp = 1;
    // Atomics cannot be copy-assigned, so the array's fill() would not compile here.
    for (auto& flag : closeRequest) flag = 0;
    titleChanged = 0;
    activeFrequency = kLowFrequency;
    std::lock_guard lock(textMutex_);
    systemTitle_.clear();
    modelTitle_.clear();
    lastUsedFile_.clear();
    defaultsFile_.clear();
}

// Does not set systemType, which traits() follows; the caller has to store that itself.
void COkarn2App::applySystemTypeRow(const SystemTypeRow& row, std::string_view baseFolder) {
    displayLayout = row.displayLayout;
    sonarFamily = row.sonarFamily;
    bathyFrequency = row.bathyFrequency;
    auvType = static_cast<uint8_t>(row.auvType);
    sonarNmeaMerge = static_cast<uint8_t>(row.sonarNmeaMerge);
    waterfallArrangement = row.waterfallArrangement;
    subBottomArrangement = row.subBottomArrangement;
    // No separator is added, so the base folder must end with one or the name begin with one: an
    // empty base and "/a" give "./a".
    std::string folder = baseFolder.empty() ? std::string(".") : std::string(baseFolder);
    std::lock_guard lock(textMutex_);
    defaultsFile_ =
        row.defaultsName.empty() ? std::string() : folder + std::string(row.defaultsName);
    lastUsedFile_ =
        row.lastUsedName.empty() ? std::string() : folder + std::string(row.lastUsedName);
    // A row without a title keeps the current one, and titleChanged is not raised either way.
    if (!row.modelTitle.empty()) modelTitle_ = std::string(row.modelTitle);
}

std::string COkarn2App::profileName() const {
    return profile_.applicationProfile();
}

void COkarn2App::setProfileName(std::string_view windowsPath) {
    profile_.setApplicationProfile(windowsPath);
}

std::string COkarn2App::systemTitle() const {
    std::lock_guard lock(textMutex_);
    return systemTitle_;
}

void COkarn2App::setSystemTitle(std::string title) {
    std::lock_guard lock(textMutex_);
    systemTitle_ = std::move(title);
}

std::string COkarn2App::modelTitle() const {
    std::lock_guard lock(textMutex_);
    return modelTitle_;
}

void COkarn2App::setModelTitle(std::string title, bool raiseTitleChanged) {
    std::lock_guard lock(textMutex_);
    modelTitle_ = std::move(title);
    // Raised under the lock so that takeTitleChange sees the flag and its title together. Passing
    // false leaves an earlier pending flag set.
    if (raiseTitleChanged) titleChanged = 1;
}

bool COkarn2App::takeTitleChange(std::string& title) {
    std::lock_guard lock(textMutex_);
    // Tests and clears the flag in one step; two changes between calls yield only the later title,
    // and on false the caller's title is untouched.
    if (!titleChanged.exchange(0)) return false;
    title = modelTitle_;
    return true;
}

std::string COkarn2App::lastUsedFile() const {
    std::lock_guard lock(textMutex_);
    return lastUsedFile_;
}

void COkarn2App::setLastUsedFile(std::string path) {
    std::lock_guard lock(textMutex_);
    lastUsedFile_ = std::move(path);
}

std::string COkarn2App::defaultsFile() const {
    std::lock_guard lock(textMutex_);
    return defaultsFile_;
}

void COkarn2App::setDefaultsFile(std::string path) {
    std::lock_guard lock(textMutex_);
    defaultsFile_ = std::move(path);
}

}  // namespace qv
