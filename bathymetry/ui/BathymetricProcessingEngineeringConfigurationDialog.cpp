/*
 * Turns clicks, list choices and box entries into changes of the shared bathymetry parameter
 * record, and mirrors that record back into the controls. Handlers write through changeParameters
 * and do not redraw lists or layouts for a new value, apart from the hidden levels; refresh
 * notices that the record differs from the copies in seen_ and reloads what moved. The lists stay
 * empty until the first refresh fills them, so a refresh must run before they are usable. Text and
 * list updates set pushPending_, and refresh writes them to the window once, at its end.
 */
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/settings/SettingRanges.h"
#include "core/app/COkarn2App.h"
#include "display/store/DisplayChannelSettings.h"
#include "display/store/DisplaySettings.h"

namespace qv {

namespace e = bathyeng;
using Dialog = BathymetricProcessingEngineeringConfigurationDialog;

namespace {

// The text is cut at 63 characters by snprintf. The format must take exactly one double, since
// nothing checks it against the argument.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string printedInt(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The lists' items and the value each carries.
struct Item {
    const char* text;
    int value;
};
// Position and value differ, so an index must go through valueAt before it is stored: Product is
// item 2 but carries 3. Value 2 has no item, and a record holding it is moved to Product by
// fillDropDowns.
constexpr std::array<Item, 3> kDataSources{{{" Port", 0}, {" Starboard", 1}, {" Product", 3}}};
constexpr std::array<Item, 4> kTvgSources{{{" Off", 0}, {" Default", 1}, {" Display", 2}, {" Manual", 3}}};
constexpr std::array<Item, 3> kMultipathLevels{{{" 1", 1}, {" 3", 3}, {" 5", 5}}};
constexpr uint8_t kProductSource = 3;
constexpr int32_t kDefaultMultipath = 3;

template <size_t N>
void fillList(ui::FormControl& list, const std::array<Item, N>& items) {
    // Items and codes are parallel arrays, so both are cleared and refilled together. Filling
    // again therefore never doubles the entries.
    list.items.clear();
    list.itemCodes.clear();
    for (const Item& item : items) {
        list.items.emplace_back(item.text);
        list.itemCodes.push_back(item.value);
    }
}

template <size_t N>
int positionOf(const std::array<Item, N>& items, int value) {
    for (size_t i = 0; i < N; ++i)
        if (items[i].value == value) return static_cast<int>(i);
    // No item carries the value; fillDropDowns relies on -1 to spot a setting it has to replace.
    return -1;
}

template <size_t N>
std::optional<int> valueAt(const std::array<Item, N>& items, int index) {
    // A list without a choice gives a negative index, which is turned away before the cast to
    // size_t could make it a huge one.
    if (index < 0 || static_cast<size_t>(index) >= N) return std::nullopt;
    return items[static_cast<size_t>(index)].value;
}

// The value of a list's chosen item into a field of the processing block (no item: nothing).
template <size_t N, class T>
void chooseBlockValue(BathyProcessingState& state, const std::array<Item, N>& items, int index,
                      T ProcessingParameterBlock::*field) {
    const std::optional<int> value = valueAt(items, index);
    if (!value) return;
    state.changeParameters([&](BathyParameters& p) { p.block.*field = static_cast<T>(*value); });
}

uint8_t byteOf(int32_t value) {
    // Clamped before narrowing, because a plain cast keeps only the low eight bits: 300 becomes
    // 255 here, not 44, and -5 becomes 0, not 251.
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

// The record stores the opposite sense: a set flag means a manual altitude, so automatic detection
// is the flag's absence.
bool autoDetect(const BathyParameters& p) {
    return (p.block.ProcessingFlags & ProcessingParameterBlock::kFlagManualAltitude) == 0;
}

constexpr settings::ValueRange<float> kManualAltitude = settings::kBathyManualAltitude;

// The manual altitude's tip names the range the box takes.
const std::string& manualAltitudeTip() {
    // Built from the same range that limits the box, so tip and limits cannot drift apart. The
    // static string is made on the first call and lives on for later ones.
    static const std::string tip = "Manual altitude in meters [" + printed("%.1f", kManualAltitude.lo) + " - " +
                                   printed("%.1f", kManualAltitude.hi) + "]";
    return tip;
}

const std::array<ui::ToolTipText, 12>& toolTips() {
    static const std::array<ui::ToolTipText, 12> table{{
        {e::kBrowse, "Select folder containing SonarArrayInfo.ini and ArrayInformation* files"},
        {e::kMultipath, "Multipath Suppression Level [1, 3, 5]"},
        {e::kCrossTrackAverage, "Maximum across track averaging region in meters  [0.1 - 10.0]"},
        {e::kManualAltitude, manualAltitudeTip()},
        {e::kDataSource, "Data source for bottom tracking"},
        {e::kTvgSource, "TVG gain source"},
        {e::kManualTvg, "TVG gain in dB per 100 meters [0 - 255]"},
        {e::kManualTvgLimit, "Maximum TVG gain to apply in dB [0 - 255]"},
        {e::kShadow, "Shadow Filter Sensitivity [0.000 (Off) - 1.000]"},
        {e::kAutoAltitude, "Use bottom tracker to determine altitude"},
        {e::kManualOverride, "Manual selection to override system array information"},
        {e::kArrayGroup, "Use caution when overriding system settings"},
    }};
    return table;
}

}  // namespace

Dialog::BathymetricProcessingEngineeringConfigurationDialog(BathyDialogServices services)
    : services_(std::move(services)) {
    // Controls are declared and bound before any value is loaded. The lists get their items later,
    // in the first refresh, because combosFilled_ starts false.
    declareControls();
    loadSettings();
}

void Dialog::declareControls() {
    setToolTips(toolTips());
    addControl(e::kAutoAltitude, ui::ControlKind::Check, "Auto Detect Altitude");
    bindState(e::kAutoAltitude, autoAltitude);
    addControl(e::kManualAltitudeLabel, ui::ControlKind::Label, "Manual Altitude:");
    addRealBox(e::kManualAltitude, kManualAltitude.lo, kManualAltitude.hi);
    bindText(e::kManualAltitude, manualAltitudeText);
    addList(e::kDataSource, [this](int index) { chooseDataSource(index); });
    addList(e::kTvgSource, [this](int index) { chooseTvgSource(index); });
    // Both TVG values are kept in a byte, hence the limits 0 to 255. onCommitBox clamps to the
    // same pair, so the two places must change together.
    for (int id : {e::kManualTvg, e::kManualTvgLimit}) {
        ui::FormControl& box = addIntegerBox(id, 0);
        box.min = 0;
        box.max = 255;
    }
    bindText(e::kManualTvg, manualTvgText);
    bindText(e::kManualTvgLimit, manualTvgLimitText);
    addControl(e::kShadowLabel, ui::ControlKind::Label, "Shadow Filter Sensitivity:");
    addRealBox(e::kShadow, settings::kBathyShadowFilter.lo, settings::kBathyShadowFilter.hi);
    bindText(e::kShadow, shadowText);
    addList(e::kMultipath, [this](int index) { chooseMultipath(index); });
    addRealBox(e::kCrossTrackAverage, settings::kBathyCrossTrackAverage.lo, settings::kBathyCrossTrackAverage.hi);
    bindText(e::kCrossTrackAverage, crossTrackText);
    addControl(e::kArrayGroup, ui::ControlKind::Group, "Array Information");
    addControl(e::kManualOverride, ui::ControlKind::Check, "Manual Override");
    bindState(e::kManualOverride, manualOverride);
    addControl(e::kBrowse, ui::ControlKind::Button, "Browse ...");
    addControl(e::kArrayStatus, ui::ControlKind::Text);
    bindText(e::kArrayStatus, arrayStatusText);
    // Hidden until the levels and the altitude switch show them.
    show({e::kManualAltitudeLabel, e::kManualAltitude}, false);
    // This has to be done here: level1_ and seen_.level1 both start false, so the first refresh
    // finds no difference and does not call levelLayout.
    show({e::kArrayGroup, e::kArrayStatus, e::kBrowse, e::kManualOverride, e::kShadow, e::kShadowLabel}, false);
    enable({e::kArrayGroup, e::kArrayStatus, e::kBrowse, e::kManualOverride, e::kShadow}, false);
}

void Dialog::loadSettings() {
    // One copy of the record serves the whole load, so the texts and the last-seen values below
    // describe the same moment.
    const BathyParameters p = services_.state.getParameters();
    crossTrackText = printed("%5.2f", p.block.MaxCrossTrackAverage);
    manualAltitudeText = printed("%7.3f", p.block.manualAltitude);
    manualTvgText = printedInt("%d", p.manualTvg);
    manualTvgLimitText = printedInt("%d", p.manualTvgLimit);
    shadowText = printed("%5.3f", p.block.ShadowFilterSensitivity);
    autoAltitude = autoDetect(p) ? 1 : 0;
    manualOverride = p.arrayInfoFromFiles == 1 ? 1 : 0;
    // The raw numbers are remembered, not the printed texts. The texts are rounded, so comparing
    // them would miss a small change such as 2.501 to 2.502 in a box with two decimals.
    seen_.crossTrack = p.block.MaxCrossTrackAverage;
    seen_.manualAltitude = p.block.manualAltitude;
    seen_.manualTvg = p.manualTvg;
    seen_.manualTvgLimit = p.manualTvgLimit;
    seen_.shadow = p.block.ShadowFilterSensitivity;
    // The lists' values are tracked by their filling: a source loaded from outside the pass
    // still fills them again and sets which boxes it enables.
    pushPending_ = true;
}

void Dialog::fillDropDowns() {
    BathyProcessingState& state = services_.state;
    // A value the lists do not offer is replaced by the default, in one step, so that a change
    // another writer makes meanwhile is kept. The sum and the minimum altitude sources are not
    // offered here: the product replaces them.
    state.changeParameters([](BathyParameters& p) {
        // The result tells whether anything was replaced, so a record whose three values are all
        // offered is reported as unchanged. An altitude source of 2, for example, has no position,
        // becomes 3 and yields true.
        bool changed = false;
        if (positionOf(kDataSources, p.block.AltitudeDataSource) < 0) {
            p.block.AltitudeDataSource = kProductSource;
            changed = true;
        }
        if (positionOf(kTvgSources, p.tvgSource) < 0) {
            p.tvgSource = BathyParameters::kTvgByBand;
            changed = true;
        }
        if (positionOf(kMultipathLevels, p.block.SNRImprovementLevels) < 0) {
            p.block.SNRImprovementLevels = kDefaultMultipath;
            changed = true;
        }
        return changed;
    });
    // Read again to pick up the replacements. Another writer may have stored a value without an
    // item since then, so shown falls back to the default's position instead of leaving the list
    // at -1.
    const BathyParameters p = state.getParameters();
    auto shown = [](const auto& items, int value, int fallback) {
        const int position = positionOf(items, value);
        return position >= 0 ? position : positionOf(items, fallback);
    };
    ui::FormControl& sources = member(e::kDataSource);
    fillList(sources, kDataSources);
    sources.value = shown(kDataSources, p.block.AltitudeDataSource, kProductSource);
    ui::FormControl& tvg = member(e::kTvgSource);
    fillList(tvg, kTvgSources);
    tvg.value = shown(kTvgSources, p.tvgSource, BathyParameters::kTvgByBand);
    ui::FormControl& multipath = member(e::kMultipath);
    fillList(multipath, kMultipathLevels);
    multipath.value = shown(kMultipathLevels, p.block.SNRImprovementLevels, kDefaultMultipath);
    // The last-seen copies take the record's values, not list positions, because refresh compares
    // them with the record.
    seen_.tvgSource = p.tvgSource;
    seen_.dataSource = p.block.AltitudeDataSource;
    seen_.multipath = p.block.SNRImprovementLevels;
    pushPending_ = true;
    combosFilled_ = true;
}

void Dialog::levelLayout() {
    // Noted first, so that a layout made directly from a double-click is not made again by the
    // next refresh.
    seen_.level1 = level1_;
    seen_.level2 = level2_;
    show({e::kArrayGroup, e::kArrayStatus, e::kBrowse, e::kManualOverride, e::kShadow, e::kShadowLabel}, level1_);
    // Level 1 alone shows the controls greyed out; both levels are needed to use them. The shadow
    // label is only shown or hidden, never disabled.
    enable({e::kArrayGroup, e::kArrayStatus, e::kBrowse, e::kManualOverride, e::kShadow}, level1_ && level2_);
}

// The order matters: the lists come first because filling them can alter the record, then the
// boxes, then the altitude layout that depends on the loaded check box, and last the single write
// to the window.
void Dialog::refresh() {
    updateData(true);
    BathyParameters p = services_.state.getParameters();
    if (level1_ != seen_.level1 || level2_ != seen_.level2) levelLayout();
    // combosFilled_ forces the first filling even when the record happens to equal the zeros seen_
    // starts with. A choice made in a list leaves seen_ alone, so it also arrives here on the next
    // pass.
    if (!combosFilled_ || p.block.AltitudeDataSource != seen_.dataSource || p.tvgSource != seen_.tvgSource ||
        p.block.SNRImprovementLevels != seen_.multipath) {
        fillDropDowns();
        // The copy taken above may hold a value fillDropDowns has just replaced; the enabling
        // below must follow the source now in force.
        p = services_.state.getParameters();
        // The gain can be typed only for the manual source. The limit stays open for every source
        // except the display channel, which supplies its own limit.
        member(e::kManualTvg).enabled = p.tvgSource == BathyParameters::kTvgManual;
        member(e::kManualTvgLimit).enabled = p.tvgSource != BathyParameters::kTvgDisplayChannel;
    }
    // Automatic altitude has no last-seen number of its own: the record's flag is compared with
    // the check box member directly.
    if (p.block.MaxCrossTrackAverage != seen_.crossTrack || p.block.manualAltitude != seen_.manualAltitude ||
        (autoDetect(p) ? 1 : 0) != autoAltitude || p.manualTvg != seen_.manualTvg ||
        p.manualTvgLimit != seen_.manualTvgLimit || p.block.ShadowFilterSensitivity != seen_.shadow)
        loadSettings();
    // Starts at -1, which neither box state equals, so the first pass always decides whether the
    // manual altitude is shown.
    if (autoAltitude != seen_.autoAltitudeBox) {
        seen_.autoAltitudeBox = autoAltitude;
        show({e::kManualAltitude, e::kManualAltitudeLabel}, autoAltitude == 0);
    }
    if (pushPending_) {
        updateData(false);
        pushPending_ = false;
    }
}

void Dialog::onCommitBox(int id, std::optional<double> value) {
    BathyProcessingState& state = services_.state;
    // The value read, clamped, into a field of the record in force; true when that changed it.
    // Either way the box then shows the field and its last-seen copy takes it.
    auto take = [&](auto& field, double low, double high) {
        using T = std::remove_reference_t<decltype(field)>;
        // An empty or non-numeric entry changes nothing. Infinity is refused too instead of being
        // clamped, and NaN must be stopped here because clamp would let it through.
        if (!value || !std::isfinite(*value)) return false;
        // Clamping in double comes before the conversion to the field's type, so 300 typed for a
        // TVG byte gives 255. Comparing after the conversion means an entry that rounds to the
        // stored float counts as no change.
        const auto v = static_cast<T>(std::clamp(*value, low, high));
        if (v == field) return false;
        field = v;
        return true;
    };
    switch (id) {
        case e::kManualAltitude:
            state.changeParameters([&](BathyParameters& p) { return take(p.block.manualAltitude, kManualAltitude.lo, kManualAltitude.hi); });
            // Text and last-seen copy are set from the record in one step, so refresh does not
            // take this commit for a change from outside.
            manualAltitudeText = printed("%7.3f", seen_.manualAltitude = state.getParameters().block.manualAltitude);
            break;
        case e::kManualTvg:
            state.changeParameters([&](BathyParameters& p) {
                if (!take(p.manualTvg, 0, 255)) return false;
                // The typed gain reaches the engine's field only under the manual source;
                // otherwise it is merely kept in manualTvg until Manual is chosen.
                if (p.tvgSource == BathyParameters::kTvgManual) p.block.tvgPer100m = p.manualTvg;
                return true;
            });
            manualTvgText = printedInt("%3i", seen_.manualTvg = state.getParameters().manualTvg);
            break;
        case e::kManualTvgLimit:
            // Only the manual value: the limit the engine uses changes with the display source.
            state.changeParameters([&](BathyParameters& p) { return take(p.manualTvgLimit, 0, 255); });
            manualTvgLimitText = printedInt("%3i", seen_.manualTvgLimit = state.getParameters().manualTvgLimit);
            break;
        case e::kShadow:
            state.changeParameters([&](BathyParameters& p) { return take(p.block.ShadowFilterSensitivity, settings::kBathyShadowFilter.lo, settings::kBathyShadowFilter.hi); });
            shadowText = printed("%5.3f", seen_.shadow = state.getParameters().block.ShadowFilterSensitivity);
            break;
        case e::kCrossTrackAverage:
            state.changeParameters([&](BathyParameters& p) { return take(p.block.MaxCrossTrackAverage, settings::kBathyCrossTrackAverage.lo,
                                                              settings::kBathyCrossTrackAverage.hi); });
            crossTrackText = printed("%5.2f", seen_.crossTrack = state.getParameters().block.MaxCrossTrackAverage);
            break;
        default:
            break;
    }
}

void Dialog::chooseDataSource(int index) {
    chooseBlockValue(services_.state, kDataSources, index, &ProcessingParameterBlock::AltitudeDataSource);
}

void Dialog::chooseMultipath(int index) {
    chooseBlockValue(services_.state, kMultipathLevels, index, &ProcessingParameterBlock::SNRImprovementLevels);
}

void Dialog::chooseTvgSource(int index) {
    const std::optional<int> value = valueAt(kTvgSources, index);
    if (!value) return;
    // The display channel of the bathymetry frequency is read before the change: nothing
    // outside the record is called while the record is locked.
    DisplayTvg shown{0, 0};
    if (*value == BathyParameters::kTvgDisplayChannel) {
        const int frequency = services_.app.bathyFrequency;
        // Only frequency settings 2 and 3 name their own display channel; any other value, 1 for
        // instance, uses channel 4.
        const int channel = frequency == 2 || frequency == 3 ? frequency : 4;
        const DisplayChannelSettings settings = services_.displaySettings.getChannel(channel);
        shown = {settings.TVG, settings.TVGLimit};
    }
    services_.state.changeParameters([&](BathyParameters& p) {
        p.tvgSource = *value;
        switch (*value) {
            case BathyParameters::kTvgNone:
                // manualTvg is left alone, so Off does not lose it: with 30 stored, Off applies 0
                // and choosing Manual next applies 30 again.
                p.block.tvgPer100m = 0;
                break;
            case BathyParameters::kTvgByBand:
                // The band's gain also overwrites manualTvg, so the box shows the gain in use and
                // a later switch to Manual starts from it.
                p.block.tvgPer100m = p.manualTvg = bandOfSetting(p.frequencyBand).tvgValue;
                break;
            case BathyParameters::kTvgDisplayChannel:
                p.block.tvgPer100m = p.manualTvg = byteOf(shown.tvg);
                p.block.tvgLimit = p.manualTvgLimit = byteOf(shown.limit);
                break;
            case BathyParameters::kTvgManual:
                p.block.tvgPer100m = p.manualTvg;
                break;
            default:
                break;
        }
    });
}

void Dialog::onClick(int id) {
    if (id == e::kAutoAltitude) {
        // The check box member already holds the new state when this runs. It is captured by
        // value, and only the one flag bit is changed, leaving the other processing flags as they
        // were.
        services_.state.changeParameters([automatic = autoAltitude != 0](BathyParameters& p) {
            constexpr uint16_t manual = ProcessingParameterBlock::kFlagManualAltitude;
            if (automatic) p.block.ProcessingFlags &= static_cast<uint16_t>(~manual);
            else p.block.ProcessingFlags |= manual;
        });
    } else if (id == e::kManualOverride) {
        switchArrayFiles();
    } else if (id == e::kBrowse) {
        browse();
    }
}

void Dialog::switchArrayFiles() {
    BathyProcessingState& state = services_.state;
    // Cleared first, so a failure message from an earlier attempt does not outlast a new one.
    arrayStatusText.clear();
    uint8_t fromFiles = 0;
    if (manualOverride != 0) {
        // Only a folder whose array information loaded is switched to.
        fromFiles = state.setArrayInfoEnabled(1) != 0 ? 1 : 0;
        if (fromFiles == 0) {
            manualOverride = 0;
            arrayStatusText = kArrayNotFound;
        }
    } else {
        state.setArrayInfoEnabled(0);
    }
    // fromFiles is still 0 both after switching off and after a failed load, so the record says 1
    // only when the folder's files are really in use.
    state.changeParameters([fromFiles](BathyParameters& p) { p.arrayInfoFromFiles = fromFiles; });
}

void Dialog::browse() {
    // The current folder is handed to the chooser and replaced only when the chooser reports
    // success, so a cancelled choice keeps it.
    std::string folder = services_.state.getArrayInfoFolder();
    // Nothing is read here: the folder's files are read when "Manual Override" goes on.
    if (services_.chooseFolder && services_.chooseFolder(folder)) services_.state.setArrayInfoFolder(folder);
}

void Dialog::onDoubleClick(MouseButton button) {
    if (services_.app.traits().remoteTopside) return;
    if (button == MouseButton::Left) {
        level1_ = !level1_;
        // Leaving level 1 drops level 2 as well, so the controls come back disabled: left, right,
        // left, left ends with level 1 on and level 2 off.
        if (!level1_) level2_ = false;
    } else {
        level2_ = level1_ && !level2_;
    }
    levelLayout();
}

ui::FormLayout bathyEngineeringLayout() {
    using Cell = ui::LayoutCell;
    namespace e = bathyeng;
    // Cells with id 0 carry fixed text; the others refer to controls by the ids used in
    // declareControls. Hidden controls keep their cells here, since show and enable decide what
    // appears.
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back(
        {.rows = {{Cell{0, "Warning:  Changing these parameters will have significant effects on the data."}},
                  {Cell{0, "These parameters should not be altered unless the user has a complete "
                           "understanding of the consequences."}}}});
    layout.groups.push_back(
        {.title = "Altitude Determination",
         .rows = {{Cell{e::kAutoAltitude}},
                  {Cell{e::kManualAltitudeLabel}, Cell{e::kManualAltitude}},
                  {Cell{0, "Automatic altitude detection should only be disabled in extreme circumstances."}}}});
    layout.groups.push_back({.rows = {{Cell{0, "Bottom Track Data Source:"}, Cell{e::kDataSource}},
                                      {Cell{0, "TVG (dB / 100M):"}, Cell{e::kTvgSource}, Cell{e::kManualTvg}},
                                      {Cell{0, "Max TVG (dB):"}, Cell{e::kManualTvgLimit}},
                                      {Cell{e::kShadowLabel}, Cell{e::kShadow}}},
                             .grid = true});
    layout.groups.push_back({.title = "Advanced Processing Refinements",
                             .rows = {{Cell{0, "Multipath Suppression Level:"}, Cell{e::kMultipath}},
                                      {Cell{0, "Maximum Across Track Average Size (M):"}, Cell{e::kCrossTrackAverage}}},
                             .grid = true});
    // Named by id instead of by title, so the group can be hidden and disabled with its contents;
    // its caption comes from declareControls.
    layout.groups.push_back({.id = e::kArrayGroup,
                             .rows = {{Cell{e::kManualOverride}, Cell{e::kBrowse}}, {Cell{e::kArrayStatus}}}});
    return layout;
}

}  // namespace qv
