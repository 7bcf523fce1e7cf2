#pragma once
// What most of the program's subsystems are built on, for tests that build a few of them
// without a whole program: the application object (with its own settings profile), the
// program clock, the time synchronisation and the general settings. Header-only: a test
// links the libraries it uses.

#include <string>

#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/settings/GeneralSettings.h"

namespace qv::test {

struct ProgramBasics {
    // profilePath: the settings file the subsystems read and write (empty: the registry).
    explicit ProgramBasics(const std::string& profilePath = {}, int systemType = systemTypeNumber(COkarn2App::kInitialSystemType)) {
        app.setProfileName(profilePath);
        app.systemType = SystemType{systemType};
    }

    COkarn2App app;
    ProgramClock clock;
    TimeSyncSettings timeSyncSettings;
    TimeSync timeSync{clock, [this] { return timeSyncSettings.source(); }};
    GeneralSettings general{app, &timeSync, &timeSyncSettings};
};

}  // namespace qv::test
