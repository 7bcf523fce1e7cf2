/*
 * Checks which file is read or written when configurations are loaded, saved and closed down.
 * Small subsystems registered in the table read and write through the application profile, so the
 * keys they leave in a file show which profile was in force at that moment. The exit tests run
 * ShutdownSequence over the same manager: it saves according to the exit kind, and what the
 * subsystems write while stopping must land in the scratch file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileSection.h"
#include "core/startup/ShutdownSequence.h"
#include "tests/core/config/ConfigFixture.h"

namespace qv::config::test {
namespace {

using settings::ProfileSection;

// Subsystems that read and write the application profile as the real ones do.
class ConfigurationFiles : public ConfigTest {
protected:
    // Notes the profile name during the load itself, because the manager may put the old name back
    // before it returns. A file without the key gives 0, which differs from the -1 of a load that
    // did not happen.
    struct Loader final : Subsystem {
        explicit Loader(ConfigurationFiles& test) : t(test) {}
        void loadSettings() override {
            t.loadedValue = ProfileSection(t.app.profile(), "Fake").readInt("value", 0);
            t.loadedFrom = t.app.profileName();
        }
        ConfigurationFiles& t;
    };
    struct SaverStopper final : Subsystem {
        explicit SaverStopper(ConfigurationFiles& test) : t(test) {}
        // The running number goes into the file, so its value tells which save wrote it: 1 for the
        // first, 2 for the second.
        void saveSettings() override { ProfileSection(t.app.profile(), "Fake").writeInt("saved", ++t.saves); }
        void stop() override { ProfileSection(t.app.profile(), "Fake").writeInt("writtenWhileStopping", 1); }
        ConfigurationFiles& t;
    };

    ConfigurationFiles() {
        table.add(SubsystemId::GeneralSettings, loader);
        table.add(SubsystemId::DisplaySettings, saverStopper);
    }

    int loadedValue = -1;
    std::string loadedFrom;
    int saves = 0;
    Loader loader{*this};
    SaverStopper saverStopper{*this};
};

// The program's shutdown over this manager: its saves and its stop of every subsystem.
class ShutdownOverManager final : public startup::ShutdownSteps {
public:
    explicit ShutdownOverManager(ConfigurationManager& manager) : manager_(manager) {}
    void saveConfiguration() override { manager_.saveConfiguration(); }
    void saveConfigurationAs() override { manager_.saveConfigurationAs(); }
    void postPingOff() override {}
    void stopRecordingAndPlayback() override {}
    void clearStartCount() override { manager_.currentConfigurationFile().startCount = 0; }
    void stopBuses() override {}
    void stopSocketManager() override {}
    void stopAllSubsystems() override { manager_.stopAllSubsystems(); }
    void closeFrame() override {}

private:
    ConfigurationManager& manager_;
};

// The shutdown names the scratch file relative to the working folder.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
        : kept_(std::filesystem::current_path()) {
        // The working folder belongs to the whole process, so the destructor must put it back; a
        // copy would restore it a second time, hence the deleted copy operations.
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(kept_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path kept_;
};

void exitProgram(ConfigurationManager& manager, startup::ExitKind kind) {
    ShutdownOverManager steps(manager);
    startup::ShutdownSequence(steps, manager.profile(), [](int64_t) {}).run(kind);
}

// No answer is queued, so the chooser reports a cancel. With true the manager falls back to the
// defaults file, whose value=7 reaches the loader, but neither the profile name nor the current
// path keeps that file's name.
TEST_F(ConfigurationFiles, CancelledChooserAtStartUpLoadsTheDefaultsFileAndKeepsTheEmptyName) {
    tmp.write("Defaults.Okg", "[Fake]\nvalue=7\n");
    app.setProfileName("");

    manager.loadConfigurationDialog(true);

    ASSERT_EQ(frontEnd.requests.size(), 1u);
    EXPECT_TRUE(frontEnd.requests[0].open);
    EXPECT_EQ(frontEnd.requests[0].initialFile, app.defaultsFile());
    EXPECT_EQ(loadedValue, 7);
    EXPECT_EQ(loadedFrom, app.defaultsFile());
    EXPECT_EQ(app.profileName(), "");
    EXPECT_EQ(manager.currentConfigurationFile().path, "");
}

TEST_F(ConfigurationFiles, CancelledChooserFromTheMenuLoadsNothing) {
    manager.loadConfigurationDialog(false);
    // Had a load run, the loader would have replaced -1, even with 0 for a missing key.
    EXPECT_EQ(loadedValue, -1);
}

TEST_F(ConfigurationFiles, ConfirmedChooserLoadsTheChosenFileAndReloadsTheDisplayPages) {
    const std::string chosen = tmp.write("Survey.Okg", "[Fake]\nvalue=3\n");
    frontEnd.answers.push_back(chosen);
    frontEnd.displayWindow = true;

    manager.loadConfigurationDialog(true);

    EXPECT_EQ(loadedValue, 3);
    EXPECT_EQ(manager.currentConfigurationFile().path, chosen);
    EXPECT_EQ(frontEnd.reloads, 1);
}

TEST_F(ConfigurationFiles, SaveToANewNameThenExitWritesTheLastUsedFile) {
    const std::string renamed = tmp.file("Renamed.Okg");
    frontEnd.answers.push_back(renamed);
    // The last-used file is current before the save under a new name, and the exit must write to
    // it and not to the new file: the first save leaves 1 in Renamed.Okg, the second 2 in
    // Last.Okg, and Renamed.Okg still holds 1.
    app.setProfileName(app.lastUsedFile());

    manager.saveConfigurationAs();
    EXPECT_EQ(readInt(renamed, "Fake", "saved"), 1);
    EXPECT_EQ(frontEnd.requests.at(0).open, false);

    {
        InFolder folder(tmp.path());
        exitProgram(manager, startup::ExitKind::Close);
    }
    EXPECT_EQ(readInt(app.lastUsedFile(), "Fake", "saved"), 2);
    EXPECT_EQ(readInt(renamed, "Fake", "saved"), 1);
    // The exit's save wrote the layout too.
    EXPECT_EQ(readInt(app.lastUsedFile(), "General", "popupKavrin"), 1);
}

TEST_F(ConfigurationFiles, EveryExitPathLeavesTheStoppingWritesInTheScratchFileOnly) {
    using startup::ExitKind;
    struct Case {
        ExitKind kind;
        bool lastUsedSaved;
    };
    InFolder folder(tmp.path());
    for (const Case c : {Case{ExitKind::Close, true}, Case{ExitKind::SaveSettings, false},
                         Case{ExitKind::DontSaveSettings, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Writing the file afresh drops the saved key that the Close case left, which would
        // otherwise make the next case read 1 instead of -999.
        const std::string lastUsed = tmp.write("Last.Okg", "[Fake]\nvalue=1\n");
        std::filesystem::remove(tmp.file("temp.ini"));
        const std::string chosen = tmp.file("Chosen.Okg");
        std::filesystem::remove(chosen);
        // Assigning replaces the queue, so an answer that a case did not use cannot pass to the
        // next.
        frontEnd.answers = {chosen};
        app.setProfileName(lastUsed);
        saves = 0;

        exitProgram(manager, c.kind);

        EXPECT_EQ(readInt(tmp.file("temp.ini"), "Fake", "writtenWhileStopping"), 1);
        EXPECT_EQ(readInt(lastUsed, "Fake", "writtenWhileStopping"), -999);
        EXPECT_EQ(readInt(lastUsed, "Fake", "saved"), c.lastUsedSaved ? 1 : -999);
        // The value key survives, so a save adds its keys to the file without dropping others.
        EXPECT_EQ(readInt(lastUsed, "Fake", "value"), 1);
        EXPECT_EQ(readInt(chosen, "Fake", "saved"), c.kind == ExitKind::SaveSettings ? 1 : -999);
    }
}

TEST_F(ConfigurationFiles, TheScratchProfileTakesWhatIsWrittenAfterIt) {
    manager.useTempProfile();
    settings::ProfileSection(app.profile(), "Fake").writeInt("late", 5);
    EXPECT_EQ(readInt(tmp.file("temp.ini"), "Fake", "late"), 5);
}

TEST_F(ConfigurationFiles, SaveWritesDisplaySettingsAndLayoutIntoTheFileAndRestoresTheProfile) {
    frontEnd.displayWindow = true;
    frontEnd.live.maximized = true;
    // An empty name shows that the save puts back what was there before, not the file it wrote.
    app.setProfileName("");

    manager.saveConfigurationFile(tmp.file("Saved.Okg"));

    EXPECT_EQ(frontEnd.displaySaves, 1);
    EXPECT_EQ(readInt(tmp.file("Saved.Okg"), "Position", "maximized"), 1);
    EXPECT_EQ(readInt(tmp.file("Saved.Okg"), "Fake", "saved"), 1);
    EXPECT_EQ(app.profileName(), "");
}

// Save Configuration is one pass: the file it writes is replaced once, whatever the number of
// keys, and not at all until the pass ends.
TEST_F(ConfigurationFiles, SaveConfigurationReplacesTheFileItWritesOnce) {
    frontEnd.displayWindow = true;
    frontEnd.live.maximized = true;
    const std::string saved = tmp.file("Counted.Okg");
    struct ManyKeys final : Subsystem {
        ManyKeys(settings::Profile& where, std::string file) : profile(where), path(std::move(file)) {}
        void saveSettings() override {
            ProfileSection section(profile, "Many");
            for (int i = 0; i < 100; ++i) section.writeInt("k" + std::to_string(i), i);
            // This runs in the middle of the pass, when 100 keys are set but the file must not
            // exist yet.
            seenOnDisk = std::filesystem::exists(path);
        }
        settings::Profile& profile;
        std::string path;
        // Starts as true so that the test fails if saveSettings does not run.
        bool seenOnDisk = true;
    } many(app.profile(), saved);
    table.add(SubsystemId::StorageIF, many);
    // The store and its count are shared by the process, so the test looks at the difference.
    const size_t before = settings::IniStore::global().replacementCount();

    manager.saveConfigurationFile(saved);

    EXPECT_EQ(settings::IniStore::global().replacementCount() - before, 1u);
    EXPECT_FALSE(many.seenOnDisk) << "nothing reaches the disk before the pass ends";
    EXPECT_EQ(readInt(saved, "Many", "k99"), 99);
    EXPECT_EQ(readInt(saved, "Fake", "saved"), 1);
    EXPECT_EQ(readInt(saved, "Position", "maximized"), 1);
}

TEST_F(ConfigurationFiles, StartCountsEachStartAndRestoreReadsTheConfigurationInForce) {
    manager.startAllSubsystems();
    EXPECT_EQ(manager.currentConfigurationFile().startCount, 1);

    manager.currentConfigurationFile().path =
        tmp.write("InForce.Okg", "[General]\npopupKavrin=0\n");
    // The profile name is empty, so the 0 for popupKavrin has to come through the current
    // configuration's path, and the name must be empty again afterwards.
    app.setProfileName("");
    EXPECT_FALSE(manager.restoreWindowLayout().popupKavrin);
    EXPECT_EQ(app.profileName(), "");
}

}  // namespace
}  // namespace qv::config::test
