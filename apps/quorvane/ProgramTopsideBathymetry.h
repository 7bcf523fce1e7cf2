#pragma once
// The bathymetry state as the topside links reach it: the processing switch and the swath a
// peer sets, the whole record a remote topside sends, and what the data output reads of it
// (the processing, the sounding mask of "OutputFilters", the processing flags).

#include "bathymetry/state/BathyProcessingState.h"
#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"

namespace qv {

class ProgramTopsideBathymetry final : public topside::TopsideBathyState, public topside::BathyOutputStateSource {
public:
    explicit ProgramTopsideBathymetry(BathyProcessingState& state) : state_(state) {}

    uint16_t processing() const override { return state_.getProcessingBlock().Processing; }
    uint16_t savedProcessing() const override { return state_.getParameters().processingCopy; }
    // One field each, changed in one step: a dialog's change made meanwhile is kept.
    void setProcessing(uint16_t value) override {
        state_.changeParameters([value](BathyParameters& p) { p.block.Processing = value; });
    }
    float swathWidth() const override { return state_.getParameters().MaxSwath; }
    void setSwathWidth(float metres) override {
        state_.changeParameters([metres](BathyParameters& p) { p.MaxSwath = metres; });
        state_.applySwathToDisplays();
    }
    // A remote topside's whole record: stored, then every record goes to the engine again
    // (parameters, options, both calibration records and an engine reset).
    void takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) override {
        state_.setParameters(BathyParameters::fromBytes(record));
        state_.touch();
    }
    topside::BathyOutputState outputState() const override {
        const BathyParameters p = state_.getParameters();
        return {.processing = static_cast<int16_t>(p.block.Processing),
                .soundingMask = p.OutputFilters,
                .processingFlags = p.block.ProcessingFlags};
    }

private:
    BathyProcessingState& state_;
};

}  // namespace qv
