#pragma once
// The gap filler as configuration management drives it: its "GapFiller" settings are loaded
// into the processor, the start step puts the processor on the displayBus for the side-scan
// subsystem of the program's bathymetry frequency, and the stop step takes it off again
// (it leaves the bus before it goes in any case). Saving has nothing to write.

#include "core/config/Subsystem.h"
#include "display/gapfill/GapFillerDataProcessor.h"

namespace qv {

class COkarn2App;

class GapFiller final : public config::Subsystem {
public:
    static constexpr const char* kSection = "GapFiller";
    static constexpr const char* kManualAltitudeKey = "GFManualAltitudeMeter";
    static constexpr const char* kWindowKey = "GFAltitudeAverageTimeoutSecond";

    // All must outlive the gap filler; parameters may be null (processing counts as off).
    GapFiller(COkarn2App& app, MessageProcessor& displayBus, BathyParameterSource* parameters);
    ~GapFiller() override;
    GapFiller(const GapFiller&) = delete;
    GapFiller& operator=(const GapFiller&) = delete;

    void loadSettings() override;
    void start() override;
    void stop() override;

    GapFillerDataProcessor& processor() { return processor_; }
    bool registered() const { return registered_; }
    // Whether the nadir gap is being filled (the diagnostic window says so).
    bool isGapFillerEnabled() const { return registered_ && processor_.filling(); }

private:
    COkarn2App& app_;
    MessageProcessor& bus_;
    GapFillerDataProcessor processor_;
    bool registered_ = false;  // user-interface thread only
};

}  // namespace qv
