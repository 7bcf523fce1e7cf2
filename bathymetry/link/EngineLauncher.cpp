/*
 * Starts the engine program and remembers its process ids, so that ended children are collected at
 * the next launch or on destruction. The held launcher wraps another one and turns a launch during
 * the hold into a note, which release() acts on and forget() discards.
 */
#include "bathymetry/link/EngineLauncher.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/wait.h>

#include "platform/CompanionLauncher.h"
#include "platform/PresenceRegistry.h"

namespace qv {

CompanionEngineLauncher::~CompanionEngineLauncher() { reap(); }

bool CompanionEngineLauncher::engineRunning() {
    return platform::PresenceRegistry::isHeld(kTitle) || platform::PresenceRegistry::isHeld(kTestTitle);
}

bool CompanionEngineLauncher::launch() {
    // reap() locks mutex_ itself, so it has to run before the lock below is taken.
    reap();
    const std::string folder = folder_.empty() ? platform::CompanionLauncher::ownFolder() : folder_;
    const platform::LaunchResult r = platform::CompanionLauncher::launchFrom(folder, kProgram);
    if (!r.ok()) return false;
    std::lock_guard lock(mutex_);
    started_.push_back(r.pid);
    ++launches_;
    return true;
}

int CompanionEngineLauncher::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

bool HeldEngineLauncher::launch() {
    {
        std::lock_guard lock(mutex_);
        if (held_) {
            noted_ = true;
            return false;
        }
    }
    return launcher_.launch();
}

void HeldEngineLauncher::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

bool HeldEngineLauncher::release() {
    bool noted = false;
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        // Taking and clearing the note in one locked step lets only one release() act on it; the
        // launch itself runs outside the lock.
        noted = std::exchange(noted_, false);
    }
    return noted && !launcher_.engineRunning() && launcher_.launch();
}

void HeldEngineLauncher::forget() {
    std::lock_guard lock(mutex_);
    held_ = false;
    noted_ = false;
}

void CompanionEngineLauncher::reap() {
    std::lock_guard lock(mutex_);
    std::erase_if(started_, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed; ECHILD means there is no
        // such child left to wait for.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace qv
