#pragma once
// A data root of the survey/team edition in a temporary folder (the drive root points there),
// a type-62 application object, a fake clock and the recording message-box service.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings/IniStore.h"
#include "core/app/COkarn2App.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class SurveyStoreFixture : public TempDirTest {
protected:
    // The fake clock's wall time in seconds.
    static constexpr int32_t kNow = 1'767'225'600;

    void SetUp() override {
        platform::setDriveRoot((tmp.path() / "drives").string());
        root = tmp.path() / "drives" / "C" / "Users" / "Public" / "Desktop" / "My Sonar Data";
        std::filesystem::create_directories(root);
        app.systemType = SystemType{62};
        boxes().setRecording(true);
        boxes().clearRecords();
    }
    void TearDown() override {
        settings::IniStore::global().setBeforeRename(nullptr);
        platform::setDriveRoot("");
        boxes().clearRecords();
    }

    static platform::MessageBoxService& boxes() { return platform::MessageBoxService::instance(); }

    // A file under the root (folders made as needed).
    void put(const std::filesystem::path& relative, const std::string& text) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    std::string read(const std::filesystem::path& relative) const { return TempDir::read((root / relative).string()); }
    bool exists(const std::filesystem::path& relative) const { return std::filesystem::exists(root / relative); }

    // <name>\<name>.survey with these lines in section "Survey" and the team's name.
    void putSurvey(const std::string& name, const std::string& surveyLines, const std::string& team = "Crew") const {
        put(name + "/" + name + ".survey", "[Survey]\nName=" + name + "\n" + surveyLines + "[Team]\nName=" + team + "\n");
    }
    void putTeam(const std::string& name, const std::string& extra = "") const {
        put("Teams/" + name + ".team", "[Team]\nName=" + name + "\n" + extra);
    }
    // Every entry of the root, for "nothing was created".
    std::vector<std::string> rootEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            names.push_back(std::filesystem::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root;
    COkarn2App app;
    platform::FakeClock fakeClock{1'000, int64_t{kNow} * 1000};
    platform::ScopedClock useFakeClock{fakeClock};
};

}  // namespace qv::test
