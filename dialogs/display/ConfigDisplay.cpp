/*
 * Drives a family of display settings dialogs from one specification, which decides the controls
 * that exist, the stores they touch and the changes that are watched. Values live in the general
 * settings, the per-channel display settings and the state of the current document; the form holds
 * texts and ticks of its own. Box, spin, click and list events are routed by id to handlers that
 * store a value, and the box and spin handlers also reprint it. loadSettings copies the stores
 * into the form and into loaded_, and changed compares the stores with that copy. Sound speed,
 * slant range, speed correction and subsampling need a document, which setDocument supplies.
 */
#include "dialogs/display/ConfigDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "core/settings/GeneralSettings.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"

namespace qv {

namespace {

// A real value right-aligned in `width` with `precision` decimals ("%6.1f").
std::string printed(double value, int width, int precision) {
    // The width is a minimum, so a long number is not cut. The largest float with two decimals
    // takes 43 characters with its sign, which fits.
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
    return text;
}

std::string printedMark(int32_t mark) {
    char text[32];
    std::snprintf(text, sizeof text, "%7d", mark);
    return text;
}

// The spin's step: the upper arrow (a negative delta) adds, the lower one subtracts.
float stepped(float value, int delta, float step) {
    // Only the sign of delta counts: -3 moves up one step, just as -1 does, and 0 leaves the value
    // alone.
    if (delta < 0) return value + step;
    if (delta > 0) return value - step;
    return value;
}

// A value read from a box, clamped; a value that is no number at all counts as none, so that
// nothing non-finite reaches the records worker threads read.
std::optional<double> clamped(std::optional<double> value, double min, double max) {
    // An infinity is still a number here and ends at one of the limits; only an empty box and NaN
    // yield nothing.
    if (!value || std::isnan(*value)) return std::nullopt;
    return std::clamp(*value, min, max);
}

// A stored byte other than 0 or 1 shows as unticked. changed ignores such bytes too, or it would
// report a difference that no reload could remove.
int checkedOf(uint8_t stored) {
    return stored == 1 ? 1 : 0;
}

// Status choice index (0 "Pressure", 1 "Depth", 2 "None") of a stored "PressureSource".
int choiceOf(int32_t pressureSource) {
    // The inverse of kSources in setStatusChoice; the two must be edited together.
    switch (pressureSource) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 0:
            return 2;
        default:
            return ConfigDisplay::kNoStatusChoice;
    }
}

}  // namespace

// groups gets its size here and should keep it, because declareControls binds controls to members
// of its elements. The binding comes before the load, so the first values land in bound members.
ConfigDisplay::ConfigDisplay(const DisplayDialogSpec& spec, DisplayDialogServices services)
    : groups(spec.groups.size()), spec_(spec), services_(std::move(services)), toolTips_(displayDialogToolTips(spec)) {
    declareControls();
    loadSettings();
}

