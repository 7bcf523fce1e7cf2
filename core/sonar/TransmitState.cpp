#include "core/sonar/TransmitState.h"

namespace qv {

void TransmitState::setPinging(uint32_t mask, bool on) {
    if (on) pingFlags_.fetch_or(mask);
    else pingFlags_.fetch_and(~mask);
}

uint32_t TransmitState::applyPingFlags() {
    // One read: the value recorded is the value the caller lays out.
    const uint32_t flags = pingFlags();
    appliedPingFlags_.store(flags);
    return flags;
}

bool TransmitState::applySinglePulse() {
    const bool single = singlePulseDisplay();
    appliedSinglePulse_.store(single ? 1 : 0);
    return single;
}

}  // namespace qv
