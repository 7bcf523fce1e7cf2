#pragma once
// What the display window needs of the sonar interface: its periodic update, which sends the
// changed sonar settings, and the pulse-table change counters of the subsystem slots.

#include <cstdint>

namespace qv {

class SonarTickLink {
public:
    virtual ~SonarTickLink() = default;
    virtual void update() = 0;
    virtual uint32_t pulseTableVersion(int slot) const = 0;
};

}  // namespace qv
