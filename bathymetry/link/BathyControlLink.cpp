/*
 * Runs the control connection as a series of short steps. After a connect, step first works
 * through sendState_, parameters and then options; from then on it reads, and looks for a change
 * to send when nothing arrived. What is due is found by comparing the state's counters and the
 * transmit switch with the values remembered from the last send; these stay put when a send fails,
 * so the change remains due. The four fixed messages are built once and reused.
 */
#include "bathymetry/link/BathyControlLink.h"

#include <cstring>

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr int kMessagesExit = -302;
constexpr int kBufferExit = -303;
constexpr int64_t kFailedParametersPauseMs = 100;
constexpr int64_t kFailedKeepAlivePauseMs = 50;
constexpr int64_t kReadFailurePauseMs = 100;

}  // namespace

BathyControlLink::BathyControlLink(BathyEngineLink& link)
    : BathyLinkThread(link, BathyLink::Control, kBufferBytes, kBufferExit) {
    parameters_ = link.buildMessage(BathyParametersMessage, kBathyParametersBodySize);
    options_ = link.buildMessage(BathyOptionsMessage, kBathyOptionsBodySize);
    reset_ = link.buildMessage(BathyResetMessage, kPathBodySize);
    shutdown_ = link.buildMessage(ShutdownMessage, kShutdownBodySize);
    // The sends dereference these messages without a check, so the program ends here if one could
    // not be built.
    if (!parameters_ || !options_ || !reset_ || !shutdown_)
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", kMessagesExit);
}

void BathyControlLink::begin() {
    BathyLinkThread::begin();
    openSocket(link_.services().network.getSettings().bathyCommand, kBufferBytes, false);
}

// The other remembered counters keep their values, and the opening sends do not touch them, so one
// that still differs goes out again on a quiet pass.
void BathyControlLink::onConnected() {
    sendState_ = SendState::Parameters;
    lastCalibration_ = {-1, -1};
}

bool BathyControlLink::sendParameters() {
    const ProcessingParameterBlock block = link_.services().state.getProcessingBlock();
    std::memcpy(parameters_->body().data(), &block, sizeof block);
    return send(*parameters_, kPutTimeoutMs);
}

bool BathyControlLink::sendOptions() {
    const AuxSensorSelection selection = link_.services().state.getAuxSelection();
    std::memcpy(options_->body().data(), &selection, sizeof selection);
    return send(*options_, kPutTimeoutMs);
}

void BathyControlLink::supervise() {
    idleSupervision(0, kHoldOffMs, 0);
    link_.pause(kPassPauseMs);
}

void BathyControlLink::step() {
    if (sendState_ == SendState::Parameters) {
        // The state advances on success alone, and a new connection starts the sequence from the
        // parameters again.
        if (sendParameters()) sendState_ = SendState::Options;
        else dropConnection(true, kFailedParametersPauseMs);
        return;
    }
    if (sendState_ == SendState::Options) {
        if (sendOptions()) sendState_ = SendState::Quiet;
        else dropConnection(true, kFailedParametersPauseMs);
        return;
    }
    const int n = readMessage();
    if (n > 0) {
        // Keep-alives are answered; step does nothing more with other types.
        if (header().type == KeepAliveMessage && !answerKeepAlive(CommandGet)) {
            dropConnection(true, kFailedKeepAlivePauseMs);
            return;
        }
        supervise();
        return;
    }
    if (n < 0) {
        dropConnection(false, kReadFailurePauseMs);
        supervise();
        return;
    }
    // A connection the engine has not spoken on yet still opens with the parameters and the
    // options: a change sent first would put a second set of parameters before the options.
    if (socket_.hasConnection() && !connected()) {
        markConnected();
        return;
    }
    // Nothing arrived: what changed goes out, one message a pass, without a pause between.
    if (socket_.hasConnection() && sendPendingChange()) return;
    supervise();
}

bool BathyControlLink::sendPendingChange() {
    BathyProcessingState& state = link_.services().state;
    auto sendOrDrop = [&](const SonarMessage& m) {
        if (!send(m, kPutTimeoutMs)) {
            dropConnection(true, kFailedParametersPauseMs);
            return false;
        }
        return true;
    };
    // The counter is read before the block. If it moves from 7 to 8 during the send, 7 is
    // remembered and the next quiet pass sends again, so the change is not lost.
    if (const int32_t count = state.getChangeCount(); count != lastParameters_) {
        if (sendParameters()) lastParameters_ = count;
        else dropConnection(true, kFailedParametersPauseMs);
        return true;
    }
    const int slot = bathySlotOfFrequency(link_.services().app.bathyFrequency);
    // lastSonarOn_ starts at -1, so a switch that reads 0 or 1 causes a reset at the first check.
    if (const int32_t on = link_.services().sonar.getSubsystemConfig(slot).SonarOn; on != lastSonarOn_) {
        if (sendOrDrop(*reset_)) lastSonarOn_ = on;
        return true;
    }
    if (const int32_t count = state.getAuxChangeCount(); count != lastAux_) {
        if (sendOptions()) lastAux_ = count;
        else dropConnection(true, kFailedParametersPauseMs);
        return true;
    }
    if (const int32_t count = state.getResetRequests(); count != lastReset_) {
        if (sendOrDrop(*reset_)) lastReset_ = count;
        return true;
    }
    bool due = false;
    // Both sides may go in one pass. A side without a stored message still takes its count, so it
    // is not looked at again until the counter moves or the link reconnects; a failed send leaves
    // the count and ends the pass.
    for (int side = 0; side < 2; ++side) {
        const int32_t count = state.calibrationCountOf(side);
        if (count == lastCalibration_[static_cast<size_t>(side)]) continue;
        due = true;
        SonarMessagePtr calibration = state.copyCalibrationMessage(side);
        if (calibration && !sendOrDrop(*calibration)) return true;
        lastCalibration_[static_cast<size_t>(side)] = count;
    }
    return due;
}

void BathyControlLink::finish() {
    // The shutdown goes out before the base class finishes the link, and the pause follows just a
    // successful send.
    if (link_.services().state.isLocalProcessor() == 1 && send(*shutdown_, kPutTimeoutMs))
        link_.pauseUnconditionally(kShutdownPauseMs);
    BathyLinkThread::finish();
}

}  // namespace qv
