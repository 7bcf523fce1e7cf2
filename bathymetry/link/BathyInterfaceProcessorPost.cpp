#include "bathymetry/link/BathyInterfaceProcessorPost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/PingValues.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/BathyBinningSettings.h"

namespace qv {

namespace {

constexpr float kMinBinSize = 0.1f, kMaxBinSize = 4.0f;
constexpr float kMinSwath = 10.0f, kMaxSwath = 800.0f;

}  // namespace

BathyInterfaceProcessorPost::BathyInterfaceProcessorPost(const BathyLinkServices& services) : services_(services) {
    altitudeAverage_.setWindow(kAverageWindowSeconds);
    services_.network.displayBus().addObserver(this);
}

BathyInterfaceProcessorPost::~BathyInterfaceProcessorPost() { services_.network.displayBus().removeObserver(this); }

void BathyInterfaceProcessorPost::process(const SonarMessage* message, int32_t, int32_t) {
    if (!message || services_.app.bathyFrequency == 0) return;
    switch (message->header.type) {
        case SonarDataMessage: {
            if (message->header.subsystem != sideScanOfBathyFrequency(services_.app.bathyFrequency) || soundSpeed_ <= 0)
                return;
            const auto body = message->body();
            if (body.size() < 120) return;
            uint16_t word16 = 0, countLow = 0;
            uint32_t intervalNs = 0;
            std::memcpy(&word16, body.data() + 16, 2);
            std::memcpy(&countLow, body.data() + 114, 2);
            std::memcpy(&intervalNs, body.data() + 116, 4);
            const uint32_t samples = (static_cast<uint32_t>(word16 & 0x0F00) << 8) | countLow;
            range_ = static_cast<float>(samples * (intervalNs / 1e9) * (soundSpeed_ * 0.5));
            return;
        }
        case BathyEnvironmentMessage:
            // The engine passes a sensor's sound speed on with its valid bit: it is taken only
            // within the speeds a ping's is, or the range and with it the bin size would
            // follow any number.
            if (const auto c = bathyEnvironmentSoundSpeed(message->body()); c && isUsableSoundSpeed(*c))
                soundSpeed_ = *c;
            return;
        case BathyAltitudeMessage:
            takeAltitude(*message);
            return;
        case BathyResetMessage:
            altitudeAverage_.clear();
            return;
        default:
            return;
    }
}

void BathyInterfaceProcessorPost::takeAltitude(const SonarMessage& message) {
    BathyBinningSettings& binning = services_.binning;
    if (binning.AutoDistanceBinningDepth.load() == 0) {
        altitudeAverage_.clear();
        return;
    }
    const std::optional<BathyAltitude> altitude = bathyAltitude(message.body());
    // The engine passes the altimeter's reading on with its valid bit whatever its value: one
    // that is not a height above the seafloor (negative, zero, NaN, infinite) stays out of the
    // average, or the bin size, the swath and MaxCrossTrackAverage would follow it to the engine.
    if (!altitude || !std::isfinite(altitude->metres) || altitude->metres <= 0) return;
    const double average = altitudeAverage_.add(altitude->seconds, altitude->nanoseconds, altitude->metres);
    if (!std::isfinite(average) || range_ * 0.85 < average) return;
    const double raw = binning.EnableMaxSwathGate.load() != 0
                           ? binning.maxSwathGate.load() * average * 0.125
                           : std::sqrt(double(range_) * range_ - average * average) * 0.25;
    // std::clamp passes NaN on: a size that is no number changes neither the settings nor the
    // engine's block.
    if (!std::isfinite(raw)) return;
    const float binSize = std::clamp(static_cast<float>(std::floor(raw) / 100.0), kMinBinSize, kMaxBinSize);
    const float swath = std::clamp(binSize * 400.0f * 2.0f, kMinSwath, kMaxSwath);
    if (binSize != binning.distanceBinSize.load() || swath != binning.swathWidth.load()) {
        binning.distanceBinSize = binSize;
        binning.swathWidth = swath;
        binning.markChanged();
    }
    // The engine link's thread changes one field in one step: a dialog's change made meanwhile is kept.
    services_.state.changeParameters([binSize](BathyParameters& p) {
        if (binSize == p.block.MaxCrossTrackAverage) return false;
        p.block.MaxCrossTrackAverage = binSize;
        return true;
    });
}

}  // namespace qv
