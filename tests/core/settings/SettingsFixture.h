#pragma once
// A fresh settings file as the profile of the test's own application object, with the
// program clock and the time synchronisation the settings stores hand their keys to.

#include <string>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class SettingsFixture : public TempDirTest {
protected:
    void SetUp() override {
        path = tmp.file("settings.ini");
        app.setProfileName(path);
    }
    void useFile(const std::string& text) { tmp.write("settings.ini", text); }
    std::string fileValue(const char* section, const char* key) {
        return settings::IniStore::global().read(path, section, key).value_or("<absent>");
    }

    std::string path;
    COkarn2App app;
    ProgramClock clock;
    TimeSyncSettings timeSyncSettings;
    TimeSync timeSync{clock, [this] { return timeSyncSettings.source(); }};
};

}  // namespace qv::test
