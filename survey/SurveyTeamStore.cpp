/*
 * Keeps surveys and teams as slots in two vectors read from a folder tree, with slot numbers
 * marking the active survey, the last survey and the current team. Loading goes from "survey.ini"
 * to the survey folders to the team files, and the scans look for names found before them.
 * Creating checks the name, writes the files and only then adds a slot. Code that reorders or
 * erases slots must also correct the slot numbers. The active survey is held a second time as a
 * copy under a mutex, so that its getters need not touch the vectors.
 */
#include "survey/SurveyTeamStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <new>
#include <system_error>

#include "common/settings/IniStore.h"
#include "common/survey/SurveyUnits.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "common/text/TextCompare.h"
#include "survey/SurveyFiles.h"
#include "survey/SurveyNames.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

using settings::IniStore;

constexpr const char* kSurveyIni = "survey.ini";
constexpr const char* kTeamsFolder = "Teams";
constexpr const char* kPalettesFolder = "palettes";
// Matched regardless of case when a folder is read, but new files are written with exactly this
// spelling.
constexpr std::string_view kSurveyExtension = ".survey";
constexpr std::string_view kTeamExtension = ".team";

// Joins with a backslash on every platform: paths stay Windows text until native() turns them into
// the form the file calls take.
std::string join(const std::string& folder, std::string_view name) {
    return folder + "\\" + std::string(name);
}

std::string native(const std::string& windowsText) {
    return platform::toNativePath(windowsText);
}

// The names of a folder's entries; false when the folder cannot be listed.
bool listFolder(const std::string& nativeFolder, std::vector<std::string>& names, bool regularFilesOnly = false) {
    names.clear();
    // With an error_code a folder that is missing or unreadable gives false here instead of an
    // exception.
    std::error_code ec;
    fs::directory_iterator it(nativeFolder, ec);
    if (ec) return false;
    for (const fs::directory_entry& e : it) {
        if (regularFilesOnly) {
            // An entry whose type cannot be read counts as not regular and is passed over.
            std::error_code typeError;
            if (!e.is_regular_file(typeError)) continue;
        }
        names.push_back(e.path().filename().string());
    }
    // In name order regardless of case, as the survey computer's file system lists a folder:
    // the same tree always loads in the same order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // std::tolower() needs a value in the unsigned char range; a plain char can be negative
        // for bytes above 0x7F.
        const auto lower = [](unsigned char c) { return std::tolower(c); };
        const bool less = std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](char x, char y) { return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y)); });
        // Names that differ only in case fall back to byte order: "ALPHA" comes before "alpha"
        // because 'A' is 0x41 and 'a' 0x61. Without this step their order would be left to the
        // sort.
        if (less || !equalsNoCase(a, b)) return less;
        return a < b;
    });
    return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
    // The length test comes first, because the subtraction would wrap around for a text shorter
    // than the tail.
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

// The entry of the folder named `name` regardless of case (the exact spelling first); none
// when there is none or the folder cannot be listed.
std::optional<std::string> entryIgnoringCase(const std::string& nativeFolder, std::string_view name) {
    std::vector<std::string> names;
    if (!listFolder(nativeFolder, names)) return std::nullopt;
    std::optional<std::string> found;
    for (const std::string& n : names) {
        // An exact match ends the search, while a match in another case is only remembered. With
        // "ALPHA.survey" and "alpha.survey" in the folder, asking for "alpha.survey" gives the
        // second, although the first is listed earlier.
        if (n == name) return n;
        if (!found && equalsNoCase(n, name)) found = n;
    }
    return found;
}

// Whether anything named `name` regardless of case is in the folder; a folder that cannot be
// listed counts as holding it (nothing is created there then).
bool holdsIgnoringCase(const std::string& nativeFolder, std::string_view name) {
    std::vector<std::string> names;
    if (!listFolder(nativeFolder, names)) return true;
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, name); });
}

