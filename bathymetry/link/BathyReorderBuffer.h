#pragma once
// Puts the engine's per-side bathymetry results back into ping order before they go on the
// bus. The engine's angle workers finish the two sides of a ping, and the pings, in any
// order; a result is released when it is the other side of the ping last released, or the
// first side of the next ping. Others wait in 32 slots sorted by ping number; once 31 slots
// are in use the smallest is released anyway, so a ping that never completes is skipped.
//
// The slots in use are the first used() ones: no ping number marks a slot empty, so ping
// number 0 is a ping like any other. Belongs to the data reader thread alone.

#include <array>
#include <cstdint>
#include <functional>

#include "common/messages/SonarMessage.h"

namespace qv {

class BathyReorderBuffer {
public:
    static constexpr int kSlots = 32;
    static constexpr int kForceRelease = 31;

    // Takes one result of ping number `ping`; release is called, in order, with every result
    // that may go now (the given one among them or not). A result with no room is freed.
    void take(int32_t ping, SonarMessagePtr message, const std::function<void(SonarMessagePtr)>& release);
    // Empties the slots and starts over (last released ping -1).
    void clear();

    int used() const { return used_; }
    int64_t lastReleased() const { return last_; }
    bool halfPingReleased() const { return half_; }

private:
    struct Slot {
        int32_t ping = 0;
        SonarMessagePtr message;
    };

    void store(int32_t ping, SonarMessagePtr message);
    // The next result that may go, or none.
    SonarMessagePtr next();

    std::array<Slot, kSlots> slots_;
    int used_ = 0;
    int64_t last_ = -1;
    bool half_ = false;
};

}  // namespace qv