// Adds a control only where the specification asks for it. displayDialogLayout tests the same
// conditions, so a control added here needs its cell there.
void ConfigDisplay::declareControls() {
    namespace c = displayctl;
    setToolTips(toolTips_);
    constexpr double kAnyInteger = static_cast<double>(std::numeric_limits<int64_t>::max());
    if (spec_.soundSpeed) {
        // Ice profiling shows and reads the sound speed in feet per second, so the limits of the
        // box change with the unit; the stored value stays in metres.
        const bool feet = spec_.iceProfiling;
        addRealBox(c::kSoundSpeedBox, feet ? kMinSoundSpeedFeet : kMinSoundSpeed, feet ? kMaxSoundSpeedFeet : kMaxSoundSpeed)
            .digitsOnly = true;
        addSpin(c::kSoundSpeedSpin, c::kSoundSpeedBox);
        bindText(c::kSoundSpeedBox, soundSpeedText);
        addControl(c::kSoundSpeedSource, ui::ControlKind::Text).selectable = true;  // prose, not a meter
        bindText(c::kSoundSpeedSource, soundSpeedSourceText);
    }
    if (spec_.mark) {
        // Any number is read: one outside the mark range is stored as 0.
        const int id = spec_.kind == DisplayDialog::SB ? c::kMarkBoxSB : c::kMarkBox;
        ui::FormControl& box = addIntegerBox(id, 0, true);
        box.min = -kAnyInteger;
        box.max = kAnyInteger;
        bindText(id, markText);
    }
    if (spec_.manualAltitude) {
        addRealBox(c::kAltitudeBox, 0, kMaxAltitude);
        addSpin(c::kAltitudeSpin, c::kAltitudeBox);
        addControl(c::kAltitudeOverride, ui::ControlKind::Check, "Override");
        bindText(c::kAltitudeBox, altitudeText);
        bindState(c::kAltitudeOverride, altitudeOverride);
    }
    if (spec_.iceProfiling) {
        addRealBox(c::kDepthBox, 0, kMaxDepthFeet);
        addSpin(c::kDepthSpin, c::kDepthBox);
        addControl(c::kDepthOverride, ui::ControlKind::Check, "Override");
        bindText(c::kDepthBox, depthText);
        bindState(c::kDepthOverride, depthOverride);
    }
    // speedMax is both the upper limit and the switch: 0 means that the dialog has no manual
    // speed.
    if (spec_.speedMax > 0) {
        addRealBox(c::kSpeedBox, 0, spec_.speedMax);
        addSpin(c::kSpeedSpin, c::kSpeedBox);
        addControl(c::kSpeedOverride, ui::ControlKind::Check, "Override");
        bindText(c::kSpeedBox, speedText);
        bindState(c::kSpeedOverride, speedOverride);
    }
    if (spec_.status != StatusChoice::None) {
        // The captions rely on the order of statusChoiceIds, and the position in that list is the
        // value kept in statusChoice.
        const std::vector<int> ids = statusChoiceIds(spec_);
        const char* const captions[] = {"Pressure", "Depth", "None"};
        for (size_t i = 0; i < ids.size(); ++i) addControl(ids[i], ui::ControlKind::Radio, captions[i]);
        bindChoice(ids, statusChoice);
    }
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        const DisplayGroupSpec& g = spec_.groups[i];
        GroupState& state = groups[i];
        // The two arrays run in parallel: entry k of checks is bound to entry k of members. An id
        // of 0 marks a checkbox the group does not have.
        const std::pair<int, const char*> checks[] = {{g.slantRange, "Slant Range Correction On"},
                                                      {g.speedCorrect, "Speed Correction On"},
                                                      {g.autoNormalize, "Auto Normalize On"},
                                                      {g.autoTvg, "Auto TVG On"}};
        int* members[] = {&state.slantRange, &state.speedCorrect, &state.autoNormalize, &state.autoTvg};
        for (size_t k = 0; k < 4; ++k) {
            if (checks[k].first == 0) continue;
            addControl(checks[k].first, ui::ControlKind::Check, checks[k].second);
            bindState(checks[k].first, *members[k]);
        }
        if (g.subsample) addList(g.subsample);
    }
}

// The order pressure, depth, none is the numbering that choiceOf and kSources use, so reordering
// the ids would store the wrong source. Only the pressure radio has a different id in the SB
// dialog.
std::vector<int> statusChoiceIds(const DisplayDialogSpec& spec) {
    namespace c = displayctl;
    return {spec.kind == DisplayDialog::SB ? c::kPressureRadioSB : c::kPressureRadio, c::kDepthRadio, c::kNoneRadio};
}

