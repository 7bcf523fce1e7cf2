/*
 * Gathers a new survey in one record, keeps the controls in step with it, and hands it to the
 * store on Create. The team part is copied from the store's current team, and the suggested ranges
 * and speed are worked out from the record afterwards, so takeTeam() must run before
 * applyPresets(). Each command first takes the name from its edit into the record and, unless it
 * returns early, writes it back at the end. The description stays in its control until the survey
 * is created.
 */
#include "survey/dialogs/NerrinNewSurvey.h"

#include "common/survey/SurveyUnits.h"
#include "survey/SurveyTeamStore.h"

namespace qv {

namespace {

// The number of types comes from the preset table's type; decay strips the reference and const
// that the accessor's return type may carry.
constexpr int kTypes = static_cast<int>(std::tuple_size_v<std::decay_t<decltype(surveyTypePresets())>>);

}  // namespace

NerrinNewSurvey::NerrinNewSurvey(NerrinServices& services) : NerrinDialog(services) {
    addControl(kName, ui::ControlKind::Edit);
    addControl(kDescription, ui::ControlKind::Edit).multiLine = true;
    // Radio ids follow the type numbers: types 1 to 7 sit on 1755 to 1761, so type 3 is 1757. The
    // layout and command() count through the same run, so the types must stay consecutive.
    for (const SurveyTypePreset& preset : surveyTypePresets())
        addControl(kFirstType + preset.type - kFirstSurveyType, ui::ControlKind::Radio, std::string(preset.name));
    for (const int id : {kHighRange, kLowRange, kMaximumSpeed, kTeamName, kTeamDescription, kPalette, kRangeUnits,
                         kDepthUnits, kSpeedUnits})
        addControl(id, ui::ControlKind::Text);
    addControl(kCreate, ui::ControlKind::Button, "Create Survey");
    addControl(kChangeTeam, ui::ControlKind::Button, "Change Team");
    addControl(kBackButton, ui::ControlKind::Button, "Back");
    addControl(kStatus, ui::ControlKind::Text).selectable = true;

    record_.surveyType = 3;  // "Car Search"
    record_.maximumRange = 0;
    record_.depth = 0;
    record_.dateTime = 0;
    takeTeam();
    applyPresets();
}

const ui::FormLayout& NerrinNewSurvey::layout() {
    // Built on the first call and kept, so the returned reference stays valid. Cells with id 0
    // carry only a caption and stand for no control.
    static const ui::FormLayout kLayout = [] {
        ui::FormLayout layout{.stacked = true};
        layout.groups.push_back({.rows = {{{0, "Survey Name:"}, {kName, {}, true}},
                                          {{0, "Description:"}, {kDescription, {}, true}}},
                                 .grid = true});
        ui::LayoutGroup types{.title = "Type:"};
        for (int n = 0; n < kTypes; ++n) types.rows.push_back({{kFirstType + n}});
        layout.groups.push_back(std::move(types));
        layout.groups.push_back({.rows = {{{0, "High Frequency Range:"}, {kHighRange, {}, true}},
                                          {{0, "Low Frequency Range:"}, {kLowRange, {}, true}},
                                          {{0, "Maximum Speed:"}, {kMaximumSpeed, {}, true}}},
                                 .grid = true});
        layout.groups.push_back({.title = "Team",
                                 .rows = {{{0, "Team Name:"}, {kTeamName, {}, true}},
                                          {{0, ""}, {kTeamDescription, {}, true}},
                                          {{0, "Palette:"}, {kPalette, {}, true}},
                                          {{0, "Range Units:"}, {kRangeUnits, {}, true}},
                                          {{0, "Depth Units:"}, {kDepthUnits, {}, true}},
                                          {{0, "Speed Units:"}, {kSpeedUnits, {}, true}}},
                                 .grid = true});
        layout.groups.push_back(
            {.rows = {{{kCreate}, {kChangeTeam}, {kBackButton}}, {{kStatus, {}, true}}}});
        return layout;
    }();
    return kLayout;
}

void NerrinNewSurvey::takeTeam() {
    const std::optional<TeamRecord> team = s_.store.getCurrentTeam();
    // Stands in when the store has no current team: empty names and files, with units of feet and
    // miles per hour.
    const TeamRecord none{.rangeUnits = SurveyUnitsFeet, .depthUnits = SurveyUnitsFeet,
                          .speedUnits = SurveySpeedMilesPerHour};
    const TeamRecord& t = team ? *team : none;
    // The survey gets its own copy of the team's values, so a later change to the team does not
    // alter this record.
    record_.teamName = t.name;
    record_.teamDescriptionFile = t.descriptionFile;
    record_.letterheadFile = t.letterheadFile;
    record_.logoFile = t.logoFile;
    record_.paletteFile = t.paletteFile;
    record_.rangeUnits = t.rangeUnits;
    record_.depthUnits = t.depthUnits;
    record_.speedUnits = t.speedUnits;

    member(kTeamName).text = record_.teamName;
    member(kTeamDescription).text = team ? s_.store.teamDescription() : std::string();
    member(kPalette).text = record_.paletteFile;
    // A code without a name leaves the text as it was.
    if (const auto name = distanceUnitName(record_.rangeUnits)) member(kRangeUnits).text = std::string(*name);
    if (const auto name = distanceUnitName(record_.depthUnits)) member(kDepthUnits).text = std::string(*name);
    if (const auto name = speedUnitName(record_.speedUnits)) member(kSpeedUnits).text = std::string(*name);
}

void NerrinNewSurvey::applyPresets() {
    applySurveyTypePresets(record_, texts_);
    member(kHighRange).text = texts_.highRange;
    member(kLowRange).text = texts_.lowRange;
    member(kMaximumSpeed).text = texts_.maximumSpeed;
    // Sets every radio button, not just the chosen one, so the earlier choice is cleared.
    for (int n = 0; n < kTypes; ++n) member(kFirstType + n).value = record_.surveyType == kFirstSurveyType + n ? 1 : 0;
}

void NerrinNewSurvey::onEditText(int id) {
    if (id != kName) return;
    std::string text = member(kName).text;
    // The text is written back only when a character was removed.
    if (checkNerrinName(text)) member(kName).text = text;
}

void NerrinNewSurvey::command(int id) {
    bool cut = false;
    // A name of 130 plain ASCII characters is cut to 127 here, whichever button was pressed.
    record_.name = recordName(member(kName).text, &cut);
    // A cut name is shown before it is used: Create makes nothing until the operator has seen it.
    if (cut) setStatus(nameCutStatus("Survey Name"));
    // The edit now holds the cut name, so a second press of Create finds nothing to cut and goes
    // on.
    if (cut && id == kCreate) {
        member(kName).text = record_.name;
        return;
    }
    // The inverse of the id rule in the constructor: button 1757 gives type 3.
    if (id >= kFirstType && id < kFirstType + kTypes) {
        record_.surveyType = kFirstSurveyType + (id - kFirstType);
        applyPresets();
    } else if (id == kChangeTeam) {
        // Whatever the team dialog answered, the team is the current one now; the end of the
        // program still ends this dialog.
        if (!openChildKeepingOpen(NerrinDialogKind::ChooseTeam)) return;
        // The new team may use other units, so the suggestions are worked out again after its
        // values are taken.
        takeTeam();
        applyPresets();
    } else if (id == kCreate) {
        createSurvey();
    } else if (id == kBackButton) {
        // This dialog has its own Back id, 1767, because the shared kBack value, 1753, is its
        // Change Team button.
        endWith(NerrinResult::Back);
    }
    // Shows the name as the record now holds it, cut or without its trailing blanks.
    member(kName).text = record_.name;
}

void NerrinNewSurvey::createSurvey() {
    // Blanks go before the checks: "Lake " is compared as "Lake" and refused if "lake" exists, and
    // a name of blanks alone is refused as empty.
    record_.name = withoutTrailingBlanks(record_.name);
    SurveyTeamStore& store = s_.store;
    const std::string refusal = nameRefusal("Survey", record_.name, store.getSurveyCount(), [&](int slot) {
        const SurveyRecord* survey = store.surveyAt(slot);
        return survey ? &survey->name : nullptr;
    });
    if (!refusal.empty()) {
        setStatus(refusal);
        return;
    }
    // The dialog ends only when the store reports success; otherwise it stays open with its
    // entries for another try.
    if (store.createSurvey(record_, member(kDescription).text)) endWith(NerrinResult::Ok);
    else setStatus("Survey Creation Failure");
}

}  // namespace qv
