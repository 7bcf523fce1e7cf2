#include "core/sonarif/SonarIF.h"

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/app/SonarTraits.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonar/SonarCalculations.h"

namespace qv {

namespace {

// Pause after the trigger coupling commands, so the sonar has taken the new master before the
// slots' own commands follow.
constexpr int64_t kCouplingSettleMs = 10;


// The slots whose rate change re-selects the pulse, by sonar family.
int reselectSlotCount(int family) {
    switch (family) {
    case 3: return 1;
    case 4:
    case 5: return 2;
    case 6:
    case 7: return 3;
    default: return 0;
    }
}

// PulseReselect value that asks a slot to choose its pulse again at its next pass.
constexpr int32_t kReselectPending = 2;

}  // namespace

SonarIF::SonarIF(const SonarIFDeps& deps) : deps_(deps) {
    SonarControllerDeps c{deps.commands, deps.app, deps.general, *this, deps.sonarInputBus,
                          deps.bathymetry, &transmit_};
    controller_ = std::make_unique<SonarController>(c);
}

int SonarIF::postAfterChanges(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                              std::span<const uint8_t> body) {
    return sendAskedThen([&] { return deps_.commands.postSonarCommand(type, commandType, subsystem, channel, body); });
}

int SonarIF::forwardAfterChanges(const SonarMessage& message) {
    return sendAskedThen([&] { return deps_.commands.forwardSonarMessage(message); });
}

SonarIF::~SonarIF() {
    if (commandBus_) commandBus_->removeObserver(controller_.get());
}

void SonarIF::attach(MessageProcessor& commandBus) {
    if (commandBus_) return;
    commandBus_ = &commandBus;
    commandBus.addObserver(controller_.get());
}

int SonarIF::getSubsystemCount() const {
    std::lock_guard lock(mutex_);
    return subsystemCount_;
}

int32_t SonarIF::updateMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

uint32_t SonarIF::flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

int SonarIF::saveFlag(int slot) const {
    std::lock_guard lock(mutex_);
    return saveFlags_[sonarSlot(slot)];
}

void SonarIF::heartbeat() {
    std::lock_guard pass(updateMutex_);
    // This pass sends every difference: the asks made so far are answered by it.
    sendAsked_.store(false);
    passes_.fetch_add(1);
    applyPendingPortCorrection();
    followSubBottomPermission();
    keepDualFrequencyMode();
    if (updateMode() == kModeVehicle)
        updateVehicle();
    else
        updateNormal();
}

void SonarIF::setSubBottomTransmitPermission(std::function<bool()> allowed) {
    std::lock_guard pass(updateMutex_);
    subBottomAllowed_ = std::move(allowed);
    subBottomWasAllowed_ = true;
}

void SonarIF::followSubBottomPermission() {
    if (!subBottomAllowed_) return;
    const bool allowed = subBottomAllowed_();
    const bool withdrawn = subBottomWasAllowed_ && !allowed;
    subBottomWasAllowed_ = allowed;
    if (!withdrawn) return;
    // The slot's own state decides: the toolbar may have switched the sub-bottom on since any
    // page last looked.
    changeSlotRecord(0, [](SubsystemConfig& c) {
        if (c.SonarOn == 0) return false;
        c.SonarOn = 0;
        return true;
    });
}

void SonarIF::keepDualFrequencyMode() {
    // The dual-frequency sonar runs both frequencies in the survey mode of its mode slot: a
    // mode the other slot got elsewhere (a loaded file, a peer) is brought back. A mode slot
    // whose configuration state is -1 leaves the mode to the sonar.
    const SonarTraits& traits = deps_.app.traits();
    if (traits.pageFamily != PageFamily::TransmitDashelMP) return;
    const int modeSlot = traits.dualModeRule == DualModeRule::LowFrequencyOnly ? 1 : 2;
    const SubsystemConfig mode = controller_->getSubsystemConfig(modeSlot);
    if (mode.PulseReselect == -1) return;
    changeSlotRecord(modeSlot == 1 ? 2 : 1, [&mode](SubsystemConfig& c) {
        if (c.AutoPulseLimit == mode.AutoPulseLimit && c.PulseMode == mode.PulseMode) return false;
        c.AutoPulseLimit = mode.AutoPulseLimit;
        c.PulseMode = mode.PulseMode;
        return true;
    });
}

void SonarIF::askSend() {
    // The first ask since the last send wakes the sender; later ones ride on it.
    if (!sendAsked_.exchange(true) && deps_.wakeSend) deps_.wakeSend();
}

bool SonarIF::sendAsked() {
    if (!sendAsked_.exchange(false)) return false;
    return sendUnsent();
}

bool SonarIF::sendUnsent() {
    std::lock_guard pass(updateMutex_);
    // A link that came or went since the last heartbeat is the heartbeat's: it runs the
    // connect sequence and then sends the whole configuration anyway.
    const int32_t seen = controller_->lastSeenTransitions();
    const int32_t transitions = deps_.commandLinkTransitions();
    if (transitions != seen) return false;
    if (updateMode() == kModeVehicle) {
        updateVehicle();
        return true;
    }
    if ((transitions & 1) == 0 || connection_.load() != SonarConnection::Configured) return false;
    return sendDifferences(seen, transitions, false);
}

void SonarIF::applyPendingPortCorrection() {
    // The controller found the sonar's data on the command link; correcting the ports
    // recreates the links, which only this thread may do.
    if (!deps_.applyPortCorrection) return;
    if (const auto correction = controller_->takePendingPortCorrection()) deps_.applyPortCorrection(*correction);
}

void SonarIF::postConnectQueries() {
    SonarCommandSink& out = deps_.commands;
    out.postSonarCommand(SystemTableMessage, CommandGet, SubsystemSonarSystem, 0, {});
    for (uint16_t type : {SystemInfoMessage, ArrayChoicesMessage, SonarIdentityMessage,
                          HeaveInversionMessage, OnePpsEdgeMessage})
        out.postSonarCommand(type, CommandGet, 0, 0, {});
}

void SonarIF::updateNormal() {
    COkarn2App& app = deps_.app;
    // What this pass acts on is handed over at its end only if no reconnect request moved it
    // meanwhile (see handOverTransitions).
    const int32_t seen = controller_->lastSeenTransitions();
    const int32_t transitions = deps_.commandLinkTransitions();
    const bool linkUp = (transitions & 1) != 0;
    bool forced = false;

    // 1. A new link state: start the connect sequence again.
    if (transitions != seen) {
        forced = true;
        connection_.store(SonarConnection::Down);
        app.dataArrived.store(0);
        app.sonarStatusFlag.store(0);
        if (linkUp) {
            postConnectQueries();
            connection_.store(SonarConnection::Queried);
        }
    }
    // 2. One tick between the queries and the full configuration.
    const SonarConnection connection = connection_.load();
    if (connection == SonarConnection::Waited) {
        connection_.store(SonarConnection::Configured);
        forced = true;
    } else if (connection == SonarConnection::Queried) {
        connection_.store(SonarConnection::Waited);
    }

    // 3. Automatic recording.
    autoRecord();

    sendDifferences(seen, transitions, forced);
}

bool SonarIF::sendDifferences(int32_t seen, int32_t transitions, bool forced) {
    const bool linkUp = (transitions & 1) != 0;
    // 4. Nothing changed and nothing forced: done.
    const int32_t changes = controller_->configChangeCount();
    if (changes != lastApplied_) refreshLocalSystemInfo(controller_->getSubsystemConfig(1));
    if (changes == lastApplied_ && !forced) return false;

    // 5. Only a running link gets commands.
    controller_->handOverTransitions(seen, transitions);
    if (!linkUp || connection_.load() != SonarConnection::Configured) return false;

    // 6.
    lastApplied_ = changes;

    // 7. A changed rate or transmission re-selects the pulses of the family's slots.
    reselectOnRateChange();

    // 8. Automatic trigger coupling.
    const int32_t triggerChanges = controller_->triggerSelectionChangeCount();
    if (triggerChanges != lastTriggerChanges_) {
        lastTriggerChanges_ = triggerChanges;
        pendingCoupling_ = true;
    }
    TriggerSelection trigger = controller_->getSelectedSubsystem();
    if (trigger.AutoTriggering && (pendingCoupling_ || forced)) {
        pendingCoupling_ = false;
        std::array<SubsystemConfig, kSonarSlotCount> slots;
        for (int s = 0; s < kSonarSlotCount; ++s) {
            slots[s] = controller_->getSubsystemConfig(s);
            if (s > 0) controller_->markPulseReselect(s, kReselectPending);
        }
        // While nobody transmits the chosen master leads, so a sonar whose subsystems are
        // all off at connect (as every settings load leaves them) is still coupled.
        int active = activeSubsystem(slots, trigger);
        if (active < 0) active = trigger.TriggerMaster;
        const int master = active == SubsystemSubBottom ? 0 : sideScanSlot(active);
        if (master >= 0) {
            controller_->sendUncoupled(master);
            for (int s = 0; s < kSonarSlotCount; ++s)
                if (s != master) controller_->sendCoupling(master, s);
        }
        if (deps_.pause) deps_.pause(kCouplingSettleMs);
    }

    // 9, 10. The slots in use, then the responder.
    const int count = getSubsystemCount();
    for (int s = 0; s < count; ++s)
        if (controller_->slotInUse(s)) controller_->applySubsystemConfig(s, forced);
    controller_->applyResponderConfig(forced);
    return true;
}

void SonarIF::refreshLocalSystemInfo(const SubsystemConfig& slot1) {
    if (slot1.HealthQueryRequest == 0 && deps_.systemInfo) deps_.systemInfo->refreshFromSettings();
}

void SonarIF::reselectOnRateChange() {
    const int n = reselectSlotCount(deps_.app.sonarFamily);
    if (n == 0) return;
    bool changed = false;
    for (int s = 1; s <= n; ++s) {
        SubsystemConfig cur = controller_->getSubsystemConfig(s);
        SubsystemConfig last = controller_->getLastSentConfig(s);
        changed = changed || cur.SonarOn != last.SonarOn || cur.PingRate != last.PingRate;
    }
    if (!changed) return;
    // Marked only in slots in use: marking must not put an unused slot in use.
    for (int s = 1; s <= n; ++s) controller_->markPulseReselect(s, kReselectPending);
}

int SonarIF::activeSubsystem(const std::array<SubsystemConfig, kSonarSlotCount>& slots,
                             const TriggerSelection& trigger) const {
    auto on = [&](int s) { return slots[s].SonarOn != 0; };
    const int master = trigger.TriggerMaster;
    if (master == SubsystemSubBottom && on(0)) return master;
    if (sideScanSlot(master) > 0 && on(sideScanSlot(master))) return master;
    const int frequency = deps_.app.bathyFrequency;
    if (frequency == 3 && on(2)) return 21;
    if (frequency == 4 && on(3)) return 22;
    for (int s = 1; s <= 3; ++s)
        if (on(s)) return 19 + s;
    if (on(0)) return 0;
    return -1;
}

void SonarIF::autoRecord() {
    StorageIF* storage = deps_.storage;
    if (!storage) return;
    COkarn2App& app = deps_.app;
    const bool fresh = app.sonarSettingsFresh.load() != 0;
    const bool whenPinging = app.recordWhenPinging.load() != 0;
    if (!fresh && !whenPinging) return;
    bool transmitting = false;
    for (int s = 0; s < kSonarSlotCount; ++s)
        transmitting = transmitting || controller_->getSubsystemConfig(s).SonarOn != 0;
    const int binning = deps_.binning ? deps_.binning->binningMethod.load() : 0;

    // One step on the storage object: nothing of the facade is held meanwhile.
    storage->modifyControl([&](StorageControl& control) {
        if (fresh) {
            if (control.recordCommand == RecordCommandRecord) return false;
            control.setRecordCommand(true, false, 0);
        } else if (transmitting && control.recordCommand != RecordCommandRecord) {
            control.setRecordCommand(true, app.traits().recordsBathymetry, binning);
        } else if (!transmitting && control.recordCommand == RecordCommandRecord) {
            control.setRecordCommand(false, false, 0);
        } else {
            return false;
        }
        return true;
    });
}

void SonarIF::updateVehicle() {
    COkarn2App& app = deps_.app;
    const int32_t seen = controller_->lastSeenTransitions();
    const int32_t transitions = deps_.commandLinkTransitions();
    const bool linkUp = (transitions & 1) != 0;
    const bool linkChanged = transitions != seen;
    const int count = getSubsystemCount();

    // 1. A new link state.
    if (linkChanged) {
        if (deps_.binning) deps_.binning->markChanged();
        app.sonarStatusFlag.store(0);
        if (linkUp) {
            controller_->sendVehicleConnect();
            if (deps_.vehicle) controller_->sendBathyProcessingState(deps_.vehicle->bathyParameters());
            for (int s = 0; s < count; ++s) {
                if (!controller_->slotInUse(s)) continue;
                SubsystemConfig c = controller_->getSubsystemConfig(s);
                int32_t value = kPulseListQueryValue;
                uint8_t body[sizeof value];
                std::memcpy(body, &value, sizeof value);
                deps_.commands.postSonarCommand(PulseTableMessage, CommandGet,
                                                static_cast<uint8_t>(c.SubSystem), 0, body);
            }
        }
    }

    // 2. The bottom-track state of display channel 0.
    if (deps_.vehicle) {
        std::array<float, 2> track = deps_.vehicle->trackState();
        int32_t source = deps_.general.TrackSource.load();
        if (linkChanged || !lastTrackState_ || *lastTrackState_ != track || lastTrackSource_ != source) {
            lastTrackState_ = track;
            lastTrackSource_ = source;
            controller_->sendDisplayTrackState(track[0], track[1], source);
        }
    }

    // 3. The navigation values the vehicle takes over.
    GeneralSettings& g = deps_.general;
    NavigationOverride nav{g.SpeedOverride.load() != 0, g.AltitudeOverride.load() != 0,
                           g.WaterSoundSpeed.load(), g.ManualBottom.load(), g.ManualSpeed.load()};
    if (linkChanged || !lastNavigation_ || *lastNavigation_ != nav) {
        lastNavigation_ = nav;
        controller_->sendNavigationOverride(nav);
    }

    // 4. Pulse selection and summaries of the slots in use.
    const int32_t changes = controller_->configChangeCount();
    if (changes != lastApplied_ || linkChanged) {
        if (changes != lastApplied_) refreshLocalSystemInfo(controller_->getSubsystemConfig(1));
        for (int s = 0; s < count; ++s) {
            if (!controller_->slotInUse(s)) continue;
            controller_->selectPulse(s, linkChanged);
            controller_->sendSubsystemSummary(s);
        }
        if (linkChanged && controller_->slotInUse(0)) {
            SubsystemConfig c0 = controller_->getSubsystemConfig(0);
            if (c0.EnableControl && !fixedText(c0.Pulse).empty())
                deps_.commands.postSonarCommand(PulseCalibrationMessage, CommandGet, 0, 0, {});
        }
        controller_->handOverTransitions(seen, transitions);
        lastApplied_ = changes;
    }

    // 5. Transmit levels.
    for (int s = 0; s < count; ++s) {
        if (!controller_->slotInUse(s)) continue;
        SubsystemConfig c = controller_->getSubsystemConfig(s);
        // A slot whose subsystem number is not a sonar subsystem sends nothing.
        if (!isSonarSubsystem(c.SubSystem)) continue;
        const int transducers = std::clamp<int32_t>(c.Transducers, 0, kSonarChannelCount);
        for (int t = 0; t < transducers; ++t) {
            if (!linkChanged && c.PulsePower[t] == lastPulsePower_[s][t] &&
                c.OverallPulsePower == lastOverallPower_[s])
                continue;
            const int32_t value = pulsePowerCommandValue(c.PulsePower[t], c.OverallPulsePower);
            uint8_t body[sizeof value];
            std::memcpy(body, &value, sizeof value);
            deps_.commands.postSonarCommand(PulsePowerMessage, CommandSet,
                                            static_cast<uint8_t>(c.SubSystem),
                                            static_cast<uint8_t>(t), body);
            lastPulsePower_[s][t] = c.PulsePower[t];
        }
        lastOverallPower_[s] = c.OverallPulsePower;
    }
}

}  // namespace qv
