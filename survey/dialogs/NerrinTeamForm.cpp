/*
 * Edits one team record through a form that serves both creating and changing a team. The
 * constructor adds the controls for its mode, and showRecord() copies the record into them. Each
 * command first takes the edits' texts back into the record, then applies a unit radio, browses
 * for a file, or creates or saves the team, and finally shows the record again. The description is
 * the exception: it lives only in its control and is read from there when the team is stored. The
 * two derived dialogs differ only in mode, starting record and layout.
 */
#include "survey/dialogs/NerrinTeamForm.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "common/survey/SurveyUnits.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "survey/SurveyNames.h"
#include "survey/SurveyTeamStore.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Ties a radio's control id to the unit code the record stores. The tables below drive the layout,
// the display and the handling of a click, so a unit added to a table also needs its control in
// the constructor.
struct UnitRadio {
    int id;
    int32_t code;
};
constexpr std::array<UnitRadio, 3> kRangeRadios{{{NerrinTeamForm::kRangeFeet, SurveyUnitsFeet},
                                                 {NerrinTeamForm::kRangeYards, SurveyUnitsYards},
                                                 {NerrinTeamForm::kRangeMetres, SurveyUnitsMetres}}};
constexpr std::array<UnitRadio, 3> kDepthRadios{{{NerrinTeamForm::kDepthFeet, SurveyUnitsFeet},
                                                 {NerrinTeamForm::kDepthYards, SurveyUnitsYards},
                                                 {NerrinTeamForm::kDepthMetres, SurveyUnitsMetres}}};
constexpr std::array<UnitRadio, 4> kSpeedRadios{{{NerrinTeamForm::kSpeedMph, SurveySpeedMilesPerHour},
                                                 {NerrinTeamForm::kSpeedKnots, SurveySpeedKnots},
                                                 {NerrinTeamForm::kSpeedKmh, SurveySpeedKilometresPerHour},
                                                 {NerrinTeamForm::kSpeedMps, SurveySpeedMetresPerSecond}}};

// Describes one Browse button: the edit it fills, how its file chooser is set up, and which folder
// receives the file. The default extension depends on the form's mode, hence the two fields.
struct BrowseRow {
    int button;
    int edit;
    const char* title;
    std::vector<ui::FileFilter> filters;
    const char* extensionNew;   // without the dot; empty: any
    const char* extensionEdit;
    bool palettes;  // the palettes folder, else the teams folder
};

// Built on the first call and shared by later ones. A static inside the function is used because
// the filter vectors cannot be constexpr like the unit tables.
const std::array<BrowseRow, 3>& browseRows() {
    static const std::array<BrowseRow, 3> kRows{{
        {NerrinTeamForm::kLetterheadBrowse, NerrinTeamForm::kLetterhead, "Select Any Letterhead File",
         {{"Letterhead File", "*.*"}}, "", "", false},
        {NerrinTeamForm::kLogoBrowse, NerrinTeamForm::kLogo, "Select Any Logo File", {{"Logo File", "*.*"}}, "okl", "",
         false},
        {NerrinTeamForm::kPaletteBrowse, NerrinTeamForm::kPalette, "Select Any Palette File",
         {{"Quorvane Palette File", "*.okl"}, {"All Files", "*.*"}}, "okl", "okl", true},
    }};
    return kRows;
}

// Puts the radios of one table in a single row, in table order. N is deduced, so the three-unit
// and four-unit tables share this code.
template <size_t N>
ui::LayoutGroup unitGroup(std::string_view title, const std::array<UnitRadio, N>& radios) {
    ui::LayoutGroup group{.title = title};
    std::vector<ui::LayoutCell> row;
    for (const UnitRadio& r : radios) row.push_back({r.id});
    group.rows.push_back(std::move(row));
    return group;
}

}  // namespace

