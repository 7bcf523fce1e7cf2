/*
 * Lets the user edit cable out, towfish depth, towpoint offsets and the layback method. Offsets
 * are written to the navigation settings, the rest to the general settings. loadSettings takes a
 * snapshot through current and derives texts, list selections and enabling from it, while
 * onSelectItem, onCommitBox and onSpin write straight to the stores. Lengths are stored in metres
 * and converted for display and entry, using the active survey's units where the system type calls
 * for them. The table kBoxes ties each box to its arrows, unit, range and format, and its order is
 * the index used throughout.
 */
#include "dialogs/navigation/LaybackConfiguration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "common/settings/SettingRanges.h"
#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"
#include "core/app/FrameTraits.h"
#include "core/settings/GeneralSettings.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "navigation/merge/NavigationInput.h"

namespace qv {

namespace {

namespace c = laybackctl;
using Box = LaybackConfiguration::Box;
using Unit = LaybackConfiguration::Unit;

constexpr BoxFormat kLength{8, 2};
constexpr BoxFormat kFactor{5, 3};

// One number box with the arrows that step it. Both ids are search keys, box for onCommitBox and
// spin for onSpin, so neither may occur in two rows.
struct BoxSpec {
    int box;
    int spin;
    Unit unit;
    float min, max, step;  // the range, in metres (typed) or in the units shown (step arrows)
    BoxFormat format;
};

// The row order has to match LaybackConfiguration::Box and the value list in boxText, because one
// index serves all three. A row moved on its own would show or store a value under the wrong box.
constexpr std::array<BoxSpec, LaybackConfiguration::kBoxCount> kBoxes = {{
    {c::kCableOut, c::kCableOutSpin, Unit::Range, settings::kTowLength.lo, settings::kTowLength.hi, 5, kLength},
    {c::kDepth, c::kDepthSpin, Unit::Depth, settings::kManualDepth.lo, settings::kManualDepth.hi, 5, kLength},
    {c::kAft, c::kAftSpin, Unit::Range, settings::kNavDistanceOffset.lo, settings::kNavDistanceOffset.hi, 1, kLength},
    {c::kStarboard, c::kStarboardSpin, Unit::Range, settings::kNavDistanceOffset.lo, settings::kNavDistanceOffset.hi, 1,
     kLength},
    {c::kHeight, c::kHeightSpin, Unit::Depth, settings::kNavHeightOffset.lo, settings::kNavHeightOffset.hi, 1, kLength},
    {c::kCatenary, c::kCatenarySpin, Unit::None, settings::kCatenaryFactor.lo, settings::kCatenaryFactor.hi, 0.05f,
     kFactor},
    {c::kLayback, c::kLaybackSpin, Unit::Range, settings::kTowLength.lo, settings::kTowLength.hi, 5, kLength},
}};

// The navigation offset a towpoint box writes; -1 for the boxes of the general settings.
int navOffsetOf(size_t box) {
    // A result of 0 or more is an index into the offset arrays, which is why callers test for >= 0
    // and not for non-zero.
    switch (box) {
        case Box::Aft:
            return kOffsetAft;
        case Box::Starboard:
            return kOffsetStarboard;
        case Box::Height:
            return kOffsetHeight;
        default:
            return -1;
    }
}

// Call this only for a box to which navOffsetOf gives -1: the default branch would hand an offset
// box the ManualLayback setting. The result is a reference, so a store through it changes the
// setting itself.
std::atomic<float>& generalValueOf(GeneralSettings& general, size_t box) {
    switch (box) {
        case Box::CableOut:
            return general.ManualCableOut;
        case Box::Depth:
            return general.ManualDepth;
        case Box::Catenary:
            return general.CatenaryFactor;
        default:
            return general.ManualLayback;
    }
}

// A list entry: the text shown and the code kept in the settings for it.
struct Item {
    const char* text;
    int value;
};

// Positions and codes differ here: code 9 stands at position 2 and code 1 at position 10. Rows may
// be moved, but a changed code would give settings already stored another meaning.
constexpr Item kCableOutItems[] = {
    {"Manual", 0},     {"MacArtney MK2", 2},
    {"LCI-80", 9},     {"LCI-90", 3},
    {"Hypack", 4},     {"$--XDR,D", 5},
    {"TCount", 6},     {"HC - Smart Cable Counter", 7},
    {"MRBA Custom 3PS SD-41", 8}, {"Dynapar Max Count 2", 10},
    {"Playback", 1},
};
constexpr Item kDepthItems[] = {{"Manual", 0}, {"Pressure Sensor", 1}, {"$--DPT", 2}, {"Playback", 3}};
constexpr Item kMethodItems[] = {{"Manual", 0}, {"Hypotenuse", 1}, {"Catenary", 2}, {"Playback", 3}};

// The list position of a stored value; a value the list does not hold selects the first item.
int indexOf(std::span<const Item> items, int32_t value) {
    // Looks up by code, not position: in kCableOutItems 9 gives 2, while an unknown 42 gives 0,
    // the "Manual" entry. This changes only what the list shows; the stored value stays as it is.
    const auto it = std::ranges::find(items, value, &Item::value);
    return it == items.end() ? 0 : static_cast<int>(it - items.begin());
}

// Texts and codes are filled side by side, so the same position in both belongs to one entry.
// Clearing first lets the list be filled again without doubling it.
void fill(ui::FormControl& list, std::span<const Item> items) {
    list.items.clear();
    list.itemCodes.clear();
    for (const Item& item : items) {
        list.items.emplace_back(item.text);
        list.itemCodes.push_back(item.value);
    }
}

// The ranges are literal text, separate from the limits in kBoxes, so a change to those limits has
// to be made here as well.
constexpr ui::ToolTipText kToolTips[] = {
    {c::kCableOutSource, "Select Cable Out Source"},
    {c::kCatenary, "Layback = Cable Out multiplied by this value [0.000 - 1.000]"},
    {c::kCatenarySpin, "Layback = Cable Out multiplied by this value [0.000 - 1.000]"},
    {c::kCableOut, "Manually Set Cable Out [0.00 - 10000.00]"},
    {c::kCableOutSpin, "Manually Set Cable Out [0.00 - 10000.00]"},
    {c::kDepthSource, "Select Towfish Depth Source"},
    {c::kDepth, "Manually Set Towfish Depth [0.00 - 10000.00]"},
    {c::kDepthSpin, "Manually Set Towfish Depth [0.00 - 10000.00]"},
    {c::kMethod, "Select Layback Calculation Method"},
    {c::kAft, "Towpoint Distance Aft From Antennae in meters [-500.00 - 500.00]"},
    {c::kAftSpin, "Towpoint Distance Aft From Antennae in meters [-500.00 - 500.00]"},
    {c::kStarboard, "Towpoint Distance Starboard From Antennae in meters [-500.00 - 500.00]"},
    {c::kStarboardSpin, "Towpoint Distance Starboard From Antennae in meters [-500.00 - 500.00]"},
    {c::kHeight, "Towpoint Distance Above Antennae in meters [-1000.00 - 1000.00]"},
    {c::kHeightSpin, "Towpoint Distance Above Antennae in meters [-1000.00 - 1000.00]"},
    {c::kLayback, "Manually Set Layback [0.00 - 10000.00]"},
    {c::kLaybackSpin, "Manually Set Layback [0.00 - 10000.00]"},
};

// The survey edition's texts name no unit and no range: the units are the survey's.
constexpr ui::ToolTipText kSurveyToolTips[] = {
    {c::kCableOutSource, "Select Cable Out Source"},
    {c::kCatenary, "Layback = Cable Out multiplied by this value [0.000 - 1.000]"},
    {c::kCatenarySpin, "Layback = Cable Out multiplied by this value [0.000 - 1.000]"},
    {c::kCableOut, "Manually Set Cable Out"},
    {c::kCableOutSpin, "Manually Set Cable Out"},
    {c::kDepthSource, "Select Towfish Depth Source"},
    {c::kDepth, "Manually Set Towfish Depth"},
    {c::kDepthSpin, "Manually Set Towfish Depth"},
    {c::kMethod, "Select Layback Calculation Method"},
    {c::kAft, "Towpoint Distance Aft From Antennae"},
    {c::kAftSpin, "Towpoint Distance Aft From Antennae"},
    {c::kStarboard, "Towpoint Distance Starboard From Antennae"},
    {c::kStarboardSpin, "Towpoint Distance Starboard From Antennae"},
    {c::kHeight, "Towpoint Distance Above Antennae"},
    {c::kHeightSpin, "Towpoint Distance Above Antennae"},
    {c::kLayback, "Manually Set Layback"},
    {c::kLaybackSpin, "Manually Set Layback"},
};

// Any number reaches the handlers unclamped: they convert and clamp in metres.
constexpr double kAnyNumber = std::numeric_limits<double>::max();

// Unit::None bypasses the conversion, so a catenary factor of 0.5 reads 0.5 whatever units the
// survey uses. toMetres does the same on the way back.
float toShown(float metres, Unit unit, int32_t code) {
    return unit == Unit::None ? metres : metresToRangeUnits(metres, code);
}

float toMetres(float value, Unit unit, int32_t code) {
    return unit == Unit::None ? value : rangeUnitsToMetres(value, code);
}

}  // namespace

LaybackConfiguration::LaybackConfiguration(NavigationDialogServices services) : services_(std::move(services)) {
    const SystemType type = services_.systemType;
    // Needed before loadSettings, since unitCode decides by this flag whether the survey's units
    // apply.
    surveyUnits_ = frameTraits(type).surveyUnitLengths;
    if (surveyUnits_) setToolTips(kSurveyToolTips);
    else setToolTips(kToolTips);
    for (int list : {c::kCableOutSource, c::kDepthSource, c::kMethod}) addList(list).reportOnLeave = true;
    for (size_t i = 0; i < kBoxCount; ++i) {
        addRealBox(kBoxes[i].box, -kAnyNumber, kAnyNumber);
        addSpin(kBoxes[i].spin, kBoxes[i].box);
        bindText(kBoxes[i].box, texts[i]);
    }
    ui::FormControl& methodText = addControl(c::kMethodText, ui::ControlKind::Text);
    methodText.selectable = true;  // prose, not a meter
    methodText.wrap = true;
    bindText(c::kMethodText, method);
    // Comes last because selectLists and applyEnabling look up the controls added above.
    loadSettings();
}

// The texts only describe the formulas; no layback is computed here. For the second one, a cable
// out of 100, a depth of 55 and a towpoint height of 5 would mean sqrt(10000 - 3600) = 80. An
// unknown method gives an empty text.
std::string LaybackConfiguration::methodText(int laybackMethod) {
    switch (laybackMethod) {
        case 0:
            return "Entered Layback value is used.";
        case 1:
            return "Layback = The square root of the difference between the square of the cable out and the square "
                   "of the sum of the depth and towpoint height.\n\nL = sqrt(C^2 - (d + h)^2)";
        case 2:
            return "Layback = Cable Out times Catenary Factor.\n\nCatenary factor is between zero and one.";
        case 3:
            return "Originally calculated Layback value is used.";
        default:
            return {};
    }
}

// Collects the values in force, lengths in metres, without touching loaded_ or the controls. The
// cable out source is loaded before the cable out, because that same copy decides which of the two
// lengths is taken.
LaybackConfiguration::Loaded LaybackConfiguration::current() const {
    const NavSettings nav = services_.navigation.getSettings();
    const GeneralSettings& g = services_.general;
    Loaded l;
    l.depthSource = g.DepthSource.load();
    l.cableOutSource = g.CableOutSource.load();
    l.laybackSource = g.LaybackSource.load();
    l.manualDepth = g.ManualDepth.load();
    l.catenary = g.CatenaryFactor.load();
    l.manualLayback = g.ManualLayback.load();
    // While a counter or the recording gives the cable out, the box shows the measured length.
    l.cableOut = l.cableOutSource != 0 ? g.currentCableOut.load() : g.ManualCableOut.load();
    // The offsets come from the active set alone; store and onSpin write the configured set along
    // with it.
    l.starboard = nav.activeOffsets[kOffsetStarboard];
    l.aft = nav.activeOffsets[kOffsetAft];
    l.height = nav.activeOffsets[kOffsetHeight];
    return l;
}

// Falls back to metres when the system type does not use survey units, when the box has no unit,
// or when no survey is active. The survey is asked on each call, so a change of survey takes
// effect at the next conversion.
int32_t LaybackConfiguration::unitCode(Unit unit) const {
    if (!surveyUnits_ || unit == Unit::None) return SurveyUnitsMetres;
    const std::optional<SurveyRecord> survey = services_.surveys.getActiveSurvey();
    if (!survey) return SurveyUnitsMetres;
    return unit == Unit::Range ? survey->rangeUnits : survey->depthUnits;
}

std::string LaybackConfiguration::boxText(size_t i, const Loaded& l) const {
    // Must list the values in the order of kBoxes, since the same index picks the value and its
    // unit and format.
    const std::array<float, kBoxCount> values = {l.cableOut, l.manualDepth, l.aft,       l.starboard,
                                                 l.height,   l.catenary,    l.manualLayback};
    const BoxSpec& box = kBoxes[i];
    return printedValue(toShown(values[i], box.unit, unitCode(box.unit)), box.format);
}

// The snapshot has to be taken first: the method text, box texts, selections and enabling below
// are all derived from loaded_, so they agree with one another.
void LaybackConfiguration::loadSettings() {
    loaded_ = current();
    method = methodText(loaded_.laybackSource);
    for (size_t i = 0; i < kBoxCount; ++i) texts[i] = boxText(i, loaded_);
    selectLists();
    applyEnabling();
    pushPending_ = true;
}

// The lists are rebuilt from the tables, so the selection is set again afterwards from loaded_.
void LaybackConfiguration::fillLists() {
    fill(member(c::kCableOutSource), kCableOutItems);
    fill(member(c::kDepthSource), kDepthItems);
    fill(member(c::kMethod), kMethodItems);
    selectLists();
}

void LaybackConfiguration::selectLists() {
    member(c::kCableOutSource).value = indexOf(kCableOutItems, loaded_.cableOutSource);
    member(c::kDepthSource).value = indexOf(kDepthItems, loaded_.depthSource);
    member(c::kMethod).value = indexOf(kMethodItems, loaded_.laybackSource);
}

// A box can be edited only while its source or method makes use of a typed value; otherwise it is
// disabled and its arrows are hidden. With layback method 2, for example, the catenary factor is
// open and the layback box closed, with method 0 the reverse, and with 1 or 3 both are closed.
void LaybackConfiguration::applyEnabling() {
    const bool manualDepth = loaded_.depthSource == 0;
    enable({c::kDepth}, manualDepth);
    show({c::kDepthSpin}, manualDepth);
    const bool manualCableOut = loaded_.cableOutSource == 0;
    enable({c::kCableOut}, manualCableOut);
    show({c::kCableOutSpin}, manualCableOut);
    const bool manualLayback = loaded_.laybackSource == 0;
    const bool catenary = loaded_.laybackSource == 2;
    enable({c::kLayback}, manualLayback);
    show({c::kLaybackSpin}, manualLayback);
    enable({c::kCatenary}, catenary);
    show({c::kCatenarySpin}, catenary);
}

// Turns the chosen position into its code and stores that. loaded_, the method text and the
// enabling are left alone here; they follow at the next loadSettings.
void LaybackConfiguration::onSelectItem(int id, int index) {
    const auto value = [index](std::span<const Item> items) -> std::optional<int32_t> {
        // The sign is tested before the cast, because a negative index would become a huge size_t.
        // An index outside the list gives no value, and the caller then leaves the settings
        // untouched.
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
        return items[static_cast<size_t>(index)].value;
    };
    GeneralSettings& g = services_.general;
    // Written even when unchanged, as every list of the dialog does.
    if (id == c::kCableOutSource) {
        const std::optional<int32_t> source = value(kCableOutItems);
        if (!source) return;
        // The merge reads the source, the cable counter reader the line format: one change.
        g.modify([&](GeneralSettings& s) {
            s.CableOutSource = *source;
            s.CableCounterParser = *source;
        });
    } else if (id == c::kDepthSource) {
        const std::optional<int32_t> source = value(kDepthItems);
        if (!source) return;
        g.DepthSource = *source;
    } else if (id == c::kMethod) {
        const std::optional<int32_t> source = value(kMethodItems);
        if (!source) return;
        g.LaybackSource = *source;
    } else {
        return;
    }
    // Reached only after a setting was written; the early returns above leave without reporting a
    // change.
    g.markChanged();
}

// Takes the value in metres, or as a plain number for the factor, and does no range check, so the
// caller must have clamped it. An offset goes into the active and the configured set with both
// change counts raised in one update, so the two sets do not drift apart.
void LaybackConfiguration::store(size_t box, float value) {
    if (const int offset = navOffsetOf(box); offset >= 0) {
        const size_t o = static_cast<size_t>(offset);
        services_.navigation.updateSettings([&](NavSettings& s) {
            s.activeOffsets[o] = value;
            s.configuredOffsets[o] = value;
            ++s.changeCount;
            ++s.configuredChangeCount;
        });
        return;
    }
    generalValueOf(services_.general, box).store(value);
    services_.general.markChanged();
}

// Handles a typed entry in three ways: what is no number is dropped, a catenary factor outside its
// range is refused, and a length beyond its range is moved to the nearest end. An id that is no
// box in kBoxes is ignored.
void LaybackConfiguration::onCommitBox(int id, std::optional<double> value) {
    const auto it = std::ranges::find(kBoxes, id, &BoxSpec::box);
    if (it == kBoxes.end()) return;
    const size_t i = static_cast<size_t>(it - kBoxes.begin());
    // Text that is no number (a NaN or an infinity among it) changes nothing: the box shows the
    // value in force again, beside the word saying why.
    if (!value || !std::isfinite(*value)) {
        // Reads the settings afresh, since loaded_ may be older than the value now in force.
        texts[i] = boxText(i, current());
        // An entry without any value is put back silently; only a NaN or an infinity is reported.
        if (value) refuseEntry(id, kNotANumber);
        return;
    }
    if (i == Box::Catenary) {
        // Both ends are accepted. An entry of 1.2 is not cut to 1: the stored factor stays and the
        // box shows it again.
        if (*value >= 0 && *value <= 1) {
            services_.general.CatenaryFactor = static_cast<float>(*value);
            services_.general.markChanged();
        } else {
            texts[i] = boxText(i, current());
            refuseOutOfRange(id, 0, 1);
        }
        return;
    }
    const int32_t code = unitCode(it->unit);
    // The range in the unit shown: a number beyond it is set to its end, and the window says so.
    const double typed =
        boundEntry(id, *value, toShown(it->min, it->unit, code), toShown(it->max, it->unit, code));
    // Clamped a second time because converting to float and back to metres can round a value at
    // the limit to just past it. Bounding the number first also keeps a huge double out of the
    // cast to float.
    const float metres =
        std::clamp(toMetres(static_cast<float>(typed), it->unit, code), it->min, it->max);
    store(i, metres);
    // The value in force at once, not the text typed (the next refresh would show it too, but
    // not when the clamp left the stored value as it was).
    texts[i] = printedValue(toShown(metres, it->unit, code), it->format);
}

// Steps the stored value, not the text in the box, so typing that was not committed does not
// count. A delta of zero or an unknown arrow id does nothing.
void LaybackConfiguration::onSpin(int id, int delta) {
    const auto it = std::ranges::find(kBoxes, id, &BoxSpec::spin);
    if (it == kBoxes.end() || delta == 0) return;
    const size_t i = static_cast<size_t>(it - kBoxes.begin());
    const int32_t code = unitCode(it->unit);
    // The up arrow reports a negative change and raises the value; the clamp is in the units shown.
    const auto stepped = [&](float stored) {
        // Only the sign of delta matters, so each report moves one step: with metres shown and a
        // step of 5, a stored 100 becomes 105 for a delta of -1 and also for -3. The step is added
        // after conversion, so it counts in the unit the user sees.
        const float shownValue = toShown(stored, it->unit, code) + (delta < 0 ? it->step : -it->step);
        return toMetres(std::clamp(shownValue, it->min, it->max), it->unit, code);
    };
    // Offsets take this separate path because they live in the navigation settings block; the
    // remaining boxes have a general setting of their own.
    if (const int offset = navOffsetOf(i); offset >= 0) {
        // Read, step and write the value in force in one update of the block.
        const size_t o = static_cast<size_t>(offset);
        services_.navigation.updateSettings([&](NavSettings& s) {
            const float v = stepped(s.activeOffsets[o]);
            s.activeOffsets[o] = v;
            s.configuredOffsets[o] = v;
            ++s.changeCount;
            ++s.configuredChangeCount;
        });
        return;
    }
    std::atomic<float>& stored = generalValueOf(services_.general, i);
    const float v = stepped(stored.load());
    stored.store(v);
    services_.general.markChanged();
    if (i == Box::Catenary) texts[i] = printedValue(v, it->format);
}

// Arranges the controls by id only, so each id here has to be one the constructor adds. Cells with
// id 0 carry a fixed label instead of a control.
ui::FormLayout laybackLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout{.stacked = true};
    layout.groups.push_back({.title = "Cable Out",
                             .rows = {{Cell{c::kCableOutSource, {}}}, {Cell{c::kCableOut, {}}, Cell{c::kCableOutSpin, {}}}}});
    layout.groups.push_back({.title = "Towfish Depth",
                             .rows = {{Cell{c::kDepthSource, {}}}, {Cell{c::kDepth, {}}, Cell{c::kDepthSpin, {}}}}});
    layout.groups.push_back({.title = "Towpoint Offsets",
                             .rows = {{Cell{0, "Aft:"}, Cell{c::kAft, {}}, Cell{c::kAftSpin, {}}},
                                      {Cell{0, "Starboard:"}, Cell{c::kStarboard, {}}, Cell{c::kStarboardSpin, {}}},
                                      {Cell{0, "Height:"}, Cell{c::kHeight, {}}, Cell{c::kHeightSpin, {}}}},
                             .grid = true});
    layout.groups.push_back({.title = "Layback Calculation",
                             .rows = {{Cell{c::kMethod, {}}},
                                      {Cell{0, "Catenary Factor:"}, Cell{c::kCatenary, {}}, Cell{c::kCatenarySpin, {}}},
                                      {Cell{0, "Layback:"}, Cell{c::kLayback, {}}, Cell{c::kLaybackSpin, {}}}},
                             .grid = true});
    // The explanation of the chosen method gets an untitled group of its own below the calculation
    // controls.
    layout.groups.push_back({.rows = {{Cell{c::kMethodText, {}, true}}}});
    return layout;
}

}  // namespace qv
