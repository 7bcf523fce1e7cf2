#pragma once
// The arithmetic behind the sonar commands, as pure functions: command values, sample
// counts per system type, automatic pulse selection and the trigger coupling ratio.

#include <cstdint>

#include "core/app/SystemType.h"
#include "core/sonar/PulseEntry.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {


// PingRateMessage value: trunc(PingRate x 1000).
int32_t pingRateCommandValue(const SubsystemConfig& config);
// RangeMessage value: the range x 1000, scaled by PingRateDivisor x RetardationFactor while
// the divisor lies in 1..4.
int32_t rangeCommandValue(const SubsystemConfig& config);
// PulsePowerMessage value of one transducer: trunc(PulsePower x OverallPulsePower / 100 x 10).
int32_t pulsePowerCommandValue(float pulsePower, float overallPulsePower);

struct SampleCountValues {
    uint32_t start = 0;
    uint32_t window = 0;      // made even
    uint32_t bufferSize = 0;  // twice the window, or 250000 for a window of 0
    bool adcWindowFirst = false;  // slot 0 of types 49 and 64 sends its ADC window first
};
inline constexpr uint32_t kDefaultSampleBufferSize = 250000;

// The SampleCountMessage values of a slot. adcRate is the sonar's reported rate x 1000;
// soundSpeed the water sound speed in m/s. A sound speed that is not positive gives no
// samples rather than a division by zero.
SampleCountValues sampleCountValues(SystemType systemType, int slot, const SubsystemConfig& config,
                                    int32_t adcRate, float soundSpeed);

// Automatic pulse selection: the index of the pulse to use for range (metres) under the two
// pulse-count limit codes, or -1 when no entry qualifies.
int autoSelectPulse(const PulseList& entries, float range, int32_t multiPulseLimit,
                    int32_t autoPulseLimit);

struct CouplingParty {
    int slot = 0;
    int32_t rangeOrRate = 1;
    float pingRate = 0.0f;
};
// Ping ratio of a slave to its trigger master, at least 1. masterPulseCount: the pulse count
// of the master's selected pulse (1 without one); slot0Pulse: slot 0's selected pulse or
// null. A ratio that would divide by a zero or negative rate, or is not finite, is 1.
int32_t couplingRatio(const CouplingParty& master, const CouplingParty& slave,
                      int masterPulseCount, const PulseEntry* slot0Pulse);

}  // namespace qv