// Builds the arrangement from the specification alone, without a ConfigDisplay object. Cells with
// id 0 carry captions; the others name controls that declareControls adds.
ui::FormLayout displayDialogLayout(const DisplayDialogSpec& spec) {
    namespace c = displayctl;
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    ui::LayoutGroup general{.grid = true};
    if (spec.soundSpeed) {
        const std::string_view label = spec.kind == DisplayDialog::SB ? "Water Sound Speed (M/sec):"
                                       : spec.iceProfiling            ? "Sound Speed (ft/sec):"
                                                                      : "Sound Speed (M/sec):";
        general.rows.push_back({Cell{0, label}, Cell{c::kSoundSpeedBox, {}}, Cell{c::kSoundSpeedSpin, {}}});
        general.rows.push_back({Cell{c::kSoundSpeedSource, {}}});
    }
    if (spec.mark)
        general.rows.push_back({Cell{0, "Mark:"}, Cell{spec.kind == DisplayDialog::SB ? c::kMarkBoxSB : c::kMarkBox, {}}});
    if (spec.manualAltitude)
        general.rows.push_back({Cell{0, "Manual Altitude (M)"}, Cell{c::kAltitudeBox, {}}, Cell{c::kAltitudeSpin, {}},
                                Cell{c::kAltitudeOverride, {}}});
    if (spec.iceProfiling)
        general.rows.push_back({Cell{0, "Manual Depth (feet)"}, Cell{c::kDepthBox, {}}, Cell{c::kDepthSpin, {}},
                                Cell{c::kDepthOverride, {}}});
    if (spec.speedMax > 0)
        general.rows.push_back({Cell{0, "Manual Speed (Kn)"}, Cell{c::kSpeedBox, {}}, Cell{c::kSpeedSpin, {}},
                                Cell{c::kSpeedOverride, {}}});
    // A dialog with none of the general settings gets no empty frame at the top.
    if (!general.rows.empty()) layout.groups.push_back(std::move(general));
    if (spec.status != StatusChoice::None) {
        std::vector<Cell> radios;
        // The radios share one row, in the order that gives them their choice numbers.
        for (int id : statusChoiceIds(spec)) radios.push_back({id, {}});
        layout.groups.push_back(
            {.title = spec.status == StatusChoice::DepthSource ? "Depth Source" : "Status Display", .rows = {radios}});
    }
    for (const DisplayGroupSpec& g : spec.groups) {
        ui::LayoutGroup group{.title = g.caption};
        // Ids of 0 are skipped here as in declareControls, so a group shows just the switches it
        // has.
        for (int id : {g.slantRange, g.speedCorrect, g.autoNormalize, g.autoTvg}) {
            if (id != 0) group.rows.push_back({Cell{id, {}}});
        }
        if (g.subsample) {
            group.rows.push_back({Cell{0, "Subsample Method"}});
            group.rows.push_back({Cell{g.subsample, {}}});
        }
        layout.groups.push_back(std::move(group));
    }
    return layout;
}

void ConfigDisplay::onCommitBox(int id, std::optional<double> value) {
    namespace c = displayctl;
    if (id == c::kSoundSpeedBox) {
        commitSoundSpeed(value);
    } else if (id == c::kMarkBox || id == c::kMarkBoxSB) {
        // The box read a 64-bit integer; anything outside the mark range stays outside it.
        std::optional<int64_t> mark;
        // Numbers beyond the range collapse to -1 or kMaxMark + 1 before the conversion, so a huge
        // entry needs no exact integer form. An entry of -7 becomes -1, the user is told, and
        // commitMark stores 0.
        if (value) mark = *value < 0 ? -1 : *value > kMaxMark ? int64_t{kMaxMark} + 1 : saturatingInt<int64_t>(*value);
        // Outside the mark range the number becomes 0: the window says so.
        if (mark && (*mark < 0 || *mark > kMaxMark)) sayBounded(id, 0, kMaxMark, 0);
        commitMark(mark);
    } else if (id == c::kAltitudeBox) {
        commitAltitude(value);
    } else if (id == c::kSpeedBox) {
        commitSpeed(value);
    } else if (id == c::kDepthBox && spec_.iceProfiling) {
        commitDepth(value);
    }
}

void ConfigDisplay::onSpin(int id, int delta) {
    namespace c = displayctl;
    if (id == c::kSoundSpeedSpin) stepSoundSpeed(delta);
    else if (id == c::kAltitudeSpin) stepAltitude(delta);
    else if (id == c::kSpeedSpin) stepSpeed(delta);
    else if (id == c::kDepthSpin) stepDepth(delta);
}

