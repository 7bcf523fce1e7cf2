/*
 * Gives configuration tests a manager whose file dialogs, display and paths are under the test's
 * control. ConfigTest wires the fake front end and the temporary paths in its constructor; a test
 * then queues answers, calls the manager and reads the written files back with readInt.
 */
#pragma once
// A configuration manager over its own application object and subsystem table, with a front end
// whose chooser answers from a script, and files in a fresh folder.

#include <deque>
#include <optional>
#include <string>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/config/ConfigurationFrontEnd.h"
#include "core/config/ConfigurationManager.h"
#include "tests/support/TempDir.h"

namespace qv::config::test {

class FakeFrontEnd final : public ConfigurationFrontEnd {
public:
    std::deque<std::optional<std::string>> answers;  // empty: cancelled
    std::vector<ChooserRequest> requests;
    bool displayWindow = false;
    int reloads = 0;
    int displaySaves = 0;
    LiveLayout live;

    std::optional<std::string> chooseFile(const ChooserRequest& request) override {
        requests.push_back(request);
        // The request is already recorded, so a cancelled chooser still counts; a queued nullopt
        // cancels one call and lets the next answer through.
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool hasDisplayWindow() const override { return displayWindow; }
    void reloadDisplayPages() override { ++reloads; }
    void saveDisplaySettings() override { ++displaySaves; }
    LiveLayout liveLayout() const override { return live; }
};

class ConfigTest : public qv::test::TempDirTest {
protected:
    ConfigTest() {
        manager.setFrontEnd(&frontEnd);
        manager.setScratchProfile(tmp.file("temp.ini"));
        manager.setAuvOptionFile(tmp.file("auvConfig.ini"));
        app.setDefaultsFile(tmp.file("Defaults.Okg"));
        app.setLastUsedFile(tmp.file("Last.Okg"));
        keptProfile_ = app.profileName();
    }
    ~ConfigTest() override { app.setProfileName(keptProfile_); }

    // -999 marks a missing key, so a test must not store that number itself.
    static int readInt(const std::string& path, const char* section, const char* key) {
        return settings::ProfileSection(section, path).readInt(key, -999);
    }

    COkarn2App app;
    SubsystemTable table;
    FakeFrontEnd frontEnd;
    // Declared after app and table because it is built from them, and so destroyed before them.
    ConfigurationManager manager{app, table};

private:
    std::string keptProfile_;
};

}  // namespace qv::config::test