// Compares the paths as text, without looking at the disk. A parent with a trailing separator has
// an empty filename, so its parent_path() is the folder itself: "data/" and "data/A" both come to
// "data". A child such as "data/../B" normalizes to "B" and fails.
bool isDirectChild(const std::string& nativeParent, const std::string& nativeChild) {
    const fs::path parent = fs::path(nativeParent).lexically_normal();
    const fs::path child = fs::path(nativeChild).lexically_normal();
    return !child.filename().empty() && child.parent_path() == (parent.filename().empty() ? parent.parent_path() : parent);
}

std::optional<settings::IniDocument> readIni(const std::string& windowsPath) {
    return IniStore::global().readDocument(native(windowsPath));
}

int32_t nowSeconds() {
    return getSystemTimeStamp().seconds;
}

// Slots from `first` on by the key, greatest (or least) first, as a selection sort: for each
// slot in turn the best of the slots after it moves there, the lowest slot among equals.
template <typename Slot, typename Better>
void selectionSort(std::vector<Slot>& slots, size_t first, Better better) {
    // Equal slots can still change their order through the swaps: with greatest first, times 5
    // (a), 5 (b), 9 become 9, 5 (b), 5 (a), because the 9 changes places with the first 5.
    for (size_t i = first; i < slots.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < slots.size(); ++j) {
            if (better(slots[j], slots[best])) best = j;
        }
        if (best != i) std::swap(slots[i], slots[best]);
    }
}

}  // namespace

// Only a reference to app is kept, so it must outlive the store; the edition and the review flag
// are read from it at each use.
SurveyTeamStore::SurveyTeamStore(const COkarn2App& app, std::string dataRoot) : app_(app), root_(std::move(dataRoot)) {}

void SurveyTeamStore::endProgram(const char* caption, const char* text, int code) {
    // Stored before the exit call, because that call can return; runSurveyStart() then passes the
    // code on through exitCode().
    exitCode_ = code;
    platform::MessageBoxService::instance().fatalExit(caption, text, code);
}

bool SurveyTeamStore::surveyEdition() const {
    return app_.traits().surveyEdition;
}

std::string SurveyTeamStore::teamsFolder() const {
    return join(root_, kTeamsFolder);
}

std::string SurveyTeamStore::palettesFolder() const {
    return join(root_, kPalettesFolder);
}

// The order of the three steps matters: "survey.ini" names the last survey, scanSurveys() looks
// for it and may replace the current team's name with the one in that survey, and scanTeams()
// looks for the resulting team. loaded_ is set only at the end, so after a first load that failed
// saveAndClear() writes nothing.
bool SurveyTeamStore::load() {
    if (!surveyEdition()) return true;
    readSurveyIni();
    if (!scanSurveys() || !scanTeams()) return false;
    loaded_ = true;
    return true;
}

void SurveyTeamStore::readSurveyIni() {
    const auto file = readIni(join(root_, kSurveyIni));
    if (!file) {
        // Without the file there is no last survey for the scan to look for; the copy in active_
        // is dropped together with its slot number.
        lastSurveyName_.clear();
        activeSlot_ = -1;
        std::lock_guard lock(activeMutex_);
        active_.reset();
        return;
    }
    lastSurveyName_ = file->get("Survey", "Name").value_or(std::string());
    currentTeamName_ = file->get("Team", "Name").value_or(std::string());
}

// Shared by both scans. A loader that turns an entry down simply returns, so one bad file does not
// keep the rest from loading; only running out of memory ends the loop early.
bool SurveyTeamStore::loadEach(const std::vector<std::string>& names, void (SurveyTeamStore::*load)(const std::string&),
                               int memoryExitCode) {
    try {
        for (const std::string& name : names) (this->*load)(name);
    } catch (const std::bad_alloc&) {
        endProgram("Out of Memory", "Memory Allocation Error", memoryExitCode);
        return false;
    }
    return true;
}