// The bound members supply the state that is handed to the setters. The optional controls are
// matched only if the specification includes them.
void ConfigDisplay::onClick(int id) {
    namespace c = displayctl;
    if (spec_.manualAltitude && id == c::kAltitudeOverride) return setAltitudeOverride(altitudeOverride);
    if (spec_.speedMax > 0 && id == c::kSpeedOverride) return setSpeedOverride(speedOverride);
    if (spec_.iceProfiling && id == c::kDepthOverride) return setDepthOverride(depthOverride);
    if (spec_.status != StatusChoice::None) {
        for (int radio : statusChoiceIds(spec_)) {
            if (radio == id) return setStatusChoice(statusChoice);
        }
    }
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        const DisplayGroupSpec& g = spec_.groups[i];
        if (id == g.slantRange) return setSlantRange(i, groups[i].slantRange);
        if (id == g.speedCorrect) return setSpeedCorrection(i, groups[i].speedCorrect);
        if (id == g.autoNormalize) return setAutoNormalize(i, groups[i].autoNormalize);
        if (id == g.autoTvg) return setAutoTvg(i, groups[i].autoTvg);
    }
}

void ConfigDisplay::onSelectItem(int id, int index) {
    const std::span<const SubsampleItem> items = subsampleItems();
    // The list reports a position, not a code, and a position outside the items, such as -1 for no
    // selection, changes nothing.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        if (spec_.groups[i].subsample == id) selectSubsample(i, items[static_cast<size_t>(index)].code);
    }
}

void ConfigDisplay::fillLists() {
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        if (!spec_.groups[i].subsample) continue;
        ui::FormControl& list = member(spec_.groups[i].subsample);
        // Texts and codes are rebuilt together so that equal positions keep describing the same
        // item. A value of -1 means that no line is selected.
        list.items.clear();
        list.itemCodes.clear();
        list.value = -1;
        const std::optional<int> code = subsampleCode(i);
        for (const SubsampleItem& item : subsampleItems()) {
            // The size before the append is the index this item is about to get. An empty code
            // equals no item, so without a document the selection stays at -1.
            if (code == item.code) list.value = static_cast<int>(list.items.size());
            list.items.emplace_back(item.text);
            list.itemCodes.push_back(item.code);
        }
    }
}

// The document is held by plain pointer and must stay alive until another one or null is set. Null
// leaves the last texts standing, while the handlers that need a document then do nothing.
void ConfigDisplay::setDocument(CSubBottomData* document) {
    document_ = document;
    if (document_) loadSettings();
}

float ConfigDisplay::documentSoundSpeed() const {
    return document_ ? document_->state().waterSoundSpeed : 0.0f;
}

std::string ConfigDisplay::soundSpeedSource(uint8_t fromSonar) {
    // The displays take the sound speed each ping carries; the one typed here serves pings
    // without one.
    return fromSonar ? "In use: the sonar's own, carried by its pings" : "";
}

// Converts for display only: the document and the general settings hold metres per second.
float ConfigDisplay::shownSoundSpeed(float metres) const {
    return spec_.iceProfiling ? metres * kFeetPerMetre : metres;
}

