#pragma once
// The bathymetry state as the topside links reach it: the processing switch and the swath a
// peer sets, the whole record a remote topside sends, and what the data output reads of it
// (the processing, the sounding mask of "OutputFilters", the processing flags).

#include <string>
#include <vector>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/net/RefusalLog.h"
#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"

namespace qv {

class ProgramTopsideBathymetry final : public topside::TopsideBathyState, public topside::BathyOutputStateSource {
public:
    // Where a peer's record holds numbers outside their ranges, the line naming them goes
    // through refusals (the program's log of what it turns away: one line a minute, the count
    // held back said in the next); none: a log of its own on the standard error.
    explicit ProgramTopsideBathymetry(BathyProcessingState& state, net::RefusalLog* refusals = nullptr)
        : state_(state), refusals_(refusals ? *refusals : ownRefusals_) {}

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
    // (parameters, options, both calibration records and an engine reset). Each number is
    // held to its range as a settings file's would be: one outside keeps the value in force,
    // in the same step, and is named.
    void takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) override {
        const BathyParameters arrived = BathyParameters::fromBytes(record);
        std::vector<OutsideField> outside;
        state_.changeParameters([&](BathyParameters& p) {
            BathyParameters held = arrived;
            outside = holdBathyParameters(held, p);
            p = held;
        });
        if (!outside.empty())
            refusals_.sayAbout("held: the bathymetry parameters a topside peer sent",
                               "the bathymetry parameters a topside peer sent hold " + outsideFieldsText(outside));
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
    net::RefusalLog ownRefusals_;  // where none is given
    net::RefusalLog& refusals_;
};

}  // namespace qv
