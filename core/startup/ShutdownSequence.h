#pragma once
// The orderly end of the program, the same for every way out of the main frame: closing it
// (or "E&xit") first saves the settings to the last-used file, "E&xit / Save Settings" to a
// file the operator chooses, "Exit / &Don't Save Settings" saves nothing. Then: ping-off for
// every subsystem the program controls, recording and playback stopped, the subsystems counted
// as stopping (threads waiting while the program runs give up), the buses stopped, the socket
// manager stopped, the settings profile switched to a scratch file (so nothing written
// while the subsystems stop lands in a real settings file), the subsystems stopped, the
// frame closed, the survey store saved. The pauses let what is in flight drain: ping-off
// reaching the sonar, the last records reaching their files.

#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::settings {
class Profile;
}

namespace qv::startup {

enum class ExitKind {
    Close,             // window closed, "E&xit": save to the last-used file
    SaveSettings,      // "E&xit / Save Settings": save to a file the operator chooses
    DontSaveSettings,  // "Exit / &Don't Save Settings", and the termination signals
};

inline constexpr std::string_view kScratchProfile = ".\\temp.ini";
inline constexpr int64_t kAfterRecordingStopMs = 500;
// A ping-off the commandBus did not take is tried again this often during the wait after it.
inline constexpr int64_t kPingOffRetryMs = 50;
inline constexpr int64_t kAfterBusesStopMs = 1000;
inline constexpr int64_t kAfterSubsystemsStopMs = 1000;

class ShutdownSteps {
public:
    virtual ~ShutdownSteps() = default;
    virtual void saveConfiguration() = 0;    // to the last-used file
    virtual void saveConfigurationAs() = 0;  // to a file the operator chooses
    virtual void postPingOff() = 0;          // every subsystem the program controls
    // Whether ping-off commands are left that the commandBus did not take; retrying them; and
    // reporting those that never went out (the sonar may still be transmitting).
    virtual bool pingOffPending() const { return false; }
    virtual void retryPingOff() {}
    virtual void reportPingOffLost() {}
    virtual void stopRecordingAndPlayback() = 0;
    // The subsystems' start count to 0: the loops that wait while the program runs give up.
    virtual void clearStartCount() = 0;
    // Whether the buses and the sonar links were started. Start-up ended by a termination
    // signal before it started them: nothing is in flight to drain, and the pauses after the
    // ping-off and after the buses stop are left out (the end comes within seconds of the
    // signal, at any point of the start).
    virtual bool linksStarted() const { return true; }
    // sonarInputBus, displayBus, commandBus, in that order.
    virtual void stopBuses() = 0;
    virtual void stopSocketManager() = 0;
    virtual void stopAllSubsystems() = 0;
    virtual void closeFrame() = 0;
    // Last: the survey/team edition's store writes "survey.ini" and the active survey's time.
    virtual void saveSurveyStore() {}
};

class ShutdownSequence {
public:
    using Wait = std::function<void(int64_t ms)>;

    // wait blocks the calling (user-interface) thread; tests pass one that records. profile is
    // the program's, switched to the scratch file before the subsystems stop.
    ShutdownSequence(ShutdownSteps& steps, settings::Profile& profile, Wait wait)
        : steps_(steps), profile_(profile), wait_(std::move(wait)) {}

    // Runs the whole sequence once; later calls do nothing (a second close while the first
    // is running, a signal arriving during the exit). Returns whether this call ran it.
    bool run(ExitKind kind);
    bool ran() const { return ran_; }
    void setWait(Wait wait) { wait_ = std::move(wait); }

private:
    ShutdownSteps& steps_;
    settings::Profile& profile_;
    Wait wait_;
    bool ran_ = false;
};

// A wait on the real clock, for the program.
void sleepMs(int64_t ms);

}  // namespace qv::startup
