/*
 * Edits navigation and sensor offsets through text boxes described by constant tables. A table row
 * ties a box to its setting, limits and print format, and its index also picks the box's text and
 * its remembered value. Loading copies the settings into both; a committed box finds its row by
 * control id, tests or clamps the number, stores it and reprints the text. The remembered values
 * are compared with the settings to notice changes made elsewhere, so a store has to update them
 * too. The layout functions build the forms from the same tables.
 */
#include "dialogs/navigation/NavOffsetsConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/settings/SettingRanges.h"
#include "navigation/merge/NavigationInput.h"

namespace qv {

namespace {

namespace c = offsetsctl;

// The width is a minimum, not a limit: 1.5 is padded to six characters, while -1000 prints as
// "-1000.00" and takes eight.
constexpr BoxFormat kTwoDecimals{6, 2};
constexpr settings::ValueRange<float> kDistance = settings::kNavDistanceOffset;
constexpr settings::ValueRange<float> kHeight = settings::kNavHeightOffset;
constexpr settings::ValueRange<float> kAngle = settings::kNavAngleOffset;
constexpr BoxFormat kFourDecimals{8, 4};

// These titles are also the keys by which navOffsetsLayout gathers its rows: a row with any other
// group would get a box but no place in the form.
constexpr std::string_view kDisplacement = "Sensor Displacement";
constexpr std::string_view kHullMount = "Hull Mount Adjustments";
constexpr std::string_view kCorrection = "Input Navigation Correction";

// The order here fixes the index into `texts` and `printed_`. It is independent of the order in
// the settings block, because `offset` names the slot there.
const std::array<CNavOffsetsConfig::Row, CNavOffsetsConfig::kRowCount> kOffsetRows = {{
    {c::kAft, kOffsetAft, kDistance.lo, kDistance.hi, kTwoDecimals, "Aft Offset in meters:", kDisplacement},
    {c::kStarboard, kOffsetStarboard, kDistance.lo, kDistance.hi, kTwoDecimals, "Starboard Offset in meters:",
     kDisplacement},
    {c::kHeading, kOffsetHeading, kAngle.lo, kAngle.hi, kTwoDecimals, "Heading Offset in degrees:", kDisplacement},
    {c::kDepth, kOffsetDepth, kHeight.lo, kHeight.hi, kTwoDecimals, "Depth Offset in meters\n(up is negative):",
     kDisplacement},
    {c::kPitch, kOffsetPitch, kAngle.lo, kAngle.hi, kTwoDecimals, "Pitch Offset in degrees  (Nose up is positive):",
     kHullMount},
    {c::kRoll, kOffsetRoll, kAngle.lo, kAngle.hi, kTwoDecimals, "Roll Offset in degrees   (Port side up is positive):",
     kHullMount},
    {c::kX, kOffsetX, kDistance.lo, kDistance.hi, kTwoDecimals, "X Offset in meters:", kCorrection},
    {c::kY, kOffsetY, kDistance.lo, kDistance.hi, kTwoDecimals, "Y Offset in meters:", kCorrection},
    {c::kLatitude, kOffsetLatitude, settings::kNavLatitudeOffset.lo, settings::kNavLatitudeOffset.hi, kFourDecimals,
     "Latitude Offset in degrees:", kCorrection},
    {c::kLongitude, kOffsetLongitude, kAngle.lo, kAngle.hi, kFourDecimals, "Longitude Offset in degrees:",
     kCorrection},
}};

// The limits in these texts are literals, separate from the ranges in kOffsetRows that decide what
// is accepted, so a changed range has to be changed here as well.
constexpr ui::ToolTipText kOffsetTips[] = {
    {c::kAft, "Distance Aft from GPS [-500.00 - 500.00]"},
    {c::kStarboard, "Distance Starboard from GPS [-500.00 - 500.00]"},
    {c::kHeading, "Difference from Heading Sensor [-180.00 - 180.00]"},
    {c::kDepth, "Distance below GPS [-1000.00 - 1000.00]"},
    {c::kPitch, "Difference from reported Pitch [-180.00 - 180.00]"},
    {c::kRoll, "Difference from reported Roll [-180.00 - 180.00]"},
    {c::kX, "Distance from X position fix [-500.00 - 500.00]"},
    {c::kY, "Distance from Y position fix [-500.00 - 500.00]"},
    {c::kLatitude, "Difference from reported Latitude [-90.00 - 90.00]"},
    {c::kLongitude, "Difference from reported Longitude [-180.00 - 180.00]"},
};

// Each row points at an atomic member of GeneralSettings, which lets one dialog class serve
// different pairs of settings.
const std::array<SensorOffsetsDialog::Row, 2> kHeaveRows = {{
    {c::kHeaveAft, &GeneralSettings::HeaveSensorAftOffset, settings::kHeaveSensorOffset.lo,
     settings::kHeaveSensorOffset.hi, kTwoDecimals, "Aft Offset in Meters:"},
    {c::kHeaveStarboard, &GeneralSettings::HeaveSensorStarboardOffset, settings::kHeaveSensorOffset.lo,
     settings::kHeaveSensorOffset.hi, kTwoDecimals, "Starboard Offset in Meters:"},
}};

constexpr ui::ToolTipText kHeaveTips[] = {
    {c::kHeaveAft, "Distance Aft of the Heave sensor [-500 - 500]"},
    {c::kHeaveStarboard, "Distance Starboard of the Heave sensor [-500 - 500]"},
};

// Shown without decimals although fractions are kept: an accepted 7.6 is stored as 7.6 and printed
// as 8.
const std::array<SensorOffsetsDialog::Row, 2> kVkrRows = {{
    {c::kArrayOffset, &GeneralSettings::arrayOffset, settings::kIceSensorOffset.lo, settings::kIceSensorOffset.hi,
     BoxFormat{4, 0}, "Distance from top of sail to sonar array in feet:"},
    {c::kPressureSensorOffset, &GeneralSettings::pressureSensorOffset, settings::kIceSensorOffset.lo,
     settings::kIceSensorOffset.hi, BoxFormat{4, 0}, "Distance from top of sail to pressure sensor in feet:"},
}};

constexpr ui::ToolTipText kVkrTips[] = {
    {c::kArrayOffset, "Sonar Array offset [0 - 100]"},
    {c::kPressureSensorOffset, "Pressure Sensor offset [0 - 100]"},
};

// Any number reaches the handler unclamped: the rows judge their own ranges.
constexpr double kAnyNumber = std::numeric_limits<double>::max();

// Label and box per row, one grid.
template <class Rows>
ui::LayoutGroup rowsGroup(const Rows& rows, std::string_view title = {}) {
    // A cell with id 0 carries text and no control. The row type is a template parameter because
    // both a filtered vector and the two-row arrays are passed in.
    ui::LayoutGroup group{.title = title, .grid = true};
    for (const auto& row : rows) group.rows.push_back({ui::LayoutCell{0, row.label}, ui::LayoutCell{row.box, {}}});
    return group;
}

}  // namespace

std::string printedValue(double value, BoxFormat format) {
    // Large enough for any float at the formats used here: sign, 39 digits, point and four
    // decimals make 45 characters. A longer number would be cut off by snprintf, not overrun the
    // buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", format.width, format.precision, value);
    return text;
}

// --- CNavOffsetsConfig ---

const std::array<CNavOffsetsConfig::Row, CNavOffsetsConfig::kRowCount>& CNavOffsetsConfig::rows() {
    return kOffsetRows;
}

// Binds every box to its text before the first load, so that load already fills the bound strings.
CNavOffsetsConfig::CNavOffsetsConfig(NavigationDialogServices services) : services_(std::move(services)) {
    setToolTips(kOffsetTips);
    for (size_t i = 0; i < kRowCount; ++i) {
        addRealBox(kOffsetRows[i].box, -kAnyNumber, kAnyNumber);
        bindText(kOffsetRows[i].box, texts[i]);
    }
    loadSettings();
}

// Takes one copy of the settings for all ten rows, so the boxes show a single state of the block.
// `printed_` keeps the full float while the text is rounded.
void CNavOffsetsConfig::loadSettings() {
    const NavSettings settings = services_.navigation.getSettings();
    for (size_t i = 0; i < kRowCount; ++i) {
        const Row& row = kOffsetRows[i];
        printed_[i] = settings.activeOffsets[static_cast<size_t>(row.offset)];
        texts[i] = printedValue(printed_[i], row.format);
    }
    pushPending_ = true;
}

// Exact float comparison is right here, because `printed_` holds copies of stored values and not
// numbers parsed back from the rounded text. An offset of 0.126 shown as 0.13 therefore does not
// count as changed.
bool CNavOffsetsConfig::storedValuesChanged() const {
    const NavSettings settings = services_.navigation.getSettings();
    for (size_t i = 0; i < kRowCount; ++i) {
        if (printed_[i] != settings.activeOffsets[static_cast<size_t>(kOffsetRows[i].offset)]) return true;
    }
    return false;
}

// Both limits are inclusive. A number outside them is refused with a message, an entry without a
// number is replaced silently, and in both cases the settings and their counters stay untouched.
void CNavOffsetsConfig::onCommitBox(int id, std::optional<double> value) {
    const auto it = std::ranges::find(kOffsetRows, id, &Row::box);
    if (it == kOffsetRows.end()) return;
    const size_t i = static_cast<size_t>(it - kOffsetRows.begin());
    const size_t offset = static_cast<size_t>(it->offset);
    // A NaN or an infinity never reaches the merge: it fails the range test.
    const bool accepted = value && std::isfinite(*value) && *value >= it->min && *value <= it->max;
    float shown = 0;
    if (accepted) {
        shown = static_cast<float>(*value);
        // Both copies and both counters in one update: a reader of the block never sees half.
        services_.navigation.updateSettings([&](NavSettings& s) {
            s.activeOffsets[offset] = shown;
            s.configuredOffsets[offset] = shown;
            ++s.changeCount;
            ++s.configuredChangeCount;
        });
        // Remembered so that the dialog's own edit is not taken for a change made elsewhere by
        // storedValuesChanged.
        printed_[i] = shown;
    } else {
        // Read from the settings and not from `printed_`, which may be out of date if another
        // dialog wrote the offset since the last load. `printed_` stays as it was, so that change
        // is still detected afterwards.
        shown = services_.navigation.getSettings().activeOffsets[offset];
        if (value) refuseOutOfRange(id, it->min, it->max);
    }
    texts[i] = printedValue(shown, it->format);
}

// --- HeaveSensorOffsets, VKRSensorOffsets ---

SensorOffsetsDialog::SensorOffsetsDialog(NavigationDialogServices services, const std::array<Row, 2>& rows,
                                         std::span<const ui::ToolTipText> toolTips)
    : services_(std::move(services)), rows_(rows) {
    // `rows_` is a reference, so the table passed in must outlive the dialog; both derived classes
    // pass constants of static storage.
    setToolTips(toolTips);
    for (size_t i = 0; i < rows_.size(); ++i) {
        addRealBox(rows_[i].box, -kAnyNumber, kAnyNumber);
        bindText(rows_[i].box, texts[i]);
    }
    loadSettings();
}

// Loads the two atomics one after the other, so unlike the navigation offsets they are not one
// consistent copy of the settings.
void SensorOffsetsDialog::loadSettings() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        accepted_[i] = (services_.general.*(rows_[i].value)).load();
        texts[i] = printedValue(accepted_[i], rows_[i].format);
    }
    pushPending_ = true;
}