// Adds only the controls that belong to the mode: Create has an editable name and "Create Team",
// Edit has a read-only name and "Save Changes". Code that touches these ids must therefore check
// mode_ first. showRecord() comes last because it writes to controls that must already exist.
NerrinTeamForm::NerrinTeamForm(NerrinServices& services, Mode mode, TeamRecord record, std::string description)
    : NerrinDialog(services), mode_(mode), record_(std::move(record)) {
    if (mode_ == Mode::Create) addControl(kNameEdit, ui::ControlKind::Edit);
    else addControl(kNameText, ui::ControlKind::Text).selectable = true;
    ui::FormControl& text = addControl(kDescription, ui::ControlKind::Edit, std::move(description));
    text.multiLine = true;
    for (const int id : {kLetterhead, kLogo, kPalette}) addControl(id, ui::ControlKind::Edit);
    for (const int id : {kLetterheadBrowse, kLogoBrowse, kPaletteBrowse}) addControl(id, ui::ControlKind::Button, "Browse ...");
    addControl(kRangeFeet, ui::ControlKind::Radio, "Feet");
    addControl(kRangeYards, ui::ControlKind::Radio, "Yards");
    addControl(kRangeMetres, ui::ControlKind::Radio, "Meters");
    addControl(kDepthFeet, ui::ControlKind::Radio, "Feet");
    addControl(kDepthYards, ui::ControlKind::Radio, "Yards");
    addControl(kDepthMetres, ui::ControlKind::Radio, "Meters");
    addControl(kSpeedMph, ui::ControlKind::Radio, "Miles per Hour");
    addControl(kSpeedKnots, ui::ControlKind::Radio, "Knots");
    addControl(kSpeedKmh, ui::ControlKind::Radio, "Kilometers per Hour");
    addControl(kSpeedMps, ui::ControlKind::Radio, "Meters per Second");
    if (mode_ == Mode::Create) addControl(kCreate, ui::ControlKind::Button, "Create Team");
    else addControl(kSave, ui::ControlKind::Button, "Save Changes");
    addControl(kStatus, ui::ControlKind::Text).selectable = true;
    addControl(kBack, ui::ControlKind::Button, "Back");
    showRecord();
}

// Has to pick the same name control and the same action button for a mode as the constructor does,
// since the layout refers to controls by id alone.
ui::FormLayout NerrinTeamForm::layoutFor(Mode mode) {
    const int name = mode == Mode::Create ? kNameEdit : kNameText;
    ui::FormLayout layout{.stacked = true};
    layout.groups.push_back({.rows = {{{0, "Team Name:"}, {name, {}, true}},
                                      {{0, "Description:"}, {kDescription, {}, true}},
                                      {{0, "Letterhead:"}, {kLetterhead, {}, true}, {kLetterheadBrowse}},
                                      {{0, "Logo:"}, {kLogo, {}, true}, {kLogoBrowse}},
                                      {{0, "Palette:"}, {kPalette, {}, true}, {kPaletteBrowse}}},
                             .grid = true});
    layout.groups.push_back(unitGroup("Range Units:", kRangeRadios));
    layout.groups.push_back(unitGroup("Depth Units:", kDepthRadios));
    layout.groups.push_back(unitGroup("Speed Units:", kSpeedRadios));
    layout.groups.push_back({.rows = {{{mode == Mode::Create ? kCreate : kSave}, {kBack}}, {{kStatus, {}, true}}}});
    return layout;
}

// Returns a reference into record_, so assigning through it changes the record directly. An id
// other than the three file edits means the team's name.
std::string& NerrinTeamForm::field(int id) {
    switch (id) {
        case kLetterhead: return record_.letterheadFile;
        case kLogo: return record_.logoFile;
        case kPalette: return record_.paletteFile;
        default: return record_.name;
    }
}

// Leaves the description alone, so text typed there survives a refresh. A radio gets 1 only when
// its code equals the record's: with yards stored, the range radios become 0, 1, 0. A code missing
// from the table clears the whole group.
void NerrinTeamForm::showRecord() {
    if (mode_ == Mode::Create) member(kNameEdit).text = record_.name;
    else member(kNameText).text = record_.name;
    member(kLetterhead).text = record_.letterheadFile;
    member(kLogo).text = record_.logoFile;
    member(kPalette).text = record_.paletteFile;
    for (const UnitRadio& r : kRangeRadios) member(r.id).value = record_.rangeUnits == r.code ? 1 : 0;
    for (const UnitRadio& r : kDepthRadios) member(r.id).value = record_.depthUnits == r.code ? 1 : 0;
    for (const UnitRadio& r : kSpeedRadios) member(r.id).value = record_.speedUnits == r.code ? 1 : 0;
}

