#pragma once
// What the pages and the main frame's commands use of the sonar facade: copies of a slot's
// settings record, writing a changed copy back, and the update that sends what changed at
// once, and the transmit flags the display layouts follow. Every change follows one pattern: copy, change, write back, update; a change of two
// slots writes both before the one update.

#include <cstdint>

#include "core/sonar/PulseEntry.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {

class SonarIF;

class SonarAccess {
public:
    virtual ~SonarAccess() = default;
    virtual SubsystemConfig getSubsystemConfig(int slot) const = 0;
    virtual void setSubsystemConfig(const SubsystemConfig& config, int slot) = 0;
    virtual void update() = 0;
    // Sets or clears transmit flags (bit 0 side-scan low, 1 high, 2 very high pinging).
    virtual void setPinging(uint32_t mask, bool on) = 0;
    // The pulses the sonar reported for a slot; none before the sonar answered.
    virtual PulseListSnapshot getPulseList(int slot) const = 0;
};

// The program's sonar facade.
class SonarIFAccess final : public SonarAccess {
public:
    explicit SonarIFAccess(SonarIF& sonar) : sonar_(sonar) {}
    SubsystemConfig getSubsystemConfig(int slot) const override;
    void setSubsystemConfig(const SubsystemConfig& config, int slot) override;
    void update() override;
    void setPinging(uint32_t mask, bool on) override;
    PulseListSnapshot getPulseList(int slot) const override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
