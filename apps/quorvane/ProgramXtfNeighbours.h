#pragma once
// What the XTF writers read of the program: the system type, the sonar's serial number and
// sub-bottom pulse identifier from the system information in force, and the "General" water
// sound speed and event number.

#include "core/app/SystemType.h"
#include "recording/xtf/XtfNeighbours.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class SystemInfoStore;

class ProgramXtfNeighbours final : public XtfNeighbours {
public:
    // Each must outlive this object.
    ProgramXtfNeighbours(const COkarn2App& app, const SystemInfoStore& systemInfo, GeneralSettings& general)
        : app_(app), systemInfo_(systemInfo), general_(general) {}

    SystemType systemType() const override;
    XtfSystemFacts systemFacts() const override;
    XtfGeneralFacts generalFacts() const override;

private:
    const COkarn2App& app_;
    const SystemInfoStore& systemInfo_;
    GeneralSettings& general_;
};

}  // namespace qv