bool SurveyTeamStore::scanSurveys() {
    std::vector<std::string> entries;
    if (!listFolder(native(root_), entries)) {
        endProgram("Configuration Error", "Survey Folder Tree Missing", kTreeMissingExitCode);
        return false;
    }
    surveys_.clear();
    lastSurveySlot_ = -1;
    if (!loadEach(entries, &SurveyTeamStore::loadSurvey, kSurveyMemoryExitCode)) return false;
    if (surveys_.size() > 1) {
        size_t first = 0;
        // The last survey moves to slot 0 and stays out of the sort; the others follow, newest
        // first. With times 9, 5, 7, 8 and the last survey in slot 1, the swap gives 5, 9, 7, 8
        // and the sort from slot 1 gives 5, 9, 8, 7. Without a last survey the sort starts at slot
        // 0.
        if (lastSurveySlot_ >= 0) {
            if (lastSurveySlot_ != 0) std::swap(surveys_[0], surveys_[static_cast<size_t>(lastSurveySlot_)]);
            lastSurveySlot_ = 0;
            first = 1;
        }
        selectionSort(surveys_, first,
                      [](const SurveySlot& a, const SurveySlot& b) { return a.record.dateTime > b.record.dateTime; });
    }
    return true;
}

void SurveyTeamStore::loadSurvey(const std::string& entry) {
    if (entry.empty() || entry.front() == '.' || entry == kTeamsFolder) return;
    // A folder whose name would not come back as this one entry (a backslash in it, a
    // control character) is no survey of this tree.
    if (!isUsableName(entry)) return;
    // With the store full only the last survey still gets in, in place of the last slot.
    const bool full = surveys_.size() >= static_cast<size_t>(kMaxSurveys);
    // Compared by the folder's name, since the survey file has not been read yet; the name inside
    // the file is compared further down.
    const bool isLast = !lastSurveyName_.empty() && equalsNoCase(entry, lastSurveyName_);
    if (full && (!isLast || lastSurveySlot_ >= 0)) return;

    const std::string folder = join(root_, entry);
    const std::string wanted = entry + std::string(kSurveyExtension);
    // A plain file such as "survey.ini" drops out here because it cannot be listed, and a folder
    // such as "palettes" because it has no survey file of its own name.
    const auto fileName = entryIgnoringCase(native(folder), wanted);
    if (!fileName) return;
    const auto file = readIni(join(folder, *fileName));
    if (!file) return;
    SurveyRecord record = readSurveyFile(*file);
    // The name inside the file must agree with the file's own name, regardless of case:
    // "alpha.survey" naming "ALPHA" is taken, while a "Beta.survey" that still names "Alpha" is
    // passed over.
    if (record.name.empty() || !equalsNoCase(record.name + std::string(kSurveyExtension), *fileName)) return;
    // The survey file's path and the active survey's palette path are built from this folder
    // later.
    record.folder = folder;

    // The last slot is given up only now that the record has passed its checks, so an unusable
    // folder for the last survey costs no survey already loaded. It also keeps the count at
    // kMaxSurveys.
    if (full) surveys_.pop_back();
    surveys_.push_back({std::move(record), *fileName});
    const int slot = static_cast<int>(surveys_.size()) - 1;
    const SurveyRecord& loaded = surveys_.back().record;
    if (!lastSurveyName_.empty() && equalsNoCase(loaded.name, lastSurveyName_)) {
        lastSurveySlot_ = slot;
        // The last survey's team takes precedence over the team named in "survey.ini"; scanTeams()
        // then looks for this name.
        currentTeamName_ = loaded.teamName;
    }
}

bool SurveyTeamStore::scanTeams() {
    teams_.clear();
    currentTeamSlot_ = -1;
    const std::string folder = native(teamsFolder());
    std::vector<std::string> files;
    if (!listFolder(folder, files, true)) {
        std::error_code ec;
        // A folder that cannot be listed is taken as missing and created. create_directory() also
        // returns false for a folder that exists, so one that is there but unreadable ends the
        // program too.
        if (!fs::create_directory(folder, ec)) {
            endProgram("Configuration Error", "Survey Folder Permission Error", kTeamsFolderExitCode);
            return false;
        }
        files.clear();
    }
    std::erase_if(files, [](const std::string& f) { return !endsWithIgnoringCase(f, kTeamExtension); });
    // Otherwise a name from "survey.ini" or the last survey would stay current with no team behind
    // it, and saveSurveyIni() would write it back.
    if (files.empty()) currentTeamName_.clear();
    if (!loadEach(files, &SurveyTeamStore::loadTeam, kTeamMemoryExitCode)) return false;
    if (teams_.size() > 1) {
        // Slot 0 is left out of the sort: it holds the current team or, when none matched, the
        // first one loaded. The others follow by name in byte order, so "Zeta" comes before
        // "alpha".
        if (currentTeamSlot_ > 0) std::swap(teams_[0], teams_[static_cast<size_t>(currentTeamSlot_)]);
        selectionSort(teams_, 1, [](const TeamSlot& a, const TeamSlot& b) { return a.record.name < b.record.name; });
    }
    // Also brings currentTeamSlot_ up to date after the swap above and reads the description text.
    if (!teams_.empty()) selectTeam(0);
    return true;
}

