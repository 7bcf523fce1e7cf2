#pragma once
// The angle estimation plugged into the engine: every angle worker gets its own
// AngleProcessor over LAPACK, reading the calibration of its channel, and the control
// dispatcher applies each array calibration message to every channel with
// applyArrayCalibration.

#include "apps/sondrel/SondrelProgram.h"

namespace qv::engine {

// `options` with the angle finders and the calibration applier filled in.
SondrelProgram::Options withAngleProcessing(SondrelProgram::Options options = {});

}  // namespace qv::engine
