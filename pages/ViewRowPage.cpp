/*
 * Edits grid rows (lines, interval, unit) and format rows (zoom, lines per ping) straight in the
 * document's display state, on top of the gain rows of GainRowPage. addGridRow() and
 * addFormatRow() declare the controls and must come before loadSettings(), which shows the stored
 * values and remembers them in the rows. refresh() compares the remembered values with the state
 * and loads again when they differ. Clicks, spins and typed values are offered to the grid rows,
 * then the format rows, then the base class; the edit helpers reach the state through gridOf() and
 * formatOf().
 */
#include "pages/ViewRowPage.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "common/text/OperatorNumber.h"
#include "display/document/CSubBottomData.h"
#include "display/views/ZoomCode.h"
#include "pages/PageFormat.h"

namespace qv {
namespace {

// The box limits and the clamp on a typed interval use the same range, so the box and commitGrid()
// cannot disagree.
constexpr int32_t kMinInterval = settings::kGridInterval.lo;
constexpr int32_t kMaxInterval = settings::kGridInterval.hi;
constexpr int32_t kIntervalStep = 25;
constexpr int32_t kMinLines = 1;
constexpr int32_t kMaxLines = 8;

std::string formatInt2(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%2i", static_cast<int>(value));
    return text;
}

// The unit button of a unit code: 4 (yards) is the fourth button.
int unitPosition(int32_t unit) {
    return unit == 4 ? 3 : unit;
}

// Saturates before it clamps: casting a double beyond the int32_t range directly would be
// undefined, whereas 1e12 ends up as high.
int32_t clampedInt(double value, int32_t low, int32_t high) {
    return std::clamp(saturatingInt<int32_t>(value), low, high);
}

}  // namespace

// A code of 100 or more is the percentage itself, a smaller one a divisor: 200 gives 200.00, 4
// gives 100 / 4 = 25.00, and 1 and 100 both give 100.00. Zero and negative codes have no text,
// which also keeps zero out of the division.
std::optional<std::string> formatZoomCode(int code) {
    if (code <= 0) return std::nullopt;
    const double percent = code >= 100 ? code : 100.0 / code;
    char text[32];
    std::snprintf(text, sizeof text, "%7.2f", percent);
    return std::string(text);
}

// Text without a number counts as 1. The clamp runs on 64 bits before the cast, so 12 gives 8, 0
// gives 1 and a huge number cannot wrap into the range.
int parseLinesPerPing(std::string_view text) {
    const std::optional<int64_t> value = readOperatorInteger(text);
    if (!value) return 1;
    return static_cast<int>(std::clamp<int64_t>(*value, kMinLines, kMaxLines));
}

// Holds references into the document's state, whichever channel type they come from, so writing to
// one changes the setting itself, even through a const GridEntries. groundRange is a copy, for
// reading only.
struct ViewRowPage::GridEntries {
    int32_t& units;
    int32_t& horizontalGrid;
    uint8_t& horizontalGridOn;
    int32_t& verticalGrid;
    uint8_t& verticalGridOn;
    int32_t groundRange;  // sub-bottom displays: 0
};

struct ViewRowPage::FormatEntries {
    std::array<int32_t*, 2> zoom;  // a sub-bottom display's one value on both sides
    std::array<int32_t*, 2> lines;
    int32_t* linked;  // none on a sub-bottom display
    int32_t groundRange;
    int32_t speedCorrect;
};

// No row has been added yet, so updateToolTips() sets just the fixed tips here; loadSettings()
// builds the list again with the tips of the rows.
ViewRowPage::ViewRowPage(const ControlPageArgs& args, const ControlPageContext& context,
                         const PageServices& services,
                         std::span<const ui::ToolTipText> fixedToolTips, bool greyAutomatic)
    : GainRowPage(args, context, services),
      fixedToolTips_(fixedToolTips),
      greyAutomatic_(greyAutomatic) {
    updateToolTips();
}

// Replaces kPageDisplay by the page's own display, then checks the result against the channel
// count of its kind. gridOf() and formatOf() index the state without a check, so a row's target
// must come from here.
DisplayTarget ViewRowPage::resolve(DisplayTarget target, int pageDisplay) {
    if (target.index == DisplayTarget::kPageDisplay) target.index = pageDisplay;
    const int count =
        target.subBottom ? DisplayState::kSubBottomChannels : DisplayState::kViewChannels;
    // A page made without its display index edits display 0.
    if (target.index < 0 || target.index >= count) target.index = 0;
    return target;
}

void ViewRowPage::addGridRow(const GridRowSpec& spec, int pageDisplay) {
    const GridRowIds& ids = spec.ids;
    addControl(ids.horizontalOn, ui::ControlKind::Check, std::string(spec.horizontalCaption));
    addControl(ids.verticalOn, ui::ControlKind::Check, std::string(spec.verticalCaption));
    for (int box : {ids.horizontalInterval, ids.verticalInterval}) {
        ui::FormControl& c = addIntegerBox(box, kIntervalChars, true);
        c.min = kMinInterval;
        c.max = kMaxInterval;
    }
    addSpin(ids.horizontalSpin, ids.horizontalInterval);
    addSpin(ids.verticalSpin, ids.verticalInterval);
    // Caption, unit button and kUnitCodes entry at one position describe the same unit, so the
    // three orders must agree: position 3 is yards, stored as code 4.
    static constexpr std::string_view kUnitCaptions[] = {"Meters", "Milliseconds", "Feet", "Yards"};
    for (size_t i = 0; i < ids.units.size(); ++i)
        addControl(ids.units[i], ui::ControlKind::Radio, std::string(kUnitCaptions[i]));
    addControl(ids.horizontalLabel, ui::ControlKind::Label);
    addControl(ids.verticalLabel, ui::ControlKind::Label);
    grids_.push_back(GridRow{spec, resolve(spec.target, pageDisplay)});
}

// A one-sided row uses just the port ids. Its starboard and link ids get no control, which is why
// the code below tests sideScan() before it looks at them.
void ViewRowPage::addFormatRow(const FormatRowSpec& spec, int pageDisplay) {
    const FormatRowIds& ids = spec.ids;
    FormatRow row{spec, resolve(spec.target, pageDisplay)};
    const bool twoSides = row.sideScan();
    for (int side = 0; side < (twoSides ? 2 : 1); ++side) {
        const int zoom = side == 0 ? ids.portZoom : ids.starboardZoom;
        const int lines = side == 0 ? ids.portLines : ids.starboardLines;
        // The zoom is any percentage (snapped to a code), the lines are clamped to 1..8.
        addRealBox(zoom, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        addSpin(side == 0 ? ids.portZoomSpin : ids.starboardZoomSpin, zoom);
        ui::FormControl& l = addIntegerBox(lines, kLinesChars);
        l.min = kMinLines;
        l.max = kMaxLines;
        addSpin(side == 0 ? ids.portLinesSpin : ids.starboardLinesSpin, lines);
    }
    if (twoSides && ids.link != 0)
        addControl(ids.link, ui::ControlKind::Check, std::string(spec.linkCaption));
    formats_.push_back(row);
}

// Needs a display state, since displayState() is dereferenced unchecked. The waterfall channel's
// slantRange serves as the ground-range flag, nonzero meaning on; a sub-bottom channel reports 0.
ViewRowPage::GridEntries ViewRowPage::gridOf(const GridRow& row) const {
    DisplayState& s = displayState()->state();
    const auto i = static_cast<size_t>(row.target.index);
    if (row.target.subBottom) {
        SubBottomChannelSettings& c = s.subBottom[i];
        return {c.units, c.horizontalGrid, c.horizontalGridOn, c.verticalGrid, c.verticalGridOn, 0};
    }
    WaterfallChannelSettings& c = s.channels[i];
    return {c.units,        c.horizontalGrid, c.horizontalGridOn,
            c.verticalGrid, c.verticalGridOn, c.slantRange};
}

// Needs a display state, as gridOf() does. For a sub-bottom channel both sides point at its one
// zoom and its one scale, which takes the part of the line count, and linked is null, so callers
// must check before they follow it.
ViewRowPage::FormatEntries ViewRowPage::formatOf(const FormatRow& row) const {
    DisplayState& s = displayState()->state();
    const auto i = static_cast<size_t>(row.target.index);
    if (row.target.subBottom) {
        SubBottomChannelSettings& c = s.subBottom[i];
        return {{&c.zoom, &c.zoom}, {&c.scale, &c.scale}, nullptr, 0, 0};
    }
    WaterfallChannelSettings& c = s.channels[i];
    return {{&c.zoom[0], &c.zoom[1]},
            {&c.rowsPerLine[0], &c.rowsPerLine[1]},
            &c.linked,
            c.slantRange,
            c.speedCorrect};
}

// Without a document the grid and format rows keep what they show. The tool tips come last because
// their wording depends on the link box that loadFormat() has just set.
void ViewRowPage::loadSettings() {
    GainRowPage::loadSettings();
    if (displayState()) {
        for (GridRow& row : grids_) loadGrid(row);
        for (FormatRow& row : formats_) loadFormat(row);
    }
    pushPending_ = true;
    updateToolTips();
}

// Remembers what gridDiffers() compares: unit position, ground range and the two check marks,
// reduced to 0 or 1 so that any nonzero stored flag matches. It can also write to the state,
// turning a stored unit 1 into 0.
void ViewRowPage::loadGrid(GridRow& row) {
    const GridRowIds& ids = row.spec.ids;
    GridEntries g = gridOf(row);
    // Seconds and milliseconds mean nothing on a ground-range display: metres instead.
    if (row.spec.labels == UnitLabels::GroundRange && g.groundRange != 0 && g.units == 1)
        g.units = 0;
    row.unitPosition = unitPosition(g.units);
    for (size_t i = 0; i < ids.units.size(); ++i)
        member(ids.units[i]).value = static_cast<int>(i) == row.unitPosition ? 1 : 0;
    row.horizontalOn = g.horizontalGridOn != 0 ? 1 : 0;
    row.verticalOn = g.verticalGridOn != 0 ? 1 : 0;
    member(ids.horizontalOn).value = row.horizontalOn;
    member(ids.verticalOn).value = row.verticalOn;
    member(ids.horizontalInterval).text = formatInt3(g.horizontalGrid);
    member(ids.verticalInterval).text = formatInt3(g.verticalGrid);
    showUnitLabels(row, g.units, g.groundRange != 0);
    row.groundRange = g.groundRange;
}

void ViewRowPage::loadFormat(FormatRow& row) {
    const FormatEntries f = formatOf(row);
    for (int side = 0; side < (row.sideScan() ? 2 : 1); ++side) {
        showZoom(row, side, *f.zoom[static_cast<size_t>(side)]);
        showLines(row, side, *f.lines[static_cast<size_t>(side)], false);
    }
    if (row.sideScan() && row.spec.ids.link != 0)
        member(row.spec.ids.link).value = *f.linked != 0 ? 1 : 0;
}

// Unit 1 is the one code whose two labels differ. Seconds paired with meters can come only from
// clickGrid(), because loadGrid() has already turned unit 1 into 0 on such a row. An unlisted code
// blanks both labels.
void ViewRowPage::showUnitLabels(const GridRow& row, int32_t unit, bool groundRange) {
    if (row.spec.labels == UnitLabels::None) return;
    std::string_view horizontal, vertical;
    switch (unit) {
        case 0:
            horizontal = vertical = "meters:";
            break;
        case 1:
            horizontal = "seconds:";
            vertical =
                row.spec.labels == UnitLabels::GroundRange && groundRange ? "meters:" : "ms:";
            break;
        case 2:
            horizontal = vertical = "feet:";
            break;
        case 4:
            horizontal = vertical = "yards:";
            break;
        default:
            break;
    }
    member(row.spec.ids.horizontalLabel).text = std::string(horizontal);
    member(row.spec.ids.verticalLabel).text = std::string(vertical);
}

// A code without text (zero or negative) leaves the box as it was but is still remembered;
// otherwise formatDiffers() would ask for a reload at every refresh.
void ViewRowPage::showZoom(FormatRow& row, int side, int32_t code) {
    const int box = side == 0 ? row.spec.ids.portZoom : row.spec.ids.starboardZoom;
    if (std::optional<std::string> text = formatZoomCode(code)) member(box).text = std::move(*text);
    row.zoom[static_cast<size_t>(side)] = code;
}

void ViewRowPage::showLines(FormatRow& row, int side, int32_t lines, bool wide) {
    const int box = side == 0 ? row.spec.ids.portLines : row.spec.ids.starboardLines;
    member(box).text = wide ? formatInt3(lines) : formatInt2(lines);
    row.lines[static_cast<size_t>(side)] = lines;
}

// Intervals take no part in the comparison, so one changed elsewhere appears at the next load. The
// ground-range flag counts only for rows that watch it.
bool ViewRowPage::gridDiffers(const GridRow& row) const {
    const GridEntries g = gridOf(row);
    if ((g.horizontalGridOn != 0 ? 1 : 0) != row.horizontalOn ||
        (g.verticalGridOn != 0 ? 1 : 0) != row.verticalOn)
        return true;
    if (row.spec.watchGroundRange && g.groundRange != row.groundRange) return true;
    return unitPosition(g.units) != row.unitPosition;
}

bool ViewRowPage::formatDiffers(const FormatRow& row) const {
    const FormatEntries f = formatOf(row);
    for (size_t side = 0; side < (row.sideScan() ? 2u : 1u); ++side) {
        if (*f.zoom[side] != row.zoom[side] || *f.lines[side] != row.lines[side]) return true;
    }
    return false;
}

// Touches the boxes only when a flag changes, not at every refresh. Each flag greys its own list
// while it is nonzero, and pushPending_ makes refresh() write the new state in the same pass.
void ViewRowPage::followFlags(FormatRow& row) {
    if (!row.sideScan()) return;
    const FormatEntries f = formatOf(row);
    if (f.groundRange != row.groundRange) {
        row.groundRange = f.groundRange;
        for (int id : row.spec.groundRangeGreys) member(id).enabled = f.groundRange == 0;
        pushPending_ = true;
    }
    if (f.speedCorrect != row.speedCorrect) {
        row.speedCorrect = f.speedCorrect;
        for (int id : row.spec.speedCorrectGreys) member(id).enabled = f.speedCorrect == 0;
        pushPending_ = true;
    }
}

// The push goes last so that it carries the outcome of the flags, the reload and the automatic
// greying together. The comparisons stop once reload is set, but followFlags() still runs for each
// format row.
void ViewRowPage::refresh() {
    bool reload = gainRowsDiffer();
    if (displayState()) {
        for (const FormatRow& row : formats_) reload = reload || formatDiffers(row);
        for (const GridRow& row : grids_) reload = reload || gridDiffers(row);
        for (FormatRow& row : formats_) followFlags(row);
    }
    if (reload) {
        loadSettings();
        if (displayState()) {
            // A change of a watched ground range makes gridDiffers() ask for a reload, so setting
            // the Milliseconds button here is enough to keep it greyed while ground range is on.
            for (const GridRow& row : grids_) {
                if (row.spec.watchGroundRange)
                    member(row.spec.ids.units[1]).enabled = gridOf(row).groundRange == 0;
            }
        }
    }
    if (greyAutomatic_) greyAutomaticBoxes();
    pushIfPending();
}

// Starts from the fixed tips each time, so linked and unlinked texts do not pile up. toolTips_ is
// a member, so the table handed to setToolTips() lives on after the call. find() covers a link box
// that was not declared.
void ViewRowPage::updateToolTips() {
    toolTips_.assign(fixedToolTips_.begin(), fixedToolTips_.end());
    for (const FormatRow& row : formats_) {
        const bool linked = row.spec.ids.link != 0 && find(row.spec.ids.link) &&
                            member(row.spec.ids.link).value != 0;
        for (const LinkedToolTip& t : row.spec.toolTips)
            toolTips_.push_back({t.id, linked ? t.linked : t.unlinked});
    }
    setToolTips(toolTips_);
}

// A helper returns true once the id is one of its own, even with no document to change, so the
// base class does not get the id of a grid or format row. onSpin() and onClick() follow the same
// rule.
void ViewRowPage::onCommitBox(int id, std::optional<double> value) {
    if (commitGrid(id, value) || commitFormat(id, value)) return;
    GainRowPage::onCommitBox(id, value);
}

void ViewRowPage::onSpin(int id, int delta) {
    if (spinGrid(id, delta) || spinFormat(id, delta)) return;
    GainRowPage::onSpin(id, delta);
}

void ViewRowPage::onClick(int id) {
    if (clickGrid(id) || clickLink(id)) return;
    GainRowPage::onClick(id);
}

// An entry without a number changes nothing and prints the stored interval back. A number is
// clamped first, and the box then shows the stored result, not the typed text.
bool ViewRowPage::commitGrid(int id, std::optional<double> value) {
    for (GridRow& row : grids_) {
        const GridRowIds& ids = row.spec.ids;
        if (id != ids.horizontalInterval && id != ids.verticalInterval) continue;
        CSubBottomData* document = displayState();
        if (!document) return true;
        GridEntries g = gridOf(row);
        int32_t& interval = id == ids.horizontalInterval ? g.horizontalGrid : g.verticalGrid;
        if (value) {
            document->markSettingsChanged();
            interval = clampedInt(*value, kMinInterval, kMaxInterval);
            document->applyDisplaySettings();
        }
        member(id).text = formatInt3(interval);
        return true;
    }
    return false;
}

bool ViewRowPage::spinGrid(int id, int delta) {
    for (GridRow& row : grids_) {
        const GridRowIds& ids = row.spec.ids;
        if (id != ids.horizontalSpin && id != ids.verticalSpin) continue;
        CSubBottomData* document = displayState();
        if (!document) return true;
        GridEntries g = gridOf(row);
        const bool horizontal = id == ids.horizontalSpin;
        // Integer division does the snapping. From 130 a positive delta gives 105 / 25 * 25 = 100
        // and a negative one 155 / 25 * 25 = 150; from 25 a positive delta gives 0, which the max
        // lifts back to 25.
        int32_t& interval = horizontal ? g.horizontalGrid : g.verticalGrid;
        // Onto the multiples of 25 from 25 to 500; an odd value snaps at the first click.
        if (delta > 0)
            interval =
                std::max(kIntervalStep, (interval - kIntervalStep) / kIntervalStep * kIntervalStep);
        else if (delta < 0)
            interval =
                std::min(kMaxInterval, (interval + kIntervalStep) / kIntervalStep * kIntervalStep);
        document->markSettingsChanged();
        member(horizontal ? ids.horizontalInterval : ids.verticalInterval).text =
            formatInt3(interval);
        document->applyDisplaySettings();
        return true;
    }
    return false;
}

bool ViewRowPage::clickGrid(int id) {
    for (GridRow& row : grids_) {
        const GridRowIds& ids = row.spec.ids;
        const auto unit = std::find(ids.units.begin(), ids.units.end(), id);
        if (id != ids.horizontalOn && id != ids.verticalOn && unit == ids.units.end()) continue;
        CSubBottomData* document = displayState();
        if (!document) return true;
        GridEntries g = gridOf(row);
        if (unit != ids.units.end()) {
            // A unit only relabels the scale: no quiet time before the views take it.
            const auto position = static_cast<size_t>(unit - ids.units.begin());
            // kUnitCodes has to be the inverse of unitPosition(): the code goes into the state,
            // the position into the row, and gridDiffers() compares the two through that function.
            // If they disagreed, each refresh would reload the page.
            g.units = kUnitCodes[position];
            row.unitPosition = static_cast<int>(position);
            showUnitLabels(row, g.units, g.groundRange != 0);
        } else {
            // The box already holds its new state when the click arrives. It is stored in the row
            // as well as in the document, so the next refresh does not take the page's own click
            // for a change from elsewhere.
            const int checked = member(id).value != 0 ? 1 : 0;
            if (id == ids.horizontalOn) {
                g.horizontalGridOn = static_cast<uint8_t>(checked);
                row.horizontalOn = checked;
            } else {
                g.verticalGridOn = static_cast<uint8_t>(checked);
                row.verticalOn = checked;
            }
            document->markSettingsChanged();
        }
        document->applyDisplaySettings();
        return true;
    }
    return false;
}

// Call it after the changed side has been stored, since it reads that side back and copies it to
// the other, 1 - side. showZoom() and showLines() also update the remembered values, so the copy
// causes no reload. One-sided and unlinked rows are left alone.
void ViewRowPage::linkedCopy(FormatRow& row, int side, bool zoom) {
    if (!row.sideScan()) return;
    FormatEntries f = formatOf(row);
    if (f.linked == nullptr || *f.linked == 0) return;
    const auto mine = static_cast<size_t>(side);
    const int other = 1 - side;
    if (zoom) {
        *f.zoom[1 - mine] = *f.zoom[mine];
        showZoom(row, other, *f.zoom[mine]);
    } else {
        *f.lines[1 - mine] = *f.lines[mine];
        showLines(row, other, *f.lines[mine], false);
    }
}

// A missing number means different things: a zoom keeps its code and a line count its value, but a
// row with linesTextGivesOne stores 1. That branch reads the text of the box instead of value.
bool ViewRowPage::commitFormat(int id, std::optional<double> value) {
    for (FormatRow& row : formats_) {
        const FormatRowIds& ids = row.spec.ids;
        const bool zoom = id == ids.portZoom || (row.sideScan() && id == ids.starboardZoom);
        const bool lines = id == ids.portLines || (row.sideScan() && id == ids.starboardLines);
        if (!zoom && !lines) continue;
        CSubBottomData* document = displayState();
        if (!document) return true;
        const int side = id == ids.portZoom || id == ids.portLines ? 0 : 1;
        FormatEntries f = formatOf(row);
        if (zoom) {
            int32_t& code = *f.zoom[static_cast<size_t>(side)];
            // The percentage is turned into a code and showZoom() prints the percentage of that
            // code, so the box may end up with another number than the one typed.
            if (value) code = zoomCodeFromPercent(static_cast<float>(*value));
            // Even text without a number counts as a zoom change.
            document->markSettingsChanged();
            showZoom(row, side, code);
        } else {
            int32_t& count = *f.lines[static_cast<size_t>(side)];
            if (row.spec.linesTextGivesOne) {
                count = parseLinesPerPing(member(id).text);
                // Text without a number stores 1 here: the box says so, not that it kept a value.
                if (!value) sayNotANumberSetTo(id, count);
            } else if (value) {
                count = clampedInt(*value, kMinLines, kMaxLines);
            }
            showLines(row, side, count, true);
        }
        linkedCopy(row, side, zoom);
        document->applyDisplaySettings();
        return true;
    }
    return false;
}

bool ViewRowPage::spinFormat(int id, int delta) {
    for (FormatRow& row : formats_) {
        const FormatRowIds& ids = row.spec.ids;
        const bool zoom = id == ids.portZoomSpin || (row.sideScan() && id == ids.starboardZoomSpin);
        const bool lines =
            id == ids.portLinesSpin || (row.sideScan() && id == ids.starboardLinesSpin);
        if (!zoom && !lines) continue;
        CSubBottomData* document = displayState();
        if (!document) return true;
        const int side = id == ids.portZoomSpin || id == ids.portLinesSpin ? 0 : 1;
        FormatEntries f = formatOf(row);
        int32_t& value =
            zoom ? *f.zoom[static_cast<size_t>(side)] : *f.lines[static_cast<size_t>(side)];
        // A zero step returns before linkedCopy() and applyDisplaySettings(), so the other side
        // and the views are not touched.
        if (delta == 0) {
            // Only the value in force printed back.
            if (zoom)
                showZoom(row, side, value);
            else
                showLines(row, side, value, false);
            return true;
        }
        // The up arrow reports a negative change and zooms in or adds a line.
        const int direction = delta < 0 ? 1 : -1;
        if (zoom) {
            value = stepZoomCode(value, direction);
            document->markSettingsChanged();
            showZoom(row, side, value);
        } else {
            // The ends hold: up from 8 stays 8 and down from 1 stays 1.
            value = std::clamp(value + direction, kMinLines, kMaxLines);
            showLines(row, side, value, false);
        }
        linkedCopy(row, side, zoom);
        document->applyDisplaySettings();
        return true;
    }
    return false;
}

bool ViewRowPage::clickLink(int id) {
    for (FormatRow& row : formats_) {
        // A row without a link box carries link id 0, which must not be taken for a match.
        if (!row.sideScan() || row.spec.ids.link == 0 || id != row.spec.ids.link) continue;
        // Nothing is copied and nothing re-applied: the sides meet at their next change.
        if (displayState()) *formatOf(row).linked = member(id).value != 0 ? 1 : 0;
        // The wording of the tips depends on the link box, so they are chosen again at once, with
        // or without a document.
        updateToolTips();
        return true;
    }
    return false;
}

}  // namespace qv
