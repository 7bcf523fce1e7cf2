/*
 * Turns a bare program name into a running child process. The name is reduced to a file name in a
 * given folder, which launch() sets to the folder of our own executable, then checked and handed
 * to posix_spawn. Failures come back as text in the result with pid left at -1, and the child is
 * not waited for here.
 */
#include "platform/CompanionLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace qv::platform {

std::string CompanionLauncher::ownFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

LaunchResult CompanionLauncher::launch(std::string_view name, const std::vector<std::string>& args) {
    return launchFrom(ownFolder(), name, args);
}

LaunchResult CompanionLauncher::launchFrom(const std::string& folder, std::string_view name,
                                           const std::vector<std::string>& args) {
    LaunchResult r;
    std::string base(name);
    if (base.size() > 4) {
        std::string tail = base.substr(base.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") base.resize(base.size() - 4);
    }
    // Tested after the suffix is gone, because dropping it can uncover a bad name: "...exe"
    // becomes "..". A zero byte would cut the path short at c_str().
    if (base.empty() || base == "." || base == ".." ||
        base.find_first_of("/\\") != std::string::npos || base.find('\0') != std::string::npos) {
        r.error = "refused: a companion program is named without a path";
        return r;
    }
    std::string path = folder + "/" + base;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        r.error = "no executable " + path;
        return r;
    }
    std::vector<char*> argv;
    argv.push_back(path.data());
    // argv needs writable strings that stay put until the spawn, so the copies are complete before
    // their pointers are taken.
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, not through errno.
    if (rc != 0) {
        r.error = std::strerror(rc);
        return r;
    }
    r.pid = pid;
    return r;
}

}  // namespace qv::platform
