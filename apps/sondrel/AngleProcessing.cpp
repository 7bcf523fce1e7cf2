/*
 * Fills two engine hooks with factories and callbacks that receive the channel state on each call,
 * so nothing is shared between angle finders here.
 */
#include "apps/sondrel/AngleProcessing.h"

#include <memory>

#include "engine/angles/AngleProcessor.h"
#include "engine/angles/CalibrationTables.h"
#include "engine/dsp/DSPLibLapack.h"

namespace qv::engine {

// Replaces both hooks even if the caller set them; onShutdownStep passes through unchanged.
SondrelProgram::Options withAngleProcessing(SondrelProgram::Options options) {
    options.angleFinders = [](ChannelState& state) -> std::unique_ptr<AngleFinder> {
        return std::make_unique<AngleProcessor>(std::make_unique<DSPLibLapack>(), &state);
    };
    options.applyCalibration = [](ChannelState& state, const SonarMessage& message) {
        applyArrayCalibration(state, message);
    };
    return options;
}

}  // namespace qv::engine