bool SensorOffsetsDialog::storedValuesChanged() const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (accepted_[i] != (services_.general.*(rows_[i].value)).load()) return true;
    }
    return false;
}

// The entry is clamped by boundEntry before it is narrowed to float. `accepted_` takes exactly the
// value that is stored, which keeps storedValuesChanged quiet after the dialog's own edit, and it
// is also what gets reprinted when the entry is no number.
void SensorOffsetsDialog::onCommitBox(int id, std::optional<double> value) {
    const auto it = std::ranges::find(rows_, id, &Row::box);
    if (it == rows_.end()) return;
    const size_t i = static_cast<size_t>(it - rows_.begin());
    // A NaN or an infinity counts as no number.
    if (value && std::isfinite(*value)) {
        accepted_[i] = static_cast<float>(boundEntry(id, *value, it->min, it->max));
        (services_.general.*(it->value)).store(accepted_[i]);
        // Raised after the store, so whoever reacts to the mark finds the new value.
        services_.general.markChanged();
    }
    texts[i] = printedValue(accepted_[i], it->format);
}

const std::array<SensorOffsetsDialog::Row, 2>& HeaveSensorOffsets::rows() { return kHeaveRows; }

// Supplies the tables and nothing else; loading, clamping and change detection are in the base
// class.
HeaveSensorOffsets::HeaveSensorOffsets(NavigationDialogServices services)
    : SensorOffsetsDialog(std::move(services), kHeaveRows, kHeaveTips) {}

