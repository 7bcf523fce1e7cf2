/*
 * Carries each option-file change through to the sonar facade or the bathymetry state and keeps no
 * copy here, so a later read shows what those objects hold.
 */
#include "apps/quorvane/SonarAuvTargets.h"

#include "bathymetry/state/BathyProcessingState.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

void SonarAuvTargets::switchProcessingOff(bool alsoSaved) {
    bathymetry_.changeParameters([alsoSaved](BathyParameters& p) {
        p.block.Processing = 0;
        // Without alsoSaved, processingCopy keeps its earlier value and only the block's flag is
        // cleared.
        if (alsoSaved) p.processingCopy = 0;
    });
}

config::AuvSlotSettings SonarAuvTargets::slot(int index) const {
    const SubsystemConfig c = sonar_.getSubsystemConfig(index);
    return {c.RangeOrRate, c.PingRate, {c.PulsePower[0], c.PulsePower[1]}};
}

void SonarAuvTargets::setSlot(int index, const config::AuvSlotSettings& settings) {
    // Assigns just these four fields, leaving the rest of the slot's configuration as the facade
    // handed it in.
    sonar_.changeSlot(index, [&](SubsystemConfig& c) {
        c.RangeOrRate = settings.rangeOrRate;
        c.PingRate = settings.pingRate;
        c.PulsePower[0] = settings.pulsePower[0];
        c.PulsePower[1] = settings.pulsePower[1];
    });
}

void SonarAuvTargets::startPinging(int flagBit) {
    sonar_.transmitState().setPinging(TransmitState::frequencyBit(flagBit), true);
}

}  // namespace qv
