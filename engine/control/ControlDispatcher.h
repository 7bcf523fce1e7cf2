#pragma once
// Applies the control messages the main program sends, one at a time in arrival order, to the
// engine's shared records: shutdown (25), array calibration (1011), reset (1047), processing
// parameters (3031) and auxiliary sensor options (3034). It sends no reply. A message shorter
// than what it is read for is ignored.

#include <functional>

#include "common/messages/SonarMessage.h"
#include "engine/core/ChannelRecords.h"
#include "engine/core/EngineRecords.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine {

class ControlDispatcher {
public:
    // Fills one channel state's calibration tables from a calibration message.
    using CalibrationApplier = std::function<void(ChannelState& state, const SonarMessage& message)>;

    static constexpr uint32_t kSpacingOffset = 36;
    static constexpr float kMinSpacing = 0.00001f;
    static constexpr float kMaxSpacing = 0.1f;

    ControlDispatcher(EngineRecords& records, SituationState& situation, CalibrationApplier applyCalibration = {});

    void dispatch(const SonarMessage& message);

private:
    void shutdown();
    void arrayCalibration(const SonarMessage& message);
    void reset();
    void parameters(const SonarMessage& message);
    void options(const SonarMessage& message);

    EngineRecords& records_;
    SituationState& situation_;
    CalibrationApplier applyCalibration_;
};

}  // namespace qv::engine
