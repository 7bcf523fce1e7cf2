/*
 * Gives the sonar records their starting values: clear every byte, then overwrite the fields that
 * must not start at zero.
 */
#include "core/sonar/SubsystemConfig.h"

#include <cmath>
#include <cstring>

#include "common/numeric/SaturatingInt.h"

namespace qv {

SubsystemConfig::SubsystemConfig() {
    // Must come first, or it would wipe the values below; it also zeroes the three padding bytes
    // after HealthQueryRequest.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    SubSystem = -1;
    RangeOrRate = 1;
    OverallPulsePower = -1.0f;
    for (int i = 0; i < kSonarChannelCount; ++i) {
        ADCGain[i] = -1.0f;
        PulsePower[i] = -1.0f;
        AGC[i] = -1;
        Enable[i] = -1;
    }
    InternalCouplingDecimator = 1;
    ExternalCouplingDecimator = 1;
    CouplingSystem = 20;
    CouplingDecimator = 1;
    DataType = -1;
    PulseMode = -1;
    DirectPath = -1;
    manualPulseOverride = -1;
    PingRateDivisor = 1.0f;
    RetardationFactor = 1.0f;
    ExtendedMode = -1;
}

int SubsystemConfig::pingRatePercent() const {
    // Written as a negated test so that NaN also yields 100; a divisor of 3 gives 33.
    if (!(PingRateDivisor > 0.0f)) return 100;
    return saturatingInt(100.0 / PingRateDivisor, Rounding::Nearest);
}

ResponderConfig::ResponderConfig() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    TriggerRate = 1.0f;
}

}  // namespace qv
