#pragma once
// A way out to the sonar for a component whose commands must reach the sonar after the
// setting changes made before them: each command goes after the facade sent every change asked
// so far (SonarIF::sendAskedThen). The multi-pulse calibration posts through it, so a frequency
// switched on or off, or a pulse chosen, reaches the sonar before the calibration command that
// follows it (opening, Done and the frequency choice of the pulse calibration windows, the
// pulse choice of the SAS transmit page). The facade's own sends never go through it: they
// would wait on themselves.

#include "core/sonar/SonarCommandSink.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

class SonarCommandsAfterChanges final : public SonarCommandSink {
public:
    // Both must outlive it.
    SonarCommandsAfterChanges(SonarIF& sonar, SonarCommandSink& commands) : sonar_(sonar), commands_(commands) {}

    int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override {
        return sonar_.sendAskedThen(
            [&] { return commands_.postSonarCommand(type, commandType, subsystem, channel, body); });
    }

private:
    SonarIF& sonar_;
    SonarCommandSink& commands_;
};

}  // namespace qv
