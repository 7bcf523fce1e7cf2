#include "bathymetry/link/BathyInterfaceProcessor.h"

#include <cstring>

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/link/BathyInterfaceProcessorPost.h"
#include "bathymetry/link/BathyTvgRule.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

namespace {

// The ping's centre frequency in kHz: start and end frequency are 20-bit values, their low 16
// bits at header offsets 126 and 128, their common high 4 bits in bits 0..3 of the word at 16.
bool centreFrequency(const SonarMessage& m, double& kHz) {
    const auto body = m.body();
    if (body.size() < 130) return false;
    uint16_t word16 = 0, start = 0, end = 0;
    std::memcpy(&word16, body.data() + 16, 2);
    std::memcpy(&start, body.data() + 126, 2);
    std::memcpy(&end, body.data() + 128, 2);
    const uint32_t high = static_cast<uint32_t>(word16 & 0x0F) << 16;
    kHz = (static_cast<double>(high | start) + static_cast<double>(high | end)) / 200.0;
    return true;
}

bool isForwardedSensorMessage(uint16_t type) {
    switch (type) {
        case NmeaTextMessage:
        case AttitudeMessage:
        case PressureSensorMessage:
        case AltimeterMessage:
        case SensorMessage2080:
        case DvlMessage:
        case SensorMessage2091:
            return true;
        default:
            return false;
    }
}

}  // namespace

BathyInterfaceProcessor::BathyInterfaceProcessor(BathyEngineLink& link) : link_(link) {
    const BathyLinkServices& s = link.services();
    if (s.app.traits().remoteTopside) {
        link.startStatusPoller();
    } else if (s.app.bathyFrequency != 0 && link.startLinkThreads() == 0) {
        bus_ = &s.network.sonarInputBus();
        bus_->addObserver(this);
    }
    if (s.app.bathyFrequency != 0) post_ = std::make_unique<BathyInterfaceProcessorPost>(s);
}

BathyInterfaceProcessor::~BathyInterfaceProcessor() {
    link_.requestStop();
    if (bus_) bus_->removeObserver(this);
    post_.reset();
}

void BathyInterfaceProcessor::stop() { link_.requestStop(); }

void BathyInterfaceProcessor::process(const SonarMessage* message, int32_t source, int32_t) {
    const BathyLinkServices& s = link_.services();
    if (!message || s.app.bathyFrequency == 0) return;
    if (source < MessageSourceSonarData || source > MessageSourcePlayback) return;
    bool reevaluate = false;
    if (source == MessageSourcePlayback) {
        reevaluate = inputKind_ != 1;
        inputKind_ = 1;
    } else if (source != MessageSourceSensor) {
        reevaluate = inputKind_ != 2;
        inputKind_ = 2;
    }
    // Most of the bus's traffic is for others: the type decides before anything is read.
    const uint16_t type = message->header.type;
    if (type == SonarDataMessage && isElementSubsystem(message->header.subsystem)) {
        if (s.state.processingMode() != 0) takePing(*message, reevaluate);
        return;
    }
    if (type == BathyResetMessage) {
        if (s.state.getParameters().arrayInfoFromFiles == 0) s.state.clearArrayInformation();
        s.state.requestEngineReset();
        return;
    }
    if (!isForwardedSensorMessage(type)) return;
    // With processing off they still go while a slot pings.
    bool wanted = s.state.processingMode() != 0;
    for (int slot = 1; slot <= 3 && !wanted; ++slot) wanted = s.sonar.getSubsystemConfig(slot).SonarOn != 0;
    if (wanted) forward(*message);
}

void BathyInterfaceProcessor::takePing(const SonarMessage& message, bool reevaluate) {
    const BathyLinkServices& s = link_.services();
    double kHz = 0;
    // Empty frequency fields give 0 kHz: no measurement, so the band stays as it is.
    if (centreFrequency(message, kHz) && kHz > 0) {
        const float known = s.state.getArrayFrequency();
        if (known > 1.2 * kHz || known < 0.8 * kHz || reevaluate) s.state.setFrequency(static_cast<float>(kHz));
    }
    applyTvgSource(s.state, s.displaySettings, s.app.bathyFrequency, true);
    forward(message);
}

void BathyInterfaceProcessor::forward(const SonarMessage& message) {
    SonarMessagePtr copy = copyMessage(message);
    if (!copy) return;
    // A stalled engine holds this bus back rather than losing pings, until the link stops or
    // drops: the copy is offered again as soon as the queue made room, at the latest every
    // kRetryMs.
    while (link_.queueToEngine(std::move(copy)) == BathyEngineLink::kQueueFull) {
        if (link_.stopRequested() || !link_.linkUp()) return;
        link_.waitForRoom(kRetryMs);
    }
}

}  // namespace qv
