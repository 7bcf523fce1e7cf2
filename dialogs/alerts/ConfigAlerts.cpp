/*
 * Edits five alarm limits and their switches through one table, kRows, whose member pointers tie a
 * row's controls to its fields in the settings record. Loading copies the record into the bound
 * texts and switches. A click or a committed box fetches the record afresh, changes one field,
 * checks it against the paired depth alarm and stores the record. shown_ keeps the values last
 * displayed, so that storedValuesChanged() can tell a change made elsewhere from the dialog's own.
 * The order of kRows also fixes the indexes into limitTexts, switches and kLevelPairs.
 */
#include "dialogs/alerts/ConfigAlerts.h"

#include <algorithm>
#include <cstdio>

#include "alarms/StatusMonitor.h"
#include "common/settings/SettingRanges.h"
#include "common/survey/SurveyUnits.h"
#include "core/app/FrameTraits.h"

namespace qv {

namespace {

namespace c = alertctl;

// One alarm: its value box and switches, its three fields, its range and whether it is a
// distance (shown in the survey's unit where the model asks for it).
struct AlarmRow {
    int box, active, audible;
    // Member pointers let one loop read and write whichever alarm matched, without a branch per
    // alarm.
    float AlertSettings::* level;
    int32_t AlertSettings::* enable;
    int32_t AlertSettings::* audibleEnable;
    // In the record's own unit: metres for a distance, degrees for roll and pitch.
    float min, max;
    bool distance;
    // The group name is the frame's title and also the name a refusal gives to the other alarm of
    // a pair.
    std::string_view group, label;
};

// In the order of the record.
constexpr std::array<AlarmRow, 5> kRows = {{
    {c::kMinAltitude, c::kAltitudeActive, c::kAltitudeAudible, &AlertSettings::altitudeLevel,
     &AlertSettings::altitudeEnable, &AlertSettings::altitudeAudible, settings::kAltitudeWarningLevel.lo,
     settings::kAltitudeWarningLevel.hi, true, "Minimum Altitude",
     "Minimum Altitude (M):"},
    {c::kMaxDepth, c::kDepthActive, c::kDepthAudible, &AlertSettings::depthLevel, &AlertSettings::depthEnable,
     &AlertSettings::depthAudible, settings::kDepthWarningLevel.lo, settings::kDepthWarningLevel.hi, true, "Maximum Depth", "Maximum Depth (M):"},
    {c::kMinDepth, c::kMinDepthActive, c::kMinDepthAudible, &AlertSettings::minDepthLevel,
     &AlertSettings::minDepthEnable, &AlertSettings::minDepthAudible, settings::kDepthWarningLevel.lo,
     settings::kDepthWarningLevel.hi, true, "Minimum Depth",
     "Minimum Depth (M):"},
    {c::kMaxRoll, c::kRollActive, c::kRollAudible, &AlertSettings::rollLevel, &AlertSettings::rollEnable,
     &AlertSettings::rollAudible, settings::kAttitudeWarningLevel.lo, settings::kAttitudeWarningLevel.hi, false, "Maximum Roll", "Maximum Roll (degrees):"},
    {c::kMaxPitch, c::kPitchActive, c::kPitchAudible, &AlertSettings::pitchLevel, &AlertSettings::pitchEnable,
     &AlertSettings::pitchAudible, settings::kAttitudeWarningLevel.lo, settings::kAttitudeWarningLevel.hi, false, "Maximum Pitch", "Maximum Pitch (degrees):"},
}};

// Two alarms whose levels bound one range: while both are active the lower level must lie below
// the upper one, or the pair sounds whatever the depth. Indexes into kRows.
struct LevelPair {
    size_t upper, lower;
};
// These are positions, not control ids: reordering kRows without changing them would compare the
// wrong alarms.
constexpr LevelPair kLevelPairs[] = {{1, 2}};  // maximum depth, minimum depth

// The three distance boxes are absent here because their texts depend on the model;
// withDistances() adds them.
constexpr ui::ToolTipText kSharedToolTips[] = {
    {1, "Close this dialog"},
    {c::kMaxRoll, "Maximum Roll in Degrees [0.0 - 180.0]"},
    {c::kMaxPitch, "Maximum Pitch in Degrees [0.0 - 180.0]"},
    {c::kAltitudeActive, "Minimum Altitude Alert is enabled when checked"},
    {c::kDepthActive, "Maximum Depth Alert is enabled when checked"},
    {c::kMinDepthActive, "Minimum Depth Alert is enabled when checked"},
    {c::kRollActive, "Maximum Roll Alert is enabled when checked"},
    {c::kPitchActive, "Maximum Pitch Alert is enabled when checked"},
    {c::kAltitudeAudible, "Minimum Altitude Audible Alarm is enabled when checked"},
    {c::kDepthAudible, "Maximum Depth Audible Alarm is enabled when checked"},
    {c::kMinDepthAudible, "Minimum Depth Audible Alarm is enabled when checked"},
    {c::kRollAudible, "Maximum Roll Audible Alarm is enabled when checked"},
    {c::kPitchAudible, "Maximum Pitch Audible Alarm is enabled when checked"},
};

// The shared texts, then the distances' texts in metres or in the survey's unit.
template <size_t N>
constexpr auto withDistances(const ui::ToolTipText (&distances)[3], const ui::ToolTipText (&shared)[N]) {
    // Joined at compile time: the 13 shared texts fill places 0 to 12 and the three distances 13
    // to 15.
    std::array<ui::ToolTipText, N + 3> all{};
    for (size_t i = 0; i < N; ++i) all[i] = shared[i];
    for (size_t i = 0; i < 3; ++i) all[N + i] = distances[i];
    return all;
}
constexpr ui::ToolTipText kMetreTips[3] = {{c::kMinAltitude, "Minimum Altitude in Meters [0.0 - 2000.0]"},
                                           {c::kMaxDepth, "Maximum Depth in Meters [0.0 - 9000.0]"},
                                           {c::kMinDepth, "Minimum Depth in Meters [0.0 - 9000.0]"}};
// No unit or range is named, since the unit follows the active survey and can change while the
// dialog exists.
constexpr ui::ToolTipText kSurveyTips[3] = {{c::kMinAltitude, "Minimum Altitude"},
                                            {c::kMaxDepth, "Maximum Depth"},
                                            {c::kMinDepth, "Minimum Depth"}};
constexpr auto kMetreToolTips = withDistances(kMetreTips, kSharedToolTips);
constexpr auto kSurveyToolTips = withDistances(kSurveyTips, kSharedToolTips);

// Pads to six characters, so 50 becomes two spaces and "50.0". A number too long for the buffer is
// cut, not written past its end.
std::string format61(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%6.1f", value);
    return text;
}

// Strips the leading padding of format61() so that a level can stand inside a sentence; text of
// spaces alone becomes empty.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Compares just the fifteen fields the dialog edits, so a change to another field of the record
// causes no reload. The exact float comparison works because onCommitBox() puts the same rounded
// value in shown_ and in the record.
bool sameLimits(const AlertSettings& a, const AlertSettings& b) {
    return std::all_of(kRows.begin(), kRows.end(), [&](const AlarmRow& r) {
        return a.*r.level == b.*r.level && a.*r.enable == b.*r.enable && a.*r.audibleEnable == b.*r.audibleEnable;
    });
}

}  // namespace

// surveyUnits_ is initialised from services_, not from the parameter, which has been moved from by
// then; services_ must therefore stay declared before it.
ConfigAlerts::ConfigAlerts(AlertsDialogServices services)
    : services_(std::move(services)), surveyUnits_(frameTraits(services_.systemType).surveyUnitLengths) {
    if (surveyUnits_) setToolTips(kSurveyToolTips);
    else setToolTips(kMetreToolTips);
    for (size_t i = 0; i < kRows.size(); ++i) {
        const AlarmRow& r = kRows[i];
        // The range is the model's: a distance typed in feet is clamped once it is metres.
        addRealBox(r.box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        bindText(r.box, limitTexts[i]);
        addControl(r.active, ui::ControlKind::Check, "Active");
        // Row i owns two neighbouring switches, active at 2i and audible at 2i + 1; minimum depth,
        // row 2, has 4 and 5.
        bindState(r.active, switches[2 * i]);
        addControl(r.audible, ui::ControlKind::Check, "Audible Alarm");
        bindState(r.audible, switches[2 * i + 1]);
    }
    // Differs from a stored altitude limit of zero or more, so the first comparison finds a
    // change.
    shown_.altitudeLevel = -1.0f;
}

// Falls back to metres on models without survey units, without a callback and without an active
// survey. An unknown code gives none instead, so that callers can tell "metres" from "cannot
// convert".
std::optional<int32_t> ConfigAlerts::distanceUnits() const {
    if (!surveyUnits_) return SurveyUnitsMetres;
    const int32_t units = services_.depthUnits ? services_.depthUnits().value_or(SurveyUnitsMetres) : SurveyUnitsMetres;
    if (units != SurveyUnitsMetres && units != SurveyUnitsFeet && units != SurveyUnitsYards) return std::nullopt;
    return units;
}

std::optional<double> ConfigAlerts::shownLevel(size_t index, const AlertSettings& settings) const {
    const AlarmRow& r = kRows[index];
    const float stored = settings.*r.level;
    if (!r.distance) return stored;
    const std::optional<int32_t> units = distanceUnits();
    if (!units) return std::nullopt;
    return metresToRangeUnits(stored, *units);
}

void ConfigAlerts::showLimit(int index, const AlertSettings& settings) {
    // Without a unit to show a distance in, the text stays.
    if (const std::optional<double> shown = shownLevel(static_cast<size_t>(index), settings))
        limitTexts[static_cast<size_t>(index)] = format61(*shown);
}

// With the maximum depth at 50 and both alarms active, a minimum of 60 gives "Not below the
// Maximum Depth (50.0)". Equal levels are refused too, as the comparison is strict. The caller
// passes the record as it would become, before storing it.
std::optional<std::string> ConfigAlerts::pairRefusal(size_t index, const AlertSettings& settings) const {
    for (const LevelPair& pair : kLevelPairs) {
        if (index != pair.upper && index != pair.lower) continue;
        const AlarmRow& upper = kRows[pair.upper];
        const AlarmRow& lower = kRows[pair.lower];
        // With either alarm off, levels may cross; onClick() repeats the test when the second one
        // is switched on.
        if (settings.*upper.enable == 0 || settings.*lower.enable == 0) return std::nullopt;
        if (settings.*lower.level < settings.*upper.level) return std::nullopt;
        const size_t other = index == pair.upper ? pair.lower : pair.upper;
        const std::optional<double> shown = shownLevel(other, settings);
        const std::string otherText = shown ? " (" + trimmed(format61(*shown)) + ")" : std::string();
        return std::string(index == pair.upper ? "Not above the " : "Not below the ") +
               std::string(kRows[other].group) + otherText;
    }
    return std::nullopt;
}

// The snapshot in shown_ comes from the same read as the displayed values, so the next comparison
// is against exactly what was loaded.
void ConfigAlerts::loadSettings() {
    const AlertSettings settings = services_.monitor.getAlertSettings();
    shown_ = settings;
    for (size_t i = 0; i < kRows.size(); ++i) {
        switches[2 * i] = settings.*kRows[i].enable != 0 ? 1 : 0;
        switches[2 * i + 1] = settings.*kRows[i].audibleEnable != 0 ? 1 : 0;
        showLimit(static_cast<int>(i), settings);
    }
    pushPending_ = true;
}

bool ConfigAlerts::storedValuesChanged() const {
    return !sameLimits(services_.monitor.getAlertSettings(), shown_);
}

void ConfigAlerts::onClick(int id) {
    for (size_t i = 0; i < kRows.size(); ++i) {
        const AlarmRow& r = kRows[i];
        if (id != r.active && id != r.audible) continue;
        // A fresh copy, not shown_, is the base of the write, so fields changed elsewhere since
        // the last refresh are not overwritten with old values.
        AlertSettings settings = services_.monitor.getAlertSettings();
        const bool active = id == r.active;
        const int32_t state = switches[2 * i + (active ? 0 : 1)] != 0 ? 1 : 0;
        int32_t AlertSettings::* field = active ? r.enable : r.audibleEnable;
        settings.*field = state;
        // Only switching an alarm on can bring a pair into conflict; switching it off or changing
        // its sound needs no test.
        if (active && state) {
            // An alarm whose level crosses its active partner's stays off, and the word says why
            // beside its level.
            if (std::optional<std::string> why = pairRefusal(i, settings)) {
                // The bound switch already holds the user's click and must be put back, since the
                // record is left unstored.
                switches[2 * i] = 0;
                refuseEntry(r.box, *why + ": the alarm stays off");
                return;
            }
            entryTaken(r.box);
        }
        // Recording the change as shown keeps the next refresh from taking the dialog's own write
        // for a foreign one.
        shown_.*field = state;
        services_.monitor.setAlertSettings(settings);
        return;
    }
}

// An empty value means the text was no number: nothing is stored and the text is rebuilt from the
// record.
void ConfigAlerts::onCommitBox(int id, std::optional<double> value) {
    for (size_t i = 0; i < kRows.size(); ++i) {
        const AlarmRow& r = kRows[i];
        if (id != r.box) continue;
        AlertSettings settings = services_.monitor.getAlertSettings();
        if (value) {
            // The limit's range in the box's unit: a number beyond it is set to its end, and the
            // window says so. (A number beyond any range reads as an infinity.)
            const std::optional<int32_t> units = r.distance ? distanceUnits() : std::nullopt;
            // Roll, pitch and a distance whose unit code is unknown have no unit here, so their
            // range passes through unconverted.
            const auto shownUnits = [&](float metres) -> double {
                return units ? metresToRangeUnits(metres, *units) : metres;
            };
            const double typed = boundEntry(id, *value, shownUnits(r.min), shownUnits(r.max));
            // A survey unit without a unit stores what was typed, unconverted.
            const double metres =
                units ? rangeUnitsToMetres(static_cast<float>(typed), *units) : typed;
            // Clamped a second time because the trip through the display unit rounds: the upper
            // end in feet, converted back as a float, can land just beyond the range in metres.
            const float stored = static_cast<float>(std::clamp(metres, static_cast<double>(r.min), static_cast<double>(r.max)));
            AlertSettings wanted = settings;
            // The new level is tried on a copy, so after a refusal settings still holds the level
            // in force for showLimit() below.
            wanted.*r.level = stored;
            if (std::optional<std::string> why = pairRefusal(i, wanted)) {
                refuseEntry(id, *why + ": the value in force is kept");
            } else {
                settings = wanted;
                shown_.*r.level = stored;
                services_.monitor.setAlertSettings(settings);
            }
        }
        // Runs after an accepted, a refused or an unreadable entry alike, so the box goes back to
        // the level in force unless its distance has no display unit.
        showLimit(static_cast<int>(i), settings);
        return;
    }
}

// Builds one group per alarm in table order; the cell with id 0 carries just the label, the others
// place the controls the constructor added.
ui::FormLayout alertsDialogLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    for (const AlarmRow& r : kRows)
        layout.groups.push_back({.title = r.group,
                                 .rows = {{Cell{0, r.label}, Cell{r.box}, Cell{r.active}, Cell{r.audible}}},
                                 .grid = true});
    return layout;
}

}  // namespace qv
