#include "platform/NativePath.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace qv::platform {

namespace {
std::mutex g_mutex;
std::string g_driveRoot;
}  // namespace

std::string driveRoot() {
    std::lock_guard lock(g_mutex);
    if (!g_driveRoot.empty()) return g_driveRoot;
    if (const char* env = std::getenv("QUORVANE_DRIVE_ROOT"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/quorvane/drives";
}

void setDriveRoot(std::string folder) {
    std::lock_guard lock(g_mutex);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    g_driveRoot = std::move(folder);
}

std::string toNativePath(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') {
        std::string rest = s.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        std::string drive(1, static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))));
        return driveRoot() + "/" + drive + (rest.empty() ? "" : "/" + rest);
    }
    return s;  // ".\x" is now "./x": relative to the working folder, as intended
}

bool isExistingFolder(std::string_view windowsText) {
    std::error_code error;
    return !windowsText.empty() && std::filesystem::is_directory(toNativePath(windowsText), error);
}

}  // namespace qv::platform
