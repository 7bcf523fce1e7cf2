#pragma once
// What the sonar facade's vehicle update reads: the bottom-track state of display channel 0
// and the bathymetry parameters of the bathymetry state.

#include "bathymetry/state/BathyProcessingState.h"
#include "core/sonarif/SonarIF.h"
#include "display/store/DisplaySettings.h"

namespace qv {

class ProgramVehicleState final : public VehicleStateSource {
public:
    ProgramVehicleState(const DisplaySettings& store, const BathyProcessingState& bathymetry)
        : store_(store), bathymetry_(bathymetry) {}

    std::array<float, 2> trackState() const override {
        const DisplayChannelSettings channel = store_.getChannel(0);
        return {channel.TrackThreshold, channel.Holdoff};
    }
    std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override {
        return bathymetry_.getParameters().bytes();
    }

private:
    const DisplaySettings& store_;
    const BathyProcessingState& bathymetry_;
};

}  // namespace qv