void ConfigDisplay::loadSettings() {
    GeneralSettings& g = services_.general;
    // Starts from the previous snapshot, so the fields that depend on a document keep their old
    // values when there is none.
    Loaded now = loaded_;
    now.altitudeOverride = g.AltitudeOverride.load();
    now.speedOverride = g.SpeedOverride.load();
    now.depthSource = g.DepthSource.load();
    now.altitude = g.ManualBottom.load();
    now.speed = g.ManualSpeed.load();
    now.depthFeet = g.ManualDepth.load() * kFeetPerMetre;
    now.mark = g.MarkNumber.load();
    now.pressure = g.PressureSource.load();

    altitudeOverride = now.altitudeOverride != 0 ? 1 : 0;
    speedOverride = now.speedOverride != 0 ? 1 : 0;
    // The tick is the reverse of the stored number: source 0 is the manual depth and shows as
    // checked.
    depthOverride = now.depthSource == 0 ? 1 : 0;
    altitudeText = printed(now.altitude, 6, 1);
    speedText = printed(now.speed, 6, 2);
    depthText = printed(now.depthFeet, 5, 0);
    markText = printedMark(now.mark);
    for (size_t i = 0; i < groups.size(); ++i) {
        // The gain switches come from the display settings by channel number and so load without a
        // document, unlike the two corrections further down.
        const DisplayChannelSettings channel = services_.displaySettings.getChannel(spec_.groups[i].channel);
        groups[i].autoNormalize = checkedOf(channel.AutoNormalizeOn);
        groups[i].autoTvg = checkedOf(channel.AutoTvgOn);
    }
    // A stored source other than 0, 1 or 2 has no radio, so the earlier choice stays in place.
    if (const int choice = choiceOf(now.pressure); choice != kNoStatusChoice) statusChoice = choice;

    if (document_) {
        DisplayState& state = document_->state();
        if (spec_.followsGeneralSoundSpeed) {
            const float general = g.getWaterSoundSpeed();
            // The general speed is copied into the document only if it differs from the one seen
            // at the last load. Copying it on each load would overwrite a speed that the document
            // holds for itself.
            if (general != generalSoundSpeedAtLoad_) state.waterSoundSpeed = general;
            generalSoundSpeedAtLoad_ = general;
        }
        now.soundSpeed = shownSoundSpeed(state.waterSoundSpeed);
        soundSpeedText = printed(now.soundSpeed, 5, 0);
        now.soundSpeedFromSonar = document_->latest().soundSpeedFromSonar;
        soundSpeedSourceText = soundSpeedSource(now.soundSpeedFromSonar);
        for (size_t i = 0; i < groups.size(); ++i) {
            // A negative index marks a group without a waterfall channel in the document; it has
            // no corrections to load.
            const int index = spec_.groups[i].index;
            if (index < 0) continue;
            const WaterfallChannelSettings& c = state.channels[static_cast<size_t>(index)];
            groups[i].slantRange = c.slantRange != 0 ? 1 : 0;
            groups[i].speedCorrect = c.speedCorrect != 0 ? 1 : 0;
            // The raw flags are remembered beside the ticks, because changed compares them with
            // the document without reducing them to 0 or 1.
            now.slantRange[static_cast<size_t>(index)] = c.slantRange;
            now.speedCorrect[static_cast<size_t>(index)] = c.speedCorrect;
        }
    }
    // Stored once everything has been read, so changed has one complete snapshot to compare
    // against.
    loaded_ = now;
    pushPending_ = true;
}

// Tells whether a store has moved away from what the form last loaded. The watch bits of the
// specification limit the comparison to settings that matter to this dialog. Most settings are
// compared with loaded_, the gain switches with the ticks themselves.
bool ConfigDisplay::changed() const {
    const GeneralSettings& g = services_.general;
    const bool withDocument = document_ != nullptr;
    const uint32_t w = spec_.watched;
    // The gains can be checked before a document is set, unless the specification says that they
    // need one.
    if ((w & watch::kGains) && (withDocument || !(w & watch::kGainsNeedDocument))) {
        for (size_t i = 0; i < groups.size(); ++i) {
            const DisplayChannelSettings channel =
                services_.displaySettings.getChannel(spec_.groups[i].channel);
            // A byte that is neither 0 nor 1 never counts as a change.
            auto differs = [](uint8_t stored, int shown) { return stored <= 1 && stored != shown; };
            if (differs(channel.AutoNormalizeOn, groups[i].autoNormalize) ||
                differs(channel.AutoTvgOn, groups[i].autoTvg))
                return true;
        }
    }
    // Without a document the gains above are the only source of a change; edits to the general
    // settings go unreported until one is set.
    if (!withDocument) return false;
    // Tested without a watch bit, since it decides the text about the source of the speed in any
    // dialog that shows one.
    if (spec_.soundSpeed && document_->latest().soundSpeedFromSonar != loaded_.soundSpeedFromSonar) return true;
    const DisplayState& state = document_->state();
    if (w & watch::kIndexes) {
        for (const DisplayGroupSpec& group : spec_.groups) {
            if (group.index < 0) continue;
            const auto index = static_cast<size_t>(group.index);
            if (state.channels[index].slantRange != loaded_.slantRange[index] ||
                state.channels[index].speedCorrect != loaded_.speedCorrect[index])
                return true;
        }
    }
    if ((w & watch::kMark) && g.MarkNumber.load() != loaded_.mark) return true;
    if ((w & watch::kPressure) && g.PressureSource.load() != loaded_.pressure) return true;
    if ((w & watch::kGeneral) &&
        (g.WaterSoundSpeed.load() != generalSoundSpeedAtLoad_ ||
         g.ManualBottom.load() != loaded_.altitude || g.ManualSpeed.load() != loaded_.speed ||
         g.AltitudeOverride.load() != loaded_.altitudeOverride ||
         g.SpeedOverride.load() != loaded_.speedOverride))
        return true;
    // Speed and depth are converted by the same expressions as in loadSettings, so an untouched
    // value compares equal and rounding does not pass for a change.
    if ((w & watch::kIceProfiling) &&
        (g.SpeedOverride.load() != loaded_.speedOverride ||
         g.DepthSource.load() != loaded_.depthSource ||
         shownSoundSpeed(state.waterSoundSpeed) != loaded_.soundSpeed ||
         g.ManualDepth.load() * kFeetPerMetre != loaded_.depthFeet ||
         g.ManualSpeed.load() != loaded_.speed))
        return true;
    return false;
}

