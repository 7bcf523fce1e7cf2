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

}  // namespace qv