void SurveyTeamStore::loadTeam(const std::string& fileName) {
    // The first 32 usable teams in name order get a slot; files after them stay on disk untouched.
    if (teams_.size() >= static_cast<size_t>(kMaxTeams)) return;
    if (!isUsableName(fileName)) return;
    const auto file = readIni(join(teamsFolder(), fileName));
    if (!file) return;
    TeamRecord record = readTeamFile(*file);
    if (record.name.empty() || !equalsNoCase(record.name + std::string(kTeamExtension), fileName)) return;
    // The file name is kept as listed, because its case may differ from the name in the record and
    // later writes and removals must reach this same file.
    teams_.push_back({std::move(record), fileName});
    if (!currentTeamName_.empty() && equalsNoCase(teams_.back().record.name, currentTeamName_))
        currentTeamSlot_ = static_cast<int>(teams_.size()) - 1;
}

int SurveyTeamStore::findSurvey(std::string_view name) const {
    if (name.empty()) return -1;
    for (size_t i = 0; i < surveys_.size(); ++i) {
        if (surveys_[i].record.name == name) return static_cast<int>(i);
    }
    return -1;
}

int SurveyTeamStore::findTeam(std::string_view name) const {
    if (name.empty()) return -1;
    for (size_t i = 0; i < teams_.size(); ++i) {
        if (teams_[i].record.name == name) return static_cast<int>(i);
    }
    return -1;
}

void SurveyTeamStore::selectSurvey(int slot) {
    // A slot out of range leaves the active survey as it was.
    if (slot < 0 || slot >= kMaxSurveys || slot >= getSurveyCount()) return;
    setActive(slot);
}

// Checks nothing: callers must pass a slot that exists. The record is copied under the lock, so a
// later change to the slot would not reach active_ without another call.
void SurveyTeamStore::setActive(int slot) {
    activeSlot_ = slot;
    std::lock_guard lock(activeMutex_);
    active_ = surveys_[static_cast<size_t>(slot)].record;
}

void SurveyTeamStore::selectTeam(int slot) {
    if (slot < 0 || slot >= getTeamCount()) return;
    // Slot number, name and description text change together, since callers read each of them on
    // its own.
    currentTeamSlot_ = slot;
    const TeamRecord& team = teams_[static_cast<size_t>(slot)].record;
    currentTeamName_ = team.name;
    teamDescription_ = readTeamDescription(team);
}

