#include "platform/NativePath.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace qv::platform {

namespace {
std::mutex g_mutex;
std::string g_driveRoot;

// Appends the drive-root folder to out.
void appendDriveRoot(std::string& out) {
    {
        std::lock_guard lock(g_mutex);
        if (!g_driveRoot.empty()) {
            out += g_driveRoot;
            return;
        }
    }
    if (const char* env = std::getenv("QUORVANE_DRIVE_ROOT"); env && *env) {
        out += env;
        return;
    }
    const char* home = std::getenv("HOME");
    out += home && *home ? home : "/tmp";
    out += "/.local/share/quorvane/drives";
}

// Appends text to out with every backslash a slash. A select, not a branch: a Windows path is
// full of backslashes, and a branch on each mispredicts.
void appendWithSlashes(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        to[i] = c == '\\' ? '/' : c;
    }
}

}  // namespace

std::string driveRoot() {
    std::string root;
    appendDriveRoot(root);
    return root;
}

void setDriveRoot(std::string folder) {
    std::lock_guard lock(g_mutex);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    g_driveRoot = std::move(folder);
}

// Built in one string: every settings key written resolves its file's path.
std::string toNativePath(std::string_view text) {
    std::string out;
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
        std::string_view rest = text.substr(2);
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
        out.reserve(96 + rest.size());
        appendDriveRoot(out);
        out += '/';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (!rest.empty()) {
            out += '/';
            appendWithSlashes(out, rest);
        }
        return out;
    }
    appendWithSlashes(out, text);
    return out;  // ".\x" is now "./x": relative to the working folder, as intended
}

bool isExistingFolder(std::string_view windowsText) {
    std::error_code error;
    return !windowsText.empty() && std::filesystem::is_directory(toNativePath(windowsText), error);
}

}  // namespace qv::platform