// The handlers call this after their write to the general settings, so whoever is notified finds
// the new value in place.
void ConfigDisplay::markGeneralChanged() {
    services_.general.markChanged();
}

// Takes metres per second and needs a document, which both callers check first. The document and
// the general settings receive the same speed before the document applies its settings.
void ConfigDisplay::storeSoundSpeed(float metres, bool fromSpin) {
    document_->state().waterSoundSpeed = metres;
    services_.general.setWaterSoundSpeed(metres);
    // Only the spin moves the sediment sound speed along.
    if (fromSpin) services_.general.setSedimentSoundSpeed(metres);
    markGeneralChanged();
    document_->applyDisplaySettings();
}

void ConfigDisplay::commitSoundSpeed(std::optional<double> value) {
    if (!document_) return;
    if (spec_.iceProfiling) {
        // Clamped twice: in feet as typed, then in metres after the conversion, because rounding
        // at a limit could land just outside the metre range.
        if (const auto feet = clamped(value, kMinSoundSpeedFeet, kMaxSoundSpeedFeet))
            storeSoundSpeed(std::clamp(static_cast<float>(*feet) * kMetresPerFoot, kMinSoundSpeed, kMaxSoundSpeed), false);
    } else if (const auto metres = clamped(value, kMinSoundSpeed, kMaxSoundSpeed)) {
        storeSoundSpeed(static_cast<float>(*metres), false);
    }
    // Reprints what the document now holds, so an empty entry reverts to the old speed and a
    // clamped one shows its limit.
    soundSpeedText = printed(shownSoundSpeed(documentSoundSpeed()), 5, 0);
}

void ConfigDisplay::stepSoundSpeed(int delta) {
    if (!document_) return;
    // The step is taken in the unit the user sees: the stored metres become feet, move by one
    // step, are clamped and are converted back.
    if (spec_.iceProfiling) {
        const float feet =
            std::clamp(stepped(documentSoundSpeed() * kFeetPerMetre, delta, kSoundSpeedStep),
                       kMinSoundSpeedFeet, kMaxSoundSpeedFeet);
        // A delta of 0 stores the document's speed unchanged, since a trip through feet and back
        // could alter its last digits.
        storeSoundSpeed(delta == 0 ? documentSoundSpeed() : std::clamp(feet * kMetresPerFoot, kMinSoundSpeed, kMaxSoundSpeed),
                        true);
    } else {
        storeSoundSpeed(std::clamp(stepped(documentSoundSpeed(), delta, kSoundSpeedStep),
                                   kMinSoundSpeed, kMaxSoundSpeed),
                        true);
    }
    soundSpeedText = printed(shownSoundSpeed(documentSoundSpeed()), 5, 0);
}

// An empty entry stores nothing and brings the old mark back. A number outside 0 to kMaxMark is
// stored as 0 rather than as the nearer limit.
void ConfigDisplay::commitMark(std::optional<int64_t> value) {
    GeneralSettings& g = services_.general;
    if (value) {
        const auto mark = static_cast<int32_t>(*value < 0 || *value > kMaxMark ? 0 : *value);
        // Both mark fields are set in one modify call, so they move together.
        g.modify([mark](GeneralSettings& s) {
            s.MarkNumber = mark;
            s.lastMarkNumber = mark;
        });
        markGeneralChanged();
        // The callback is optional. The cast to unsigned loses nothing, because mark is at least 0
        // by now.
        if (services_.resetEventNumbers) services_.resetEventNumbers(static_cast<uint32_t>(mark));
    }
    markText = printedMark(g.MarkNumber.load());
}

