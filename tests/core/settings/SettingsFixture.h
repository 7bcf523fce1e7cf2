#pragma once
// A fresh settings file as the application profile and a chosen system type, both put back
// afterwards.

#include <string>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class SettingsFixture : public TempDirTest {
protected:
    void SetUp() override {
        path = tmp.file("settings.ini");
        settings::setApplicationProfile(path);
        savedType = application().systemType;
    }
    void TearDown() override {
        application().systemType = savedType;
        settings::setApplicationProfile("");
    }
    void useFile(const std::string& text) { tmp.write("settings.ini", text); }
    std::string fileValue(const char* section, const char* key) {
        return settings::IniStore::global().read(path, section, key).value_or("<absent>");
    }

    std::string path;
    int savedType = 0;
};

}  // namespace qv::test
