#pragma once
// What the target export reads and where it sends: the "General" keys "TargetLogging" and
// "TargetWindow", a copy of the navigation settings, a copy of the recording control and the
// target link's queue (which takes ownership of every message handed to it). The program's
// wiring fills them from its own records; tests pass their own.

#include <cstdint>
#include <functional>

#include "common/messages/SonarMessage.h"
#include "navigation/settings/NavSettings.h"
#include "core/settings/StorageControl.h"

namespace qv {

struct TargetExportSettings {
    bool logging = false;  // "TargetLogging" == 1
    int32_t window = 200;  // "TargetWindow": rows or columns around the click
};

struct TargetExportServices {
    std::function<TargetExportSettings()> settings;
    std::function<NavSettings()> navigation;
    std::function<StorageControl()> storage;
    // Takes ownership of the message whatever it returns.
    std::function<int(SonarMessagePtr)> send;
};

}  // namespace qv
