/*
 * Supplies the starting parameter blocks of the channel records and exchanges calibration tables
 * under a lock, so a worker holds either the old table or the new one, whole.
 */
#include "engine/core/ChannelRecords.h"

namespace qv::engine {

// Fields not named here are zero through the empty braces; the same holds for the defaults below.
ProcessingParameterBlock channelParametersDefaults() {
    ProcessingParameterBlock b{};
    b.PortInstallAngle = 30.0f;
    b.StbdInstallAngle = 30.0f;
    b.PortElementSpacing = 0.0032512f;
    b.StbdElementSpacing = 0.0032512f;
    b.BoxcarFilterLength = 0.5f;
    return b;
}

ProcessingParameterBlock channelStateDefaults() {
    ProcessingParameterBlock b{};
    b.PortInstallAngle = 30.0f;
    b.StbdInstallAngle = 30.0f;
    b.maxProcessRange = 75.0f;
    b.MinProcessingRange = 0.5f;
    b.MaxAltitude = 50.0f;
    b.MinAltitude = -5.0f;
    b.PortElementSpacing = 0.00315f;
    b.StbdElementSpacing = 0.00315f;
    b.AutoAmplitudeSensitivity = 1.4f;
    b.SNRImprovementLevels = 3;
    b.MaxCrossTrackAverage = 0.1f;
    b.AmplitudeThreshold = 320;
    b.MinQualityFactor = 0.75f;
    b.MaxOutputAngle = 100.0f;
    b.SpikeFilterZDelta = 2.0f;
    b.AveragingStartAngle = 20.0f;
    b.SNRThreshold = 12;
    return b;
}

// The returned pointer shares ownership, so the tables stay alive for the caller even if they are
// replaced meanwhile.
std::shared_ptr<const ArrayCalibration> ChannelState::calibration() const {
    std::lock_guard lock(mutex_);
    return calibration_;
}

void ChannelState::setCalibration(std::shared_ptr<const ArrayCalibration> tables) {
    // Declared outside the locked block so that it is destroyed after the mutex is released.
    std::shared_ptr<const ArrayCalibration> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(calibration_);
        calibration_ = std::move(tables);
    }
    // The old tables go when their last reader lets go, outside the lock.
}

}  // namespace qv::engine