// Clamps to 0 to kMaxAltitude and stores metres; an entry of -3 becomes 0. Without a number the
// setting is untouched and the text returns to the stored altitude.
void ConfigDisplay::commitAltitude(std::optional<double> value) {
    GeneralSettings& g = services_.general;
    if (const auto read = clamped(value, 0, kMaxAltitude)) {
        const auto metres = static_cast<float>(*read);
        g.modify([metres](GeneralSettings& s) { s.ManualBottom = metres; });
        markGeneralChanged();
    }
    altitudeText = printed(g.ManualBottom.load(), 6, 1);
}

void ConfigDisplay::stepAltitude(int delta) {
    GeneralSettings& g = services_.general;
    // Steps from the stored altitude, not from text still being typed. One step down from 0.4
    // would give -0.6, so the clamp stores 0.
    const float metres = std::clamp(stepped(g.ManualBottom.load(), delta, 1), 0.0f, kMaxAltitude);
    g.modify([metres](GeneralSettings& s) { s.ManualBottom = metres; });
    markGeneralChanged();
    altitudeText = printed(metres, 7, 2);
}

// The upper limit comes from the specification, so the same entry can be cut in one dialog and
// accepted in another.
void ConfigDisplay::commitSpeed(std::optional<double> value) {
    GeneralSettings& g = services_.general;
    if (const auto read = clamped(value, 0, spec_.speedMax)) {
        const auto knots = static_cast<float>(*read);
        g.modify([knots](GeneralSettings& s) { s.ManualSpeed = knots; });
        markGeneralChanged();
    }
    speedText = printed(g.ManualSpeed.load(), 5, 2);
}

void ConfigDisplay::stepSpeed(int delta) {
    GeneralSettings& g = services_.general;
    // Moves by one knot and stops at 0 and at the dialog's own maximum.
    const float knots = std::clamp(stepped(g.ManualSpeed.load(), delta, 1), 0.0f, spec_.speedMax);
    g.modify([knots](GeneralSettings& s) { s.ManualSpeed = knots; });
    markGeneralChanged();
    speedText = printed(knots, 5, 2);
}

void ConfigDisplay::commitDepth(std::optional<double> feet) {
    GeneralSettings& g = services_.general;
    // The limits apply to the typed feet and the store takes metres, so the text below converts
    // back to feet.
    if (const auto read = clamped(feet, 0, kMaxDepthFeet)) {
        const auto metres = static_cast<float>(*read) * kMetresPerFoot;
        g.modify([metres](GeneralSettings& s) { s.ManualDepth = metres; });
        markGeneralChanged();
    }
    depthText = printed(g.ManualDepth.load() * kFeetPerMetre, 5, 0);
}

void ConfigDisplay::stepDepth(int delta) {
    GeneralSettings& g = services_.general;
    // The step is one foot: a stored depth equal to 10 feet moves up to 11 and is written back in
    // metres. The text prints the feet directly and so skips a second conversion.
    const float feet =
        std::clamp(stepped(g.ManualDepth.load() * kFeetPerMetre, delta, 1), 0.0f, kMaxDepthFeet);
    g.modify([metres = feet * kMetresPerFoot](GeneralSettings& s) { s.ManualDepth = metres; });
    markGeneralChanged();
    depthText = printed(feet, 5, 0);
}

// Any nonzero argument is stored as 1. The write does not depend on a document.
void ConfigDisplay::setAltitudeOverride(int checked) {
    services_.general.modify(
        [checked](GeneralSettings& s) { s.AltitudeOverride = checked ? 1 : 0; });
    markGeneralChanged();
}

void ConfigDisplay::setSpeedOverride(int checked) {
    services_.general.modify([checked](GeneralSettings& s) { s.SpeedOverride = checked ? 1 : 0; });
    markGeneralChanged();
}

void ConfigDisplay::setDepthOverride(int checked) {
    // Checked: the manual depth is the source (0).
    services_.general.modify([checked](GeneralSettings& s) { s.DepthSource = checked ? 0 : 1; });
    markGeneralChanged();
}

