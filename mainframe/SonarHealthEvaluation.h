#pragma once
// The sonar's health as the main frame judges it every 4 s (the status update calls
// evaluate): the health block of the sonar's last health reply, the command link, the
// bathymetry engine's input checks and the tow-link modem. It does not write panes; it opens,
// shows and hides the frame's diagnostic and warning windows through HealthWindows.
//
// The model's group (a frame trait) chooses the checks; a model outside the three groups is
// never judged. While the command link is down the sonar's host is pinged so that the
// diagnostic window can tell a missing network from an unreachable host. A diagnostic window
// shown for a new overflow stays on screen (the latch) until the operator's "Done"; one shown
// for a fault alone hides at the first healthy evaluation.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/engineresults/EngineStatusBodies.h"
#include "core/thread/WorkerThread.h"
#include "core/sonar/SubsystemConfig.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/SonarHealthFields.h"
#include "navigation/sensors/ModemScreenParser.h"

namespace qv {

class COkarn2App;
class GeneralSettings;

// The echo layer's result (a reply's sequence, or a negative errno) as the diagnostic windows
// read it: 0 for a host that answered, -10060 for a time-out, -10065 for an unreachable host
// or network, every other error unchanged.
inline constexpr int32_t kPingTimedOut = -10060;
inline constexpr int32_t kPingUnreachable = -10065;
int32_t storedPingResult(int echoResult);

// What the evaluation does with the frame's windows.
class HealthWindows {
public:
    virtual ~HealthWindows() = default;
    virtual bool isOpen(ChildRow row) const = 0;
    // A warning: keep-open flag set, made with the frame as owner, shown.
    virtual void openWarning(ChildRow row) = 0;
    // The depth warning's end: destroyed, its flag cleared.
    virtual void closeWarning(ChildRow row) = 0;
    // A diagnostic window: made when missing, given the overflow alert, shown when hidden.
    virtual void showDiagnostic(ChildRow row, bool overflowAlert) = 0;
    // Hidden when it exists and is visible (never destroyed).
    virtual void hideDiagnostic(ChildRow row) = 0;
};

struct SonarHealthSources {
    std::function<SubsystemConfig(int slot)> subsystem;
    std::function<SonarHealthBytes()> healthBlock;
    std::function<bool()> commandLinkUp;
    // The sonar command connection's host.
    std::function<std::string()> commandHost;
    // One ICMP echo to a host: the echo layer's result.
    std::function<int(std::string_view host)> ping;
    std::function<void(int32_t)> storePingResult;
    // The echo waits up to 200 ms for its reply; the running program pings on a thread of its
    // own so that the window does not stall every 4 s while the sonar is away (a new ping
    // starts only when the last one has answered). False: on the caller's thread.
    bool pingOnWorker = false;
    // The engine check status of the last engine message 3062 (zeros before the first).
    std::function<EngineCheckStatus()> engineCheck;
    // The tow-link modem's status and link figures (ModemConsoleMonitor::getStatus).
    std::function<int(ModemLinkFigures*)> modemStatus;
};

class SonarHealthEvaluation {
public:
    static constexpr int kModemLowestRate = 4000;
    static constexpr float kModemLowestSnr = 10.0f;
    static constexpr int kHighestWatchedModemPort = 17;

    // The application (system type, bathymetry frequency, the overflow count last seen, the
    // depth warning's acknowledgement) and the settings must outlive the evaluation.
    SonarHealthEvaluation(COkarn2App& app, const GeneralSettings& general, SonarHealthSources sources,
                          HealthWindows& windows);

    void evaluate();

    // Set when a diagnostic window was shown for a new overflow: no diagnostic window is then
    // hidden automatically. The windows' "Done" clears it, the Diagnostic Information command
    // sets or clears it.
    bool diagnosticWindowShown() const { return diagnosticWindowShown_; }
    void setDiagnosticWindowShown(bool shown) { diagnosticWindowShown_ = shown; }
    // The depth warning's "Done": it is not opened again until the sonar facade clears the
    // acknowledgement (when the command link's state changes).
    void acknowledgeDepthWarning();
    // Whether the tow-link modem is watched (from the first evaluation after the General
    // settings were loaded with a port of 1..17).
    bool modemAttached() const { return modemAttached_; }
    // The roll or sound velocity input warning's "Done": it is not opened again while its input
    // stays missing (its count keeps rising), only after the input came back and was lost again.
    void dismissInputWarning(ChildRow row);
    // Whether the engine missed its roll or sound velocity input at the last evaluation that
    // judged them (its count still rising), whether or not the warning is open.
    bool engineInputMissing() const { return rollMissing_ || soundVelocityMissing_; }
    // The stale sound-speed and attitude counts last acted on.
    uint32_t lastStaleSoundSpeed() const { return lastStaleSoundSpeed_; }
    uint32_t lastStaleAttitude() const { return lastStaleAttitude_; }

private:
    void checkEngineInputs();
    struct WatchedInput {
        uint32_t& last;
        bool& dismissed;
        bool& missing;
    };
    void watchInput(uint32_t count, WatchedInput input, ChildRow row);
    bool modemProblem() const;
    void pingCommandHost();

    COkarn2App& app_;
    const GeneralSettings& general_;
    SonarHealthSources sources_;
    HealthWindows& windows_;
    bool diagnosticWindowShown_ = false;
    bool modemAttached_ = false;
    uint32_t lastStaleSoundSpeed_ = 0;
    uint32_t lastStaleAttitude_ = 0;
    bool rollDismissed_ = false;
    bool soundVelocityDismissed_ = false;
    bool rollMissing_ = false;
    bool soundVelocityMissing_ = false;
    // Last: joined (at most one echo's time-out) before the sources it calls are gone.
    WorkerThread pingWorker_;
};

}  // namespace qv
