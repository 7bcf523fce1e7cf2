#pragma once
// What the pages and the main frame's commands use of the sonar facade: copies of a slot's
// settings record, writing a changed copy back, and the update that sends what changed at
// once, and what the sonar is asked to transmit as the display layouts follow it. Every change
// of a slot follows one pattern: copy, change, write back, update; a change of two slots writes
// both before the one update.

#include <cstdint>

#include "core/sonar/PulseEntry.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/sonar/TransmitState.h"

namespace qv {

class SonarIF;

class SonarAccess {
public:
    virtual ~SonarAccess() = default;
    virtual SubsystemConfig getSubsystemConfig(int slot) const = 0;
    virtual void setSubsystemConfig(const SubsystemConfig& config, int slot) = 0;
    virtual void update() = 0;
    // What the sonar is asked to transmit, as the display layouts follow it (the facade's).
    virtual TransmitState& transmitState() = 0;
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
    TransmitState& transmitState() override;
    PulseListSnapshot getPulseList(int slot) const override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