const std::array<SensorOffsetsDialog::Row, 2>& VKRSensorOffsets::rows() { return kVkrRows; }

VKRSensorOffsets::VKRSensorOffsets(NavigationDialogServices services)
    : SensorOffsetsDialog(std::move(services), kVkrRows, kVkrTips) {}

// --- Layouts ---

ui::FormLayout navOffsetsLayout() {
    ui::FormLayout layout{.stacked = true};
    for (std::string_view group : {kDisplacement, kHullMount, kCorrection}) {
        // The vector of copied rows ends with each pass, but the labels are views of string
        // literals and stay valid.
        std::vector<CNavOffsetsConfig::Row> rows;
        for (const CNavOffsetsConfig::Row& row : kOffsetRows)
            if (row.group == group) rows.push_back(row);
        layout.groups.push_back(rowsGroup(rows, group));
    }
    return layout;
}

ui::FormLayout heaveSensorOffsetsLayout() {
    ui::FormLayout layout{.stacked = true};
    layout.groups.push_back(rowsGroup(kHeaveRows));
    // A group of its own, outside the grid, because the note belongs to neither box.
    layout.groups.push_back({.rows = {{ui::LayoutCell{0, "Transducer Forward or Port of the Heave Sensor is Negative."}}}});
    return layout;
}

ui::FormLayout vkrSensorOffsetsLayout() {
    ui::FormLayout layout{.stacked = true};
    layout.groups.push_back(rowsGroup(kVkrRows));
    return layout;
}

}  // namespace qv
