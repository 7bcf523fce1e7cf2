#pragma once
// The per-channel records of the engine: channel k's pair is used by processing worker k.
//   ChannelParameters: the parameter block the altitude detection reads (channel 0).
//   ChannelState: the parameter block the angle estimation reads, with the array
//   calibration tables that calibration messages fill.
// The control dispatcher rewrites them while workers read them: blocks are copied whole under
// a lock, and a calibration is swapped in as a whole new table.

#include <array>
#include <memory>
#include <mutex>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "engine/core/LockedValue.h"

namespace qv::engine {

// Defaults before the first parameter message; Processing is 0 (disabled) in both.
ProcessingParameterBlock channelParametersDefaults();
ProcessingParameterBlock channelStateDefaults();

struct ChannelParameters {
    LockedValue<ProcessingParameterBlock> block{channelParametersDefaults()};
};

// One side's angle correction: row 0 the angle points in radians, row L = 1..12 the
// corrections of the sets of smoothing level L; a step of 0 means no correction.
struct SideCalibration {
    static constexpr int kRows = 13;
    static constexpr int kPoints = 400;
    std::array<std::array<double, kPoints>, kRows> table{};
    double step = 0.0;
    double offset = 0.0;
};

struct ArrayCalibration {
    std::array<SideCalibration, 2> sides{};  // 0 port, 1 starboard
};

class ChannelState {
public:
    LockedValue<ProcessingParameterBlock> block{channelStateDefaults()};

    // The tables in force; null while no calibration applies (all zero). A reader keeps the
    // pointer for the ping it processes.
    std::shared_ptr<const ArrayCalibration> calibration() const;
    void setCalibration(std::shared_ptr<const ArrayCalibration> tables);
    // Zero tables and values: no correction until the next calibration message.
    void clearCalibration() { setCalibration(nullptr); }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ArrayCalibration> calibration_;
};

}  // namespace qv::engine
