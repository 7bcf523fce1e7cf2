#pragma once
// What each system type imposes on a sonar slot after its settings were loaded: which slots
// the program controls and a few fixed values. One table in code, read by the settings loader.

#include <cstdint>
#include <optional>

#include "core/app/SystemType.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {

struct SlotRule {
    std::optional<int32_t> present;
    std::optional<int32_t> enableControl;
    std::optional<int32_t> pulseMode;
    std::optional<int32_t> dataType;
    std::optional<int32_t> agc;  // AGC[0] and AGC[1]
    std::optional<int32_t> manualPulseOverride;
    bool pulsePower0 = false;    // PulsePower[0] = 100
    bool pulsePower1 = false;    // PulsePower[1] = 100
    bool overallPower = false;   // OverallPulsePower = 100
    // Survey/team edition: the side-scan range comes from the active survey.
    bool rangeFromSurvey = false;
};

// The rule for a slot (0..3) of a system type; noSaveMode is the survey/team review mode.
SlotRule slotRule(SystemType systemType, int slot, bool noSaveMode);

// Sets the fields the rule names; the others keep what was loaded.
void applySlotRule(const SlotRule& rule, SubsystemConfig& config);

}  // namespace qv
