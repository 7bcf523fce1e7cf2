/*
 * Keeps the names a program's settings files are found by and turns them into native paths. An
 * empty profile name leads to the program's own .ini file in the configuration folder, any other
 * goes through resolveProfileFile. The names share one mutex, which each accessor takes for
 * itself.
 */
#include "common/settings/ProfileFiles.h"

#include <cstdlib>

#include "platform/NativePath.h"

namespace qv::settings {

namespace {

constexpr size_t kMaxProfileFileName = 199;

std::string defaultConfigFolder() {
    // A variable set to empty counts as unset. QUORVANE_CONFIG_DIR is taken as it stands, while
    // the other choices get a "quorvane" folder of their own below them.
    if (const char* dir = std::getenv("QUORVANE_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/quorvane";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/quorvane";
}

}  // namespace

Profile::Profile(std::string registryName) : registryName_(std::move(registryName)) {}

std::string Profile::applicationProfile() const {
    std::lock_guard lock(mutex_);
    return applicationProfile_;
}

void Profile::setApplicationProfile(std::string_view windowsText) {
    std::lock_guard lock(mutex_);
    applicationProfile_ = std::string(windowsText);
}

std::string Profile::configFolder() const {
    {
        std::lock_guard lock(mutex_);
        if (!configFolder_.empty()) return configFolder_;
    }
    // Worked out anew on each call while no folder has been set, so a later change of the
    // environment is still seen.
    return defaultConfigFolder();
}

void Profile::setConfigFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    configFolder_ = std::move(folder);
}

std::string Profile::registryName() const {
    std::lock_guard lock(mutex_);
    return registryName_;
}

void Profile::setRegistryName(std::string programName) {
    std::lock_guard lock(mutex_);
    registryName_ = std::move(programName);
}

std::string Profile::registryFile() const {
    // Takes no lock here, since both calls lock mutex_ themselves.
    return configFolder() + "/" + registryName() + ".ini";
}

std::string Profile::getProfileFileName() const {
    std::lock_guard lock(mutex_);
    return profileFileName_;
}

void Profile::setProfileFileName(std::string_view name) {
    // Cut before the comparison, so names that differ only after 199 bytes count as the same.
    name = name.substr(0, kMaxProfileFileName);
    std::lock_guard lock(mutex_);
    // Setting the same name again leaves applicationProfile_ alone, even if setApplicationProfile
    // has changed it since; applyProfileFile copies the name over regardless.
    if (profileFileName_ == name) return;
    profileFileName_ = std::string(name);
    applicationProfile_ = profileFileName_;
}

void Profile::applyProfileFile() {
    std::lock_guard lock(mutex_);
    applicationProfile_ = profileFileName_;
}

std::string Profile::resolve(std::string_view windowsText) const {
    return windowsText.empty() ? registryFile() : resolveProfileFile(windowsText);
}

std::string resolveProfileFile(std::string_view windowsText) {
    // A bare name belongs to the Windows folder, as with the system's profile functions:
    // "plant.ini" becomes "C:\Windows\plant.ini" before it is made native. A name with a slash or
    // colon is converted as given.
    if (windowsText.find_first_of("\\/:") == std::string_view::npos)
        return platform::toNativePath("C:\\Windows\\" + std::string(windowsText));
    return platform::toNativePath(windowsText);
}

}  // namespace qv::settings
