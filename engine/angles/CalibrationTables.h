#pragma once
// The array calibration of a channel: an ArrayCalibrationMessage (1011) turned into the
// correction table of one side (ChannelState's ArrayCalibration), and the correction of an
// estimated angle from it.

#include "common/messages/SonarMessage.h"
#include "engine/core/ChannelRecords.h"

namespace qv::engine {

// Replaces the tables of the side the message's channel byte names (0 port, 1 starboard; any
// other channel is ignored: false) and keeps the other side's. The mounting directions of the
// channel's parameter block give the order and sign of the corrections. A message whose
// counts are out of range, whose body is shorter than its counts need, or whose first two
// angle points are equal leaves that side without correction. The control dispatcher calls
// it for every channel.
bool applyArrayCalibration(ChannelState& state, const SonarMessage& message);

// theta (radians) corrected by side s's row for smoothing level `level` (1, 3 or 5 as the
// estimation used it): unchanged without tables, when the side has no calibration, when the
// angle falls outside the table, when the level is above 12 or when theta is not finite.
double calibrateAngle(const ArrayCalibration* tables, double theta, int side, int level);

}  // namespace qv::engine
