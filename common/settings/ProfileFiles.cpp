#include "common/settings/ProfileFiles.h"

#include <cstdlib>
#include <mutex>

#include "platform/NativePath.h"

namespace qv::settings {

namespace {

constexpr size_t kMaxProfileFileName = 199;

struct State {
    std::mutex mutex;
    std::string applicationProfile;
    std::string profileFileName = "./Defaults.ini";
    std::string configFolder;
    std::string registryName = "Quorvane";
};

State& state() {
    static State s;
    return s;
}

std::string defaultConfigFolder() {
    if (const char* dir = std::getenv("QUORVANE_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/quorvane";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/quorvane";
}

}  // namespace

std::string applicationProfile() {
    std::lock_guard lock(state().mutex);
    return state().applicationProfile;
}

void setApplicationProfile(std::string_view windowsText) {
    std::lock_guard lock(state().mutex);
    state().applicationProfile = std::string(windowsText);
}

std::string configFolder() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().configFolder.empty()) return state().configFolder;
    }
    return defaultConfigFolder();
}

void setConfigFolder(std::string folder) {
    std::lock_guard lock(state().mutex);
    state().configFolder = std::move(folder);
}

std::string registryName() {
    std::lock_guard lock(state().mutex);
    return state().registryName;
}

void setRegistryName(std::string programName) {
    std::lock_guard lock(state().mutex);
    state().registryName = std::move(programName);
}

std::string registryFile() {
    return configFolder() + "/" + registryName() + ".ini";
}

std::string getProfileFileName() {
    std::lock_guard lock(state().mutex);
    return state().profileFileName;
}

void setProfileFileName(std::string_view name) {
    name = name.substr(0, kMaxProfileFileName);
    {
        std::lock_guard lock(state().mutex);
        if (state().profileFileName == name) return;
        state().profileFileName = std::string(name);
    }
    applyProfileFile();
}

void applyProfileFile() {
    std::lock_guard lock(state().mutex);
    state().applicationProfile = state().profileFileName;
}

std::string resolveProfilePath(std::string_view windowsText) {
    if (windowsText.empty()) return registryFile();
    if (windowsText.find_first_of("\\/:") == std::string_view::npos)
        return platform::toNativePath("C:\\Windows\\" + std::string(windowsText));
    return platform::toNativePath(windowsText);
}

}  // namespace qv::settings
