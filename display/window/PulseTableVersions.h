#pragma once
// What the display tick reads of the sonar: the pulse-table change counters of the subsystem
// slots, so a transmit page refills its pulse list when the sonar reported a new table. The
// tick only reads them: what reaches the sonar is the facade's own business (its sends and its
// heartbeat).

#include <cstdint>

namespace qv {

class PulseTableVersions {
public:
    virtual ~PulseTableVersions() = default;
    virtual uint32_t pulseTableVersion(int slot) const = 0;
};

}  // namespace qv