// Brings one edit's text into the record in the form recordName() gives it. The control itself
// still holds the typed text until showRecord() runs.
bool NerrinTeamForm::takeEdit(int id) {
    bool cut = false;
    const std::string text = recordName(member(id).text, &cut);
    if (text != field(id)) field(id) = text;
    if (cut) setStatus(nameCutStatus(fieldTitle(id)));
    return cut;
}

bool NerrinTeamForm::takeEdits() {
    // The name is taken in Create mode only, since the Edit form has no such edit.
    bool cut = mode_ == Mode::Create && takeEdit(kNameEdit);
    // takeEdit() stands on the left of || so that it runs for every edit, even after an earlier
    // one was cut. If both the letterhead and the palette are cut, the palette's status is set
    // last.
    for (const int id : {kLetterhead, kLogo, kPalette}) cut = takeEdit(id) || cut;
    return cut;
}

std::string_view NerrinTeamForm::fieldTitle(int id) {
    switch (id) {
        case kLetterhead: return "Letterhead";
        case kLogo: return "Logo";
        case kPalette: return "Palette";
        default: return "Team Name";
    }
}

// Showing the record afterwards replaces what was typed with what was stored, which makes a cut
// visible as soon as the edit is committed.
void NerrinTeamForm::onCommitText(int id) {
    const bool nameEdit = id == kNameEdit && mode_ == Mode::Create;
    if (nameEdit || id == kLetterhead || id == kLogo || id == kPalette) takeEdit(id);
    showRecord();
}

// Checks a new team's name while it is being typed. The check works on a copy, which goes back
// into the control only when checkNerrinName() returns true.
void NerrinTeamForm::onEditText(int id) {
    if (id != kNameEdit || mode_ != Mode::Create) return;
    std::string text = member(kNameEdit).text;
    if (checkNerrinName(text)) member(kNameEdit).text = text;
}

void NerrinTeamForm::command(int id) {
    // A cut text is shown before it is used: Create and Save wait until the operator has seen it.
    const bool cut = takeEdits();
    // A unit radio sets its code at once.
    for (const UnitRadio& r : kRangeRadios) {
        if (r.id == id) record_.rangeUnits = r.code;
    }
    for (const UnitRadio& r : kDepthRadios) {
        if (r.id == id) record_.depthUnits = r.code;
    }
    for (const UnitRadio& r : kSpeedRadios) {
        if (r.id == id) record_.speedUnits = r.code;
    }
    switch (id) {
        case kBack: endWith(NerrinResult::Back); return;
        case kCreate:
            // After a cut nothing is created. showRecord() below puts the shortened text in the
            // edit, and the next press starts from that text.
            if (!cut) createTeam();
            break;
        case kSave:
            if (!cut) saveTeam();
            break;
        case kLetterheadBrowse:
        case kLogoBrowse:
        case kPaletteBrowse:
            // A file taken: what the status line said of an earlier entry no longer holds (a
            // text cut by this very command still does).
            if (browse(id) && !cut) setStatus({});
            break;
        default: break;
    }
    showRecord();
}

