#pragma once
// What the recorder reads of the program: the system type and its bathymetry frequency, the
// sonar facade's pinging slots and the general settings' motion-tolerant mode. The
// bathymetry state has not joined the program: its processing mode reads as on.

#include "core/app/SystemType.h"
#include "recording/processor/RecordingContext.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class SonarIF;

class ProgramRecordingContext final : public RecordingContext {
public:
    // Each must outlive the context.
    ProgramRecordingContext(const COkarn2App& app, const SonarIF& sonar, const GeneralSettings& general)
        : app_(app), sonar_(sonar), general_(general) {}

    SystemType systemType() const override;
    int bathyFrequency() const override;
    bool subsystemPings(int slot) const override;
    int bathyProcessingMode() const override { return 1; }
    int motionTolerantMode() const override;

private:
    const COkarn2App& app_;
    const SonarIF& sonar_;
    const GeneralSettings& general_;
};

}  // namespace qv
