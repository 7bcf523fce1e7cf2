#pragma once
// Starting the bathymetry engine on this computer. The engine holds the presence of its window
// title ("Sondrel", or "Bathy Not a Release" for a test build) while its window is open; the
// engine program is "sondrel" lying next to our own executable, never looked up elsewhere.
// Tests inject a launcher of their own.

#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv {

class EngineLauncher {
public:
    virtual ~EngineLauncher() = default;
    // Whether an engine window is open.
    virtual bool engineRunning() = 0;
    // Starts the engine; false when it could not be started.
    virtual bool launch() = 0;
};

class CompanionEngineLauncher final : public EngineLauncher {
public:
    static constexpr const char* kProgram = "sondrel";
    static constexpr const char* kTitle = "Sondrel";
    static constexpr const char* kTestTitle = "Bathy Not a Release";

    // folder: where the engine program lies; empty: the folder of our own executable.
    explicit CompanionEngineLauncher(std::string folder = {}) : folder_(std::move(folder)) {}
    // Reaps the engines it started that have ended (none is killed: the engine ends on the
    // ShutdownMessage the link sends).
    ~CompanionEngineLauncher() override;

    bool engineRunning() override;
    bool launch() override;
    int launches() const;

private:
    void reap();

    std::string folder_;
    mutable std::mutex mutex_;
    std::vector<pid_t> started_;
    int launches_ = 0;
};

// Holds the engine's start while the program's own windows are being shown: a window the
// window manager maps later goes in front of those mapped before it, so an engine started
// before the main window is shown opens behind it (maximised, the main window hides it whole).
// While held, a launch is only noted; release() starts the engine then, unless one runs.
// Not held, it launches at once. Any thread.
class HeldEngineLauncher final : public EngineLauncher {
public:
    explicit HeldEngineLauncher(EngineLauncher& launcher) : launcher_(launcher) {}

    bool engineRunning() override { return launcher_.engineRunning(); }
    // False while held: nothing started yet.
    bool launch() override;
    void hold();
    // Ends the hold; returns whether a noted launch started the engine.
    bool release();
    // Ends the hold without starting what was noted (a start-up that ends the program).
    void forget();

private:
    EngineLauncher& launcher_;
    std::mutex mutex_;
    bool held_ = false;
    bool noted_ = false;
};

}  // namespace qv