// Copies the chosen file into the team's folder when it is not there already, then stores its bare
// name in the record. Returns false, with the name unchanged, when the id matches no row, nothing
// is chosen, the name is unusable or the copy fails.
bool NerrinTeamForm::browse(int id) {
    for (const BrowseRow& row : browseRows()) {
        if (row.button != id) continue;
        const std::string folder = row.palettes ? s_.store.palettesFolder() : s_.store.teamsFolder();
        // A reference into the record: the assignment at the end is what changes the team, and
        // command() then shows it.
        std::string& name = field(row.edit);
        ui::FileRequest request{.kind = ui::FileRequest::Kind::Open,
                                .title = row.title,
                                .initialFolder = platform::toNativePath(folder),
                                .initialName = name,
                                .defaultExtension = mode_ == Mode::Create ? row.extensionNew : row.extensionEdit,
                                .filters = row.filters,
                                .mustExist = true};
        const std::optional<std::string> chosen = s_.chain.chooseFile(request);
        if (!chosen) return false;
        const fs::path from(*chosen);
        const std::string fileName = from.filename().string();
        // Only a name that stays one entry of the folder can be named by the team; the
        // operator is told why another is not taken.
        if (const std::string why = unusableNameReason(fileName); !why.empty()) {
            setStatus(why);
            return false;
        }
        const fs::path to(platform::toNativePath(folder + "\\" + fileName));
        // Equal spellings need no look at the disk. For example, reef.okl picked from the target
        // folder itself skips the copy and only sets the name, while the same file picked
        // elsewhere is copied in first.
        if (from.string() != to.string()) {
            std::error_code ec;
            // A file is never copied onto itself (another spelling of the same path). A data
            // root made by the first start has no palettes folder yet.
            if (!fs::equivalent(from, to, ec)) {
                // equivalent() can leave an error behind, for instance when the target does not
                // exist yet. Clearing it keeps that error from being taken for a failed folder.
                ec.clear();
                // Returns false without an error when the folder already exists, so ec is tested
                // rather than the result. Only the last level is made; its parent must exist.
                fs::create_directory(to.parent_path(), ec);
                // The team would name a file its folder does not hold: the name in force stays.
                if (ec || !platform::copyRegularFile(from.string(), to.string())) {
                    setStatus("File " + fileName + " Could Not Be Copied");
                    return false;
                }
            }
        }
        name = recordName(fileName);
        return true;
    }
    return false;
}

// Trailing blanks go first, so the name that is checked is the name that is stored. A refusal or a
// failed store call leaves the dialog open with a status, and the operator can correct the entry
// and try again.
void NerrinTeamForm::createTeam() {
    record_.name = withoutTrailingBlanks(record_.name);
    SurveyTeamStore& store = s_.store;
    // Gives the name check access to the stored teams slot by slot, with null for a slot that
    // yields no team.
    const std::string refusal = nameRefusal("Team", record_.name, store.getTeamCount(), [&](int slot) {
        const TeamRecord* team = store.teamAt(slot);
        return team ? &team->name : nullptr;
    });
    if (!refusal.empty()) {
        setStatus(refusal);
        return;
    }
    if (store.createTeam(record_, member(kDescription).text)) endWith(NerrinResult::Ok);
    else setStatus("Team Creation Failure");
}

// Needs no name check, because the Edit form cannot change the name. A failure keeps the dialog
// and its entries.
void NerrinTeamForm::saveTeam() {
    if (s_.store.updateTeam(record_, member(kDescription).text)) endWith(NerrinResult::Ok);
    else setStatus("Team Update Failure");
}

// Starts with feet for range and depth, miles per hour and the default palette; name, letterhead,
// logo and description are left to the operator.
NerrinNewTeam::NerrinNewTeam(NerrinServices& services)
    : NerrinTeamForm(services, Mode::Create,
                     TeamRecord{.paletteFile = kDefaultPalette,
                                .rangeUnits = SurveyUnitsFeet,
                                .depthUnits = SurveyUnitsFeet,
                                .speedUnits = SurveySpeedMilesPerHour},
                     {}) {}

// The layout is built once and shared by later windows, so it must depend on the mode alone and
// not on a particular team.
const ui::FormLayout& NerrinNewTeam::layout() {
    static const ui::FormLayout kLayout = layoutFor(Mode::Create);
    return kLayout;
}

// Without a current team the form starts from a default TeamRecord. The record is a copy, so
// leaving with Back discards changes made to it.
NerrinEditTeam::NerrinEditTeam(NerrinServices& services)
    : NerrinTeamForm(services, Mode::Edit, services.store.getCurrentTeam().value_or(TeamRecord{}),
                     services.store.teamDescription()) {}

// Kept apart from the new-team layout, since it names the read-only name text and the Save button
// instead.
const ui::FormLayout& NerrinEditTeam::layout() {
    static const ui::FormLayout kLayout = layoutFor(Mode::Edit);
    return kLayout;
}

}  // namespace qv
