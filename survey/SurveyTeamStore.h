#pragma once
// The surveys and teams of the survey/team edition, kept as files in a fixed folder tree under
// the data root:
//   survey.ini                the last survey and the current team
//   Teams\<team>.team         one per team, with <team>.txt and the letterhead and logo files
//   palettes\                 the palettes teams name
//   <survey>\<survey>.survey  one folder per survey, with <survey>.txt, copies of the team's
//                             letterhead, logo, palette and description, and the edition's
//                             settings file "QuorvaneLastNerrin.Okg"
// Loaded once at start-up of the edition; the start-up dialogs then create, choose, edit and
// delete; from the main window on the store is only read, and the exit saves "survey.ini" and
// the active survey's DateTime. Every other system type leaves it empty and untouched.
//
// Every file is built in memory and replaces the one on disk in one step (temporary file,
// sync, rename), so a crash leaves the old or the new file whole. Names become folder and file
// names: a name that is not one entry of its folder is refused (SurveyNames.h).
//
// Changes run on the user-interface thread. The active survey is also read by the companion
// links' threads: they read a copy kept under a lock.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/survey/ActiveSurveySource.h"
#include "survey/TeamRecord.h"

namespace qv {

class COkarn2App;

class SurveyTeamStore final : public ActiveSurveySource {
public:
    static constexpr int kMaxSurveys = 1024;
    static constexpr int kMaxTeams = 32;
    static constexpr size_t kMaxDescriptionBytes = 2048;
    static constexpr const char* kSettingsFileName = "QuorvaneLastNerrin.Okg";

    static constexpr int kTreeMissingExitCode = -1400;
    static constexpr int kSurveyMemoryExitCode = -1401;
    static constexpr int kTeamsFolderExitCode = -1402;
    static constexpr int kTeamMemoryExitCode = -1403;
    static constexpr int kCreatedTeamMemoryExitCode = -1404;
    static constexpr int kCreatedSurveyMemoryExitCode = -1405;

    // app: the system type (only the survey/team edition loads and saves the store) and the
    // review flag (noSaveMode). dataRoot is Windows text, resolved through toNativePath.
    explicit SurveyTeamStore(const COkarn2App& app, std::string dataRoot = kSurveyDataRoot);
    SurveyTeamStore(const SurveyTeamStore&) = delete;
    SurveyTeamStore& operator=(const SurveyTeamStore&) = delete;

    // readSurveyIni, scanSurveys, scanTeams. False when the store ended the program (its box
    // shown, its exit code given; a test's recording service returns here). Does nothing
    // outside the survey/team edition.
    bool load();
    bool loaded() const { return loaded_; }
    // The exit code the store ended the program with; 0 while it has not.
    int exitCode() const { return exitCode_; }
    void readSurveyIni();
    bool scanSurveys();
    bool scanTeams();

    // Slot of the record with exactly this name (case matters); -1 when none or empty.
    int findSurvey(std::string_view name) const;
    int findTeam(std::string_view name) const;
    void selectSurvey(int slot);
    // The team becomes current and its description text is read.
    void selectTeam(int slot);
    // False when refused or when a file could not be written (nothing is kept then).
    bool createSurvey(const SurveyRecord& record, std::string_view description);
    bool createTeam(const TeamRecord& record, std::string_view description);
    // Rewrites the current team (the record must carry its name) and takes the record.
    bool updateTeam(const TeamRecord& record, std::string_view description);
    // Never deletes the last team.
    void deleteTeam(int slot);

    std::optional<SurveyRecord> getActiveSurvey() const override;
    std::optional<TeamRecord> getCurrentTeam() const;
    int getTeamCount() const { return static_cast<int>(teams_.size()); }
    int getSurveyCount() const { return static_cast<int>(surveys_.size()); }
    // The active survey's folder (Windows text); empty when none is active.
    std::string getSurveyFolder() const;
    // The active survey's folder and palette file name; empty when none or no palette.
    std::string getPalettePath() const;
    // The active survey's maximum speed in knots; -1 when none or its unit is unknown.
    double getMaximumSpeedKnots() const;

    // "survey.ini" with the active survey and the current team; then, outside review mode, the
    // active survey's DateTime becomes now. False when a write failed.
    bool saveSurveyIni();
    // saveSurveyIni, then every record is freed. Does nothing when the store was not loaded.
    void saveAndClear();

    // What the start-up dialogs show.
    const SurveyRecord* surveyAt(int slot) const;
    const TeamRecord* teamAt(int slot) const;
    const std::string& lastSurveyName() const { return lastSurveyName_; }
    int lastSurveySlot() const { return lastSurveySlot_; }
    int activeSurveySlot() const { return activeSlot_; }
    const std::string& currentTeamName() const { return currentTeamName_; }
    int currentTeamSlot() const { return currentTeamSlot_; }
    const std::string& teamDescription() const { return teamDescription_; }
    // Windows text.
    const std::string& dataRoot() const { return root_; }
    std::string teamsFolder() const;
    std::string palettesFolder() const;

private:
    struct SurveySlot {
        SurveyRecord record;  // folder filled in
        std::string fileName; // the survey file's name as the folder lists it
    };
    struct TeamSlot {
        TeamRecord record;
        std::string fileName;  // the team file's name as the folder lists it
    };

    bool surveyEdition() const;
    // The message box, then the end of the program with the code.
    void endProgram(const char* caption, const char* text, int code);
    // Each name to the loader; false when memory ran out (the program was ended with the code).
    bool loadEach(const std::vector<std::string>& names, void (SurveyTeamStore::*load)(const std::string&),
                  int memoryExitCode);
    void loadSurvey(const std::string& entry);
    void loadTeam(const std::string& fileName);
    std::string surveyFilePath(const SurveySlot& slot) const;
    std::string teamFilePath(const TeamSlot& slot) const;
    // The description file of a team in the teams folder, at most 2048 bytes up to a NUL.
    std::string readTeamDescription(const TeamRecord& team) const;
    // Writes the text as "<name>.txt" in folder; the file name, or empty when it failed.
    std::string writeDescription(const std::string& folder, const std::string& name, std::string_view text) const;
    void copyTeamFiles(SurveyRecord& record, const std::string& surveyFolder) const;
    // The record as its team file holds it: file names that are one entry of their folder,
    // and the description written when there is a text.
    TeamRecord teamToWrite(const TeamRecord& given, std::string_view description) const;
    void setActive(int slot);

    const COkarn2App& app_;
    const std::string root_;
    bool loaded_ = false;
    int exitCode_ = 0;

    std::vector<SurveySlot> surveys_;
    std::vector<TeamSlot> teams_;
    std::string teamDescription_;
    int activeSlot_ = -1;
    std::string lastSurveyName_;
    int lastSurveySlot_ = -1;
    std::string currentTeamName_;
    int currentTeamSlot_ = -1;

    // The active survey as other threads read it.
    mutable std::mutex activeMutex_;
    std::optional<SurveyRecord> active_;  // guarded by activeMutex_
};

}  // namespace qv
