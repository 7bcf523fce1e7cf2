#pragma once
// The start-up sequence of the program: program clock and timer, start-up INI file and base
// folder, "systemType.ncf" and admission, title and single instance, main frame and its
// title, settings files, command line, loading and starting the subsystems, display channels
// and windows, and only then the buses and sonar links, followed by the command-line action
// and the per-type window state.
//
// Runs once on the user-interface thread. The title claim it takes (the presence registry)
// lasts as long as this object, which the program keeps until it ends.

#include <string>

#include "core/startup/CommandLine.h"
#include "core/startup/StartupFiles.h"
#include "platform/PresenceRegistry.h"

namespace qv {
class COkarn2App;
class ProgramClock;
}  // namespace qv

namespace qv::startup {

class StartupHost;

enum class StartupResult {
    Run,       // enter the message loop
    QuietEnd,  // end without a message (another copy runs, or a window could not be made)
    Exit,      // the fatal-exit service was asked to end the process with exitCode
    // A termination signal arrived during start-up: the rest was left out, and the program
    // ends through its exit sequence ("Don't Save Settings") as it would once running.
    Terminated,
};

struct StartupOutcome {
    StartupResult result = StartupResult::Run;
    int exitCode = 0;
};

inline constexpr int kResourceErrorExitCode = -101;
inline constexpr int kNoSurveyExitCode = -102;
inline constexpr int kBusErrorExitCode = -103;  // the message buses could not be started

class ApplicationStartup {
public:
    // startupFile: the start-up INI file that names the base folder (Windows text).
    ApplicationStartup(COkarn2App& app, ProgramClock& clock, StartupHost& host,
                       std::string startupFile = std::string(kStartupProfile))
        : app_(app), clock_(clock), host_(host), startupFile_(std::move(startupFile)) {}

    StartupOutcome run(const CommandLine& commandLine);

    const std::string& baseFolder() const { return baseFolder_; }
    bool startedMinimised() const { return startedMinimised_; }
    bool playbackStarted() const { return playbackStarted_; }

private:
    StartupOutcome exitWith(const std::string& caption, const std::string& text, int code);

    COkarn2App& app_;
    ProgramClock& clock_;
    StartupHost& host_;
    std::string startupFile_;
    std::string baseFolder_;
    platform::PresenceHandle titleClaim_;
    bool startedMinimised_ = false;
    bool playbackStarted_ = false;
};

}  // namespace qv::startup
