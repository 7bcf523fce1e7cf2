/*
 * Judges the sonar's health on each call of evaluate and opens, shows or hides windows to match. A
 * pass gathers a fault and an overflow flag from the link state and the decoded health block, adds
 * the modem's state, and ends by settling one diagnostic window. The input and depth warnings are
 * handled apart from it, with dismissals remembered between passes. While the link is down, the
 * command host is pinged and the result handed to a store function.
 */
#include "mainframe/SonarHealthEvaluation.h"

#include <cerrno>

#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

int32_t storedPingResult(int echoResult) {
    // A reply's sequence number says only that the host answered.
    if (echoResult >= 0) return 0;
    if (echoResult == -ETIMEDOUT) return kPingTimedOut;
    if (echoResult == -EHOSTUNREACH || echoResult == -ENETUNREACH) return kPingUnreachable;
    return echoResult;
}

SonarHealthEvaluation::SonarHealthEvaluation(COkarn2App& app, const GeneralSettings& general, SonarHealthSources sources,
                                             HealthWindows& windows)
    : app_(app), general_(general), sources_(std::move(sources)), windows_(windows) {}

// evaluate opens the depth warning only while this flag is 0; a window that is already open is not
// closed here.
void SonarHealthEvaluation::acknowledgeDepthWarning() {
    app_.sonarStatusFlag.store(1);
}

void SonarHealthEvaluation::checkEngineInputs() {
    const int pingingSlot = app_.bathyFrequency == 2 ? 1 : 2;
    const bool pinging = sources_.subsystem && sources_.subsystem(pingingSlot).SonarOn != 0;
    if (!pinging || !sources_.engineCheck) return;
    const EngineCheckStatus check = sources_.engineCheck();
    // A count that rose while not pinging opens its warning once pinging starts.
    watchInput(check.attitudeAgePings, {lastStaleAttitude_, rollDismissed_, rollMissing_}, ChildRow::RollWarning);
    watchInput(check.soundSpeedAgePings, {lastStaleSoundSpeed_, soundVelocityDismissed_, soundVelocityMissing_},
               ChildRow::SoundVelocityWarning);
}

void SonarHealthEvaluation::watchInput(uint32_t count, WatchedInput input, ChildRow row) {
    // The count rises with every ping processed without the input, so while the input stays
    // missing it differs at every evaluation. A warning the operator ended with "Done" stays
    // closed for as long as that lasts (the input is still missing, and says so elsewhere); an
    // evaluation that finds the count still is the input back, and the next loss is told again.
    if (count == input.last || count == 0) {
        input.dismissed = false;
        input.missing = false;
        return;
    }
    // Starting from 0, counts of 3, 6, 6 and 9 open the warning at 3, leave it closed at the first
    // 6 if dismissed, clear the dismissal at the repeated 6, and open it again at 9.
    input.last = count;
    input.missing = true;
    if (!input.dismissed && !windows_.isOpen(row)) windows_.openWarning(row);
}

void SonarHealthEvaluation::dismissInputWarning(ChildRow row) {
    if (row == ChildRow::RollWarning) rollDismissed_ = true;
    if (row == ChildRow::SoundVelocityWarning) soundVelocityDismissed_ = true;
}

bool SonarHealthEvaluation::modemProblem() const {
    if (!modemAttached_ || !sources_.modemStatus) return false;
    ModemLinkFigures figures;
    const int status = sources_.modemStatus(&figures);
    // The link figures count only at status 0, where an uplinkRate of exactly 4000 and an
    // uplinkSnr of exactly 10 still pass. Statuses 3 to 6 are problems by themselves.
    if (status == 0) return figures.uplinkRate < kModemLowestRate || figures.uplinkSnr < kModemLowestSnr;
    return status >= 3 && status <= 6;
}