// Choice 1, the depth radio, stores source 2, and choiceOf turns 2 back into 1 at the next load.
// Other choices are dropped before they can index the table.
void ConfigDisplay::setStatusChoice(int choice) {
    static constexpr int32_t kSources[] = {1, 2, 0};
    if (choice < 0 || choice > 2) return;
    statusChoice = choice;
    services_.general.modify(
        [source = kSources[choice]](GeneralSettings& s) { s.PressureSource = source; });
    markGeneralChanged();
}

void ConfigDisplay::setSlantRange(size_t group, int checked) {
    // index selects the waterfall channel inside the document, whereas channel selects the entry
    // in the display settings; a group can lack the former.
    if (!document_ || group >= groups.size() || spec_.groups[group].index < 0) return;
    // loaded_ is left as it was, so a dialog that watches the indexes sees this edit as a change
    // and reloads.
    groups[group].slantRange = checked ? 1 : 0;
    // The displays read the flag themselves: nothing is applied.
    document_->state().channels[static_cast<size_t>(spec_.groups[group].index)].slantRange =
        groups[group].slantRange;
}

void ConfigDisplay::setSpeedCorrection(size_t group, int checked) {
    if (!document_ || group >= groups.size() || spec_.groups[group].index < 0) return;
    groups[group].speedCorrect = checked ? 1 : 0;
    WaterfallChannelSettings& c =
        document_->state().channels[static_cast<size_t>(spec_.groups[group].index)];
    c.speedCorrect = groups[group].speedCorrect;
    // Turning the correction on resets the row ratio to one to one; turning it off leaves the
    // ratio as it stands.
    if (checked) c.rowsPerLine = {1, 1};
}

// Applies one change to the group's channel, or to the run from it through channel 1 if the group
// stands for both sub-bottom channels: a group on channel 0 then changes 0 and 1.
template <class Change>
void ConfigDisplay::changeChannels(const DisplayGroupSpec& group, Change change) {
    const int last = group.bothSubBottomChannels ? 1 : group.channel;
    for (int channel = group.channel; channel <= last; ++channel) {
        services_.displaySettings.changeChannel(channel, [&](DisplayChannelSettings& c) { change(c); });
    }
}

// Shared by the two gain switches, with normalize choosing which one. It needs no document,
// because these flags live in the display settings.
void ConfigDisplay::setGainSwitch(size_t group, int checked, bool normalize) {
    if (group >= groups.size()) return;
    const uint8_t on = checked ? 1 : 0;
    (normalize ? groups[group].autoNormalize : groups[group].autoTvg) = on;
    // The switch and its request counter change inside the same channel update. Counting up means
    // that ticking again is a new request even if the switch was already on.
    changeChannels(spec_.groups[group], [on, normalize](DisplayChannelSettings& c) {
        // Switching on asks display processing for one adjustment at once; off asks nothing.
        if (normalize) {
            c.AutoNormalizeOn = on;
            if (on) ++c.normalizeRequest;
        } else {
            c.AutoTvgOn = on;
            if (on) ++c.autoTvgRequest;
        }
    });
}

void ConfigDisplay::setAutoNormalize(size_t group, int checked) {
    setGainSwitch(group, checked, true);
}

void ConfigDisplay::setAutoTvg(size_t group, int checked) {
    setGainSwitch(group, checked, false);
}

void ConfigDisplay::selectSubsample(size_t group, int code) {
    // Takes the item's code, not its line in the list, and accepts 0 to 3, the range that
    // subsampleCode will report back.
    if (!document_ || group >= groups.size() || spec_.groups[group].index < 0 || code < 0 ||
        code > 3)
        return;
    document_->state().channels[static_cast<size_t>(spec_.groups[group].index)].pixelDisplay = code;
}

// Empty means that there is nothing to select: no document, no waterfall channel for the group or
// a stored code outside 0 to 3. fillLists then leaves the list without a selection.
std::optional<int> ConfigDisplay::subsampleCode(size_t group) const {
    if (!document_ || group >= groups.size() || spec_.groups[group].index < 0) return std::nullopt;
    const int code =
        document_->state().channels[static_cast<size_t>(spec_.groups[group].index)].pixelDisplay;
    if (code < 0 || code > 3) return std::nullopt;
    return code;
}

}  // namespace qv
