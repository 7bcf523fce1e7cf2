#pragma once
// Starts a companion program (the bathymetry engine, the target logger, the coverage
// mapper stand-in). Only an executable lying next to our own is started: never a PATH or
// working-folder search, and never a name that carries a path.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qv::platform {

struct LaunchResult {
    pid_t pid = -1;      // > 0 when started
    std::string error;   // why not, otherwise
    bool ok() const { return pid > 0; }
};

class CompanionLauncher {
public:
    // The folder our own executable lies in (from /proc/self/exe), without a trailing slash.
    static std::string ownFolder();
    // name may end in ".exe" (as settings written on other systems do); it is dropped.
    static LaunchResult launch(std::string_view name, const std::vector<std::string>& args = {});
    // Launch from an explicit folder (tests); the same name rules apply.
    static LaunchResult launchFrom(const std::string& folder, std::string_view name,
                                   const std::vector<std::string>& args = {});
};

}  // namespace qv::platform
