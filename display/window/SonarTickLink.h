#pragma once
// What the display window needs of the sonar interface: the pulse-table change counters of the
// subsystem slots. (The sonar facade runs its own heartbeat: the display tick sends nothing.)

#include <cstdint>

namespace qv {

class SonarTickLink {
public:
    virtual ~SonarTickLink() = default;
    virtual uint32_t pulseTableVersion(int slot) const = 0;
};

}  // namespace qv
