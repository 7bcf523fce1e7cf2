#pragma once
// The latest pings' statistics per channel slot, as the status displays read them: copied out
// whole. Slot = 0 for sonar subsystem 0, 2 for 20, 4 for 21, 6 for 22, plus the message's
// channel.

#include <array>
#include <cstdint>

#include "common/messages/MessageTypes.h"

namespace qv {

struct StatusSnapshot {
    static constexpr int kSlots = 64;

    std::array<uint32_t, kSlots> pingNumber{};
    std::array<uint32_t, kSlots> peakValue{};  // the latest ping's peak absolute sample value
    std::array<float, kSlots> sampleRate{};     // samples per second
    std::array<float, kSlots> pingPeriod{};     // smoothed time between the slot's pings, ms
    uint32_t gapCount = 0;  // pings, over all slots, whose number did not follow the slot's previous one
};

// The first slot of a sonar subsystem's channels; -1 for a subsystem without slots.
constexpr int statusSlotBase(int subsystem) {
    switch (subsystem) {
    case SubsystemSubBottom: return 0;
    case SubsystemSideScan0: return 2;
    case SubsystemSideScan1: return 4;
    case SubsystemSideScan2: return 6;
    default: return -1;
    }
}

}  // namespace qv