void SonarHealthEvaluation::pingCommandHost() {
    if (!sources_.ping || !sources_.storePingResult) return;
    std::string host = sources_.commandHost ? sources_.commandHost() : std::string();
    // The lambda holds its own copies of the two functions and the host, so it reads no member of
    // this object when it runs on the worker thread.
    auto exchange = [ping = sources_.ping, store = sources_.storePingResult, host = std::move(host)] {
        store(storedPingResult(ping(host)));
        return 0;
    };
    if (!sources_.pingOnWorker) {
        exchange();
        return;
    }
    if (pingWorker_.running()) return;  // the last echo is still waiting for its reply
    pingWorker_.clear();
    pingWorker_.start("SonarPing", 0, std::move(exchange));
}

void SonarHealthEvaluation::evaluate() {
    const HealthGroup group = frameTraits(app_.systemType.load()).health.group;
    if (group == HealthGroup::None) return;
    const bool bathymetric = group == HealthGroup::Bathymetric;
    const bool subBottom = group == HealthGroup::SubBottom;
    const bool linkUp = sources_.commandLinkUp && sources_.commandLinkUp();
    const SonarHealthFields block =
        linkUp && sources_.healthBlock ? SonarHealthFields::decode(sources_.healthBlock()) : SonarHealthFields{};
    bool fault = false;
    bool overflow = false;

    if (bathymetric) {
        checkEngineInputs();
        if (linkUp) {
            for (uint8_t state : block.portStates)
                if (state != 0 && state != 1 && state != 12) fault = true;
            // The depth bit is in this mask but not in kCommonFaults, so a bathymetric sonar above
            // its minimum depth counts as faulty here and can still reach the depth warning
            // further down.
            if (block.faultFlags & health::kBathymetricFaults) fault = true;
        }
    }

    if (!linkUp) {
        pingCommandHost();
        auto on = [this](int slot) { return sources_.subsystem && sources_.subsystem(slot).SonarOn != 0; };
        // A lost link is a fault only when a slot that matters to the group has its sonar switched
        // on; with those slots off, the lost link alone raises nothing.
        if (subBottom ? on(0) : (on(1) || on(2))) fault = true;
    } else if (block.temperature > health::kHighestHealthyTemperature || block.flagsA != 0 ||
               block.temperatureState != 0 || (block.timeStatus & 0xF0) != 0 ||
               (block.faultFlags & health::kCommonFaults) != 0) {
        fault = true;
    } else if (!subBottom && (block.faultFlags & health::kAboveMinimumDepth) != 0) {
        if (!windows_.isOpen(ChildRow::FishOutOfWater) && app_.sonarStatusFlag.load() == 0)
            windows_.openWarning(ChildRow::FishOutOfWater);
    } else {
        const uint32_t last = static_cast<uint32_t>(app_.shownStatus.load());
        if (block.overflowCount != last) {
            // The first count after the unknown marker only sets the baseline: 5 is stored
            // silently, and a later 6 raises the alert. Passes that take an earlier branch leave
            // the stored count alone, so a change is noticed at the next pass that gets here.
            overflow = block.overflowCount != 0 && last != health::kUnknownOverflowCount;
            app_.shownStatus.store(static_cast<int32_t>(block.overflowCount));
        }
        if (!subBottom && windows_.isOpen(ChildRow::FishOutOfWater)) windows_.closeWarning(ChildRow::FishOutOfWater);
    }

    const int modemPort = general_.HalvernPort.load();
    ChildRow diagnostic = ChildRow::DiagnosticInfoSonar;
    bool problem = fault || overflow;
    if (modemPort != 0) {
        diagnostic = ChildRow::DiagnosticInfoHalvern;
        if (!modemAttached_) {
            if ((general_.flags.load() & GeneralSettings::kLoaded) != 0 && modemPort <= kHighestWatchedModemPort)
                modemAttached_ = true;
        } else if (modemProblem()) {
            problem = true;
        }
    }
    if (problem) {
        // An overflow is seen in one pass only, because its count is then stored; the latch keeps
        // the next healthy pass from hiding the window.
        if (overflow) diagnosticWindowShown_ = true;
        windows_.showDiagnostic(diagnostic, overflow);
    } else if (!diagnosticWindowShown_) {
        windows_.hideDiagnostic(diagnostic);
    }
}

}  // namespace qv