std::string SurveyTeamStore::readTeamDescription(const TeamRecord& team) const {
    // The name was read from a file, so it is checked before it is joined to the folder.
    if (!isUsableName(team.descriptionFile)) return {};
    std::FILE* f = platform::openRegularStream(native(join(teamsFolder(), team.descriptionFile)));
    if (!f) return {};
    // The buffer starts at the limit and shrinks to what was read: a file of 3000 bytes gives its
    // first 2048, one of 10 bytes gives 10.
    std::string text(kMaxDescriptionBytes, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    // Asked before fclose(), after which the stream may no longer be used. A read that broke off
    // gives no text rather than part of one.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return {};
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

std::string SurveyTeamStore::writeDescription(const std::string& folder, const std::string& name,
                                              std::string_view text) const {
    const std::string fileName = name + ".txt";
    // Callers store the result as the record's descriptionFile, so a failed write leaves that
    // field empty.
    return IniStore::global().writeWhole(native(join(folder, fileName)), text) ? fileName : std::string();
}

void SurveyTeamStore::copyTeamFiles(SurveyRecord& r, const std::string& surveyFolder) const {
    // A failed copy is not reported: the survey names the file all the same.
    const auto copy = [&](std::string& name, const std::string& fromFolder) {
        // Changes the record itself: a name that is not one entry of its folder is emptied here
        // and so never reaches the survey file written afterwards.
        name = usableNameOrEmpty(name);
        if (name.empty()) return;
        platform::copyRegularFile(native(join(fromFolder, name)), native(join(surveyFolder, name)));
    };
    copy(r.letterheadFile, teamsFolder());
    copy(r.logoFile, teamsFolder());
    copy(r.paletteFile, palettesFolder());
    copy(r.teamDescriptionFile, teamsFolder());
}

// Works in the order folder, team files, description, settings file, survey file. loadSurvey()
// recognizes a survey by its survey file, so with that one written last, a run cut short leaves a
// folder that the next load passes over. The slot is added and made active only after both
// documents are written.
bool SurveyTeamStore::createSurvey(const SurveyRecord& given, std::string_view description) {
    if (getSurveyCount() >= kMaxSurveys || !isUsableName(given.name)) return false;
    const std::string folder = join(root_, given.name);
    const std::string nativeFolder = native(folder);
    // A survey never goes into a folder that is there already, whatever its case.
    if (!isDirectChild(native(root_), nativeFolder) || holdsIgnoringCase(native(root_), given.name)) return false;
    std::error_code ec;
    // Also false when the folder has appeared since the check above. From here on the folder was
    // made by this call, and the removal after a failed write relies on that.
    if (!fs::create_directory(nativeFolder, ec)) return false;

    SurveyRecord record = given;
    record.folder = folder;
    // The team's files first, then the store's own: a copy never replaces one of them.
    copyTeamFiles(record, folder);
    if (!description.empty()) record.descriptionFile = writeDescription(folder, record.name, description);
    else record.descriptionFile = usableNameOrEmpty(record.descriptionFile);
    // This is the key by which scanSurveys() sorts, newest first.
    record.dateTime = nowSeconds();

    settings::IniDocument settingsFile;
    // Built before the first document is written but tested inside the chain below, ahead of its
    // use there. A record that cannot be stored therefore ends like a failed write, with the
    // folder removed.
    const std::optional<settings::IniDocument> surveyDocument = surveyFile(record);
    const bool written =
        setSurveyAndTeamNames(settingsFile, record.name, record.teamName) &&
        IniStore::global().writeDocument(native(join(folder, kSettingsFileName)), settingsFile) && surveyDocument &&
        IniStore::global().writeDocument(native(join(folder, record.name + std::string(kSurveyExtension))),
                                         *surveyDocument);
    if (!written) {
        // The folder is this call's own: nothing of a half-made survey stays.
        fs::remove_all(nativeFolder, ec);
        return false;
    }
    try {
        // The file name is built from `given`, because a braced list is evaluated left to right
        // and `record` has been moved from by then.
        surveys_.push_back({std::move(record), given.name + std::string(kSurveyExtension)});
    } catch (const std::bad_alloc&) {
        endProgram("Out of Memory", "Memory Allocation Error", kCreatedSurveyMemoryExitCode);
        return false;
    }
    setActive(getSurveyCount() - 1);
    return true;
}

// Although const, it writes to disk: a description text is stored before the caller writes the
// team file that names it.
TeamRecord SurveyTeamStore::teamToWrite(const TeamRecord& given, std::string_view description) const {
    TeamRecord record = given;
    record.letterheadFile = usableNameOrEmpty(record.letterheadFile);
    record.logoFile = usableNameOrEmpty(record.logoFile);
    record.paletteFile = usableNameOrEmpty(record.paletteFile);
    // An empty text keeps the description file named; a text that cannot be written names none.
    record.descriptionFile = description.empty() ? usableNameOrEmpty(record.descriptionFile)
                                                 : writeDescription(teamsFolder(), record.name, description);
    return record;
}

bool SurveyTeamStore::createTeam(const TeamRecord& given, std::string_view description) {
    if (getTeamCount() >= kMaxTeams || !isUsableName(given.name)) return false;
    const std::string fileName = given.name + std::string(kTeamExtension);
    const std::string nativeFolder = native(teamsFolder());
    // Comparing regardless of case keeps "alpha" from being created beside "Alpha.team", which an
    // ordinary Windows folder would treat as the same file.
    if (!isDirectChild(nativeFolder, native(join(teamsFolder(), fileName))) || holdsIgnoringCase(nativeFolder, fileName))
        return false;

    TeamRecord record = teamToWrite(given, description);
    const std::optional<settings::IniDocument> document = teamFile(record);
    if (!document || !IniStore::global().writeDocument(native(join(teamsFolder(), fileName)), *document)) {
        std::error_code ec;
        // Only a description written by this call is removed. With an empty text the record may
        // name a file that this call did not make.
        if (!description.empty() && !record.descriptionFile.empty())
            fs::remove(native(join(teamsFolder(), record.descriptionFile)), ec);
        return false;
    }
    try {
        teams_.push_back({std::move(record), fileName});
    } catch (const std::bad_alloc&) {
        endProgram("Out of Memory", "Memory Allocation Error", kCreatedTeamMemoryExitCode);
        return false;
    }
    // Sets the same three fields as selectTeam(), but takes the description from the caller
    // instead of reading it back from disk.
    currentTeamSlot_ = getTeamCount() - 1;
    currentTeamName_ = teams_.back().record.name;
    teamDescription_ = teams_.back().record.descriptionFile.empty() ? std::string() : std::string(description);
    return true;
}

bool SurveyTeamStore::updateTeam(const TeamRecord& given, std::string_view description) {
    // The edit dialog works on the current team, whose name it cannot change.
    if (!isUsableName(given.name) || currentTeamSlot_ < 0 ||
        teams_[static_cast<size_t>(currentTeamSlot_)].record.name != given.name)
        return false;
    TeamSlot& slot = teams_[static_cast<size_t>(currentTeamSlot_)];
    TeamRecord record = teamToWrite(given, description);
    const std::optional<settings::IniDocument> document = teamFile(record);
    // The slot takes the record only after the write has succeeded, so after a failure it still
    // holds what it held before.
    if (!document || !IniStore::global().writeDocument(native(teamFilePath(slot)), *document)) return false;
    // An empty text leaves teamDescription_ alone, in line with teamToWrite(), which then writes
    // no description file.
    if (!description.empty() && !record.descriptionFile.empty()) teamDescription_ = std::string(description);
    slot.record = std::move(record);
    return true;
}

void SurveyTeamStore::deleteTeam(int slot) {
    if (slot < 0 || slot >= getTeamCount() || getTeamCount() <= 1) return;
    // Refers into the vector, so both removals must come before the erase, after which the
    // reference is no longer valid.
    const TeamSlot& team = teams_[static_cast<size_t>(slot)];
    std::error_code ec;
    fs::remove(native(teamFilePath(team)), ec);
    if (isUsableName(team.record.descriptionFile))
        fs::remove(native(join(teamsFolder(), team.record.descriptionFile)), ec);
    // Noted before the slot numbers move. With slot 3 current, deleting slot 1 makes it 2,
    // deleting slot 4 leaves it at 3, and deleting slot 3 itself selects slot 0, which exists
    // because a single remaining team is refused above.
    const bool wasCurrent = slot == currentTeamSlot_;
    if (slot < currentTeamSlot_) --currentTeamSlot_;
    teams_.erase(teams_.begin() + slot);
    if (wasCurrent) selectTeam(0);
}

std::string SurveyTeamStore::surveyFilePath(const SurveySlot& slot) const {
    return join(slot.record.folder, slot.fileName);
}

std::string SurveyTeamStore::teamFilePath(const TeamSlot& slot) const {
    return join(teamsFolder(), slot.fileName);
}

std::optional<SurveyRecord> SurveyTeamStore::getActiveSurvey() const {
    // The caller gets a copy made under the lock and can go on using it while another survey
    // becomes active.
    std::lock_guard lock(activeMutex_);
    return active_;
}

std::optional<TeamRecord> SurveyTeamStore::getCurrentTeam() const {
    if (currentTeamSlot_ < 0 || currentTeamSlot_ >= getTeamCount()) return std::nullopt;
    return teams_[static_cast<size_t>(currentTeamSlot_)].record;
}

std::string SurveyTeamStore::getSurveyFolder() const {
    std::lock_guard lock(activeMutex_);
    return active_ ? active_->folder : std::string();
}

std::string SurveyTeamStore::getPalettePath() const {
    // One lock covers both the test and the join, so folder and palette name come from the same
    // survey.
    std::lock_guard lock(activeMutex_);
    if (!active_ || active_->paletteFile.empty()) return {};
    return join(active_->folder, active_->paletteFile);
}

double SurveyTeamStore::getMaximumSpeedKnots() const {
    std::lock_guard lock(activeMutex_);
    if (!active_) return -1.0;
    return speedInKnots(active_->maximumSpeed, active_->speedUnits).value_or(-1.0);
}

// The pointer leads into the vector: it must not be kept across a call that adds, moves or erases
// slots or clears the store. The same holds for teamAt().
const SurveyRecord* SurveyTeamStore::surveyAt(int slot) const {
    return slot >= 0 && slot < getSurveyCount() ? &surveys_[static_cast<size_t>(slot)].record : nullptr;
}

const TeamRecord* SurveyTeamStore::teamAt(int slot) const {
    return slot >= 0 && slot < getTeamCount() ? &teams_[static_cast<size_t>(slot)].record : nullptr;
}

bool SurveyTeamStore::saveSurveyIni() {
    const std::string path = native(join(root_, kSurveyIni));
    const bool active = activeSlot_ >= 0 && activeSlot_ < getSurveyCount();
    // Starts from the file on disk so that its other lines stay; when it cannot be read, an empty
    // document takes its place.
    settings::IniDocument file = IniStore::global().readDocument(path).value_or(settings::IniDocument());
    // Without an active survey an empty survey name is stored, while the current team's name is
    // written in either case.
    bool ok = setSurveyAndTeamNames(file, active ? surveys_[static_cast<size_t>(activeSlot_)].record.name : "",
                                    currentTeamName_) &&
              IniStore::global().writeDocument(path, file);
    // In review mode the survey keeps the time it was last used for acquisition.
    if (active && app_.noSaveMode == 0) {
        // Only into the survey file as it is: a file gone meanwhile is not made again.
        const std::string surveyPath = native(surveyFilePath(surveys_[static_cast<size_t>(activeSlot_)]));
        std::optional<settings::IniDocument> survey = IniStore::global().readDocument(surveyPath);
        bool written = false;
        if (survey) {
            // The key is set in the document as just read, not in one rebuilt from the record, so
            // the file's other keys keep their values.
            survey->set("Survey", "DateTime", std::to_string(nowSeconds()));
            written = IniStore::global().writeDocument(surveyPath, *survey);
        }
        // The survey file is tried even when "survey.ini" failed; the result is true only when
        // both were written.
        ok = written && ok;
    }
    return ok;
}

void SurveyTeamStore::saveAndClear() {
    // loaded_ is cleared below, so a second call does nothing and cannot overwrite "survey.ini"
    // with empty names.
    if (!loaded_ || !surveyEdition()) return;
    // Must come before the clearing, because it takes the survey's name and file path from the
    // slot that activeSlot_ marks.
    saveSurveyIni();
    surveys_.clear();
    teams_.clear();
    activeSlot_ = -1;
    currentTeamSlot_ = -1;
    lastSurveySlot_ = -1;
    loaded_ = false;
    // Other threads may still ask for the active survey, so its copy is dropped under the lock;
    // from then on they get none.
    std::lock_guard lock(activeMutex_);
    active_.reset();
}

}  // namespace qv
