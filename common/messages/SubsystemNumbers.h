#pragma once
// The groups of subsystem numbers (header offset 7) and how they map onto each other: the
// side-scan subsystems 20..22, the interferometric element data 40..42 that belong to them,
// and the motion-tolerant (bathymetric) channels 70..72 that stand in for them.

#include <cstdint>

#include "common/messages/MessageTypes.h"

namespace qv {

constexpr bool isSideScanSubsystem(int s) {
    return s >= SubsystemSideScan0 && s <= SubsystemSideScan2;
}

constexpr bool isElementSubsystem(int s) {
    return s >= SubsystemElements0 && s <= SubsystemElements2;
}

constexpr bool isMotionTolerantSubsystem(int s) {
    return s >= SubsystemBathyChannel0 && s <= SubsystemBathyChannel2;
}

// Pings of these subsystems come as a port and a starboard message.
constexpr bool isPairedSubsystem(int s) {
    return isSideScanSubsystem(s) || isMotionTolerantSubsystem(s);
}

// The side-scan subsystem whose slot in the display a motion-tolerant channel takes;
// SubsystemNone for any other number.
constexpr uint8_t sideScanOfMotionTolerant(int s) {
    return isMotionTolerantSubsystem(s)
               ? static_cast<uint8_t>(s - SubsystemBathyChannel0 + SubsystemSideScan0)
               : uint8_t{SubsystemNone};
}

// The motion-tolerant channel computed from an element subsystem; SubsystemNone otherwise.
constexpr uint8_t motionTolerantOfElements(int s) {
    return isElementSubsystem(s)
               ? static_cast<uint8_t>(s - SubsystemElements0 + SubsystemBathyChannel0)
               : uint8_t{SubsystemNone};
}

// The side-scan subsystem and the motion-tolerant channel of a bathymetry frequency (2 low,
// 3 high, 4 very high); SubsystemNone for any other value.
constexpr uint8_t sideScanOfBathyFrequency(int frequency) {
    return frequency >= 2 && frequency <= 4
               ? static_cast<uint8_t>(SubsystemSideScan0 + frequency - 2)
               : uint8_t{SubsystemNone};
}
constexpr uint8_t motionTolerantOfBathyFrequency(int frequency) {
    return frequency >= 2 && frequency <= 4
               ? static_cast<uint8_t>(SubsystemBathyChannel0 + frequency - 2)
               : uint8_t{SubsystemNone};
}
// The sonar slot of a bathymetry frequency's side-scan: 1 low, 2 high, 3 very high and for
// any other value.
constexpr int bathySlotOfFrequency(int frequency) {
    return frequency == 2 ? 1 : frequency == 3 ? 2 : 3;
}

// The sonar slot of a side-scan subsystem (slot 0 is the sub-bottom); -1 for any other
// number.
constexpr int sideScanSlot(int s) {
    return isSideScanSubsystem(s) ? s - SubsystemSideScan0 + 1 : -1;
}

}  // namespace qv
