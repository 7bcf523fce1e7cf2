#pragma once
// A working folder of its own for each start-up test: the process works in a fresh temporary
// folder, drive letters lie under it, and message boxes are recorded instead of shown.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/settings/ProfileFiles.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class StartupFolderTest : public TempDirTest {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
        platform::setDriveRoot((tmp.path() / "drives").string());
        std::filesystem::create_directories(tmp.path() / "drives" / "C" / "Windows");
        auto& boxes = platform::MessageBoxService::instance();
        boxes.setRecording(true);
        boxes.clearRecords();
    }
    void TearDown() override {
        platform::MessageBoxService::instance().clearRecords();
        platform::setDriveRoot({});
        std::filesystem::current_path(previous_);
    }
    // Writes the start-up INI file of the working folder (or the fallback one).
    void writeStartupIni(const std::string& baseFolderLine, bool fallback = false) const {
        std::string text = "[PelworthQuorvane]\n" + baseFolderLine + "\n";
        if (fallback) tmp.write("drives/C/Windows/PelworthQuorvane.ini", text);
        else tmp.write("PelworthQuorvane.ini", text);
    }

    settings::Profile profile;

private:
    std::filesystem::path previous_;
};

}  // namespace qv::test
