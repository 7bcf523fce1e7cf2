#include "core/startup/ShutdownSequence.h"

#include <chrono>
#include <thread>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"

namespace qv::startup {

bool ShutdownSequence::run(ExitKind kind) {
    if (ran_) return false;
    ran_ = true;
    if (kind == ExitKind::Close) steps_.saveConfiguration();
    if (kind == ExitKind::SaveSettings) steps_.saveConfigurationAs();
    steps_.postPingOff();
    steps_.stopRecordingAndPlayback();
    steps_.clearStartCount();
    const bool inFlight = steps_.linksStarted();
    if (!inFlight) {
        // No bus ever took a message: a ping-off not taken cannot go out by waiting either.
        if (steps_.pingOffPending()) steps_.reportPingOffLost();
    } else if (!steps_.pingOffPending()) {
        wait_(kAfterRecordingStopMs);
    } else {
        // A ping-off that was not queued is tried again within the same wait, so the sonar
        // is not left transmitting and the sequence takes no longer.
        for (int64_t waited = 0; waited < kAfterRecordingStopMs; waited += kPingOffRetryMs) {
            wait_(kPingOffRetryMs);
            if (steps_.pingOffPending()) steps_.retryPingOff();
        }
        if (steps_.pingOffPending()) steps_.reportPingOffLost();
    }
    steps_.stopBuses();
    if (inFlight) wait_(kAfterBusesStopMs);
    steps_.stopSocketManager();
    // What the subsystems, the frame and the survey store write on their way out is one pass.
    // The configuration saved above is a pass of its own, on disk before the waits.
    settings::IniStore::Batch pass;
    profile_.setApplicationProfile(kScratchProfile);
    steps_.stopAllSubsystems();
    wait_(kAfterSubsystemsStopMs);
    steps_.closeFrame();
    steps_.saveSurveyStore();
    return true;
}

void sleepMs(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qv::startup
