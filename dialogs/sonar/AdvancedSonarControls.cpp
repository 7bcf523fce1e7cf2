/*
 * Runs a dialog that sets transmit level, pulse choice and a few extras for the sonar slots named
 * in its spec. The constructor builds the controls the spec asks for and loads them from the slot
 * records. Operator input changes a record at once, except a spun level, which stays in its row
 * until refresh or enterWaiting stores it. refresh has to be called repeatedly: it compares the
 * records with what was last loaded, reloads on a difference and prints only when dirty_ is set.
 * Handlers can therefore leave the loaded copies old and rely on the next refresh to catch up.
 */
#include "dialogs/sonar/AdvancedSonarControls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "common/text/OperatorNumber.h"
#include "core/links/DiagInterface.h"
#include "core/sonarif/SonarAccess.h"
#include "platform/Clock.h"

namespace qv {

// The text is rounded, so it can differ from the stored level: 99.5 prints as "100". A number too
// long for the buffer is cut by snprintf but still terminated.
std::string printLevel(float level) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.0f", static_cast<double>(level));
    return text;
}

namespace {

// The order must match the itemCodes set in refresh, since a chosen index is turned into a level
// through them.
constexpr const char* kLevelItems[] = {" FULL", " OFF"};

// The second 32-bit word of the diagnostics status block: negative while the towfish's
// supply is reported negative.
int32_t secondStatusWord(const links::DiagStatusBlock& block) {
    int32_t word = 0;
    // Copying the bytes avoids the alignment and aliasing trouble of reading the block through an
    // int32_t pointer.
    std::memcpy(&word, block.data() + 4, sizeof word);
    return word;
}

constexpr settings::ValueRange<float> kLevel = settings::kTransmitLevel;

// Clamps while still double and narrows afterwards, so a huge typed number becomes the upper limit
// instead of overflowing the float.
float clampLevel(double value) { return static_cast<float>(std::clamp(value, double{kLevel.lo}, double{kLevel.hi})); }

}  // namespace

// The spec is kept by reference and each Row points into its rows, so the spec must outlive the
// dialog.
AdvancedSonarControls::AdvancedSonarControls(const AdvancedSonarSpec& spec, SonarDialogServices services)
    : spec_(spec), services_(std::move(services)), deferred_(platform::clock()) {
    rows_.resize(spec_.rows.size());
    for (size_t i = 0; i < spec_.rows.size(); ++i) {
        const AdvancedLevelRow& r = spec_.rows[i];
        rows_[i].spec = &r;
        rows_[i].slot = slotOf(r);
        // The spin id decides the kind of level control: 0 gives a list, anything else a number
        // box with a spin button. The other methods repeat this test before they touch a level.
        if (r.spin != 0) {
            addRealBox(r.level, kLevel.lo, kLevel.hi);
            addSpin(r.spin, r.level);
        } else {
            addList(r.level).reportOnLeave = true;
        }
        if (r.pulse != 0) {
            ui::FormControl& combo = addList(r.pulse);
            combo.reportOnLeave = true;
            // Starts disabled, in step with comboDisabled; refresh enables it once a loaded record
            // has the override on.
            combo.enabled = false;
        }
        if (r.override != 0) addControl(r.override, ui::ControlKind::Check, "Override");
    }
    if (spec_.fishPowerAndTrigger) {
        addControl(kFishPower, ui::ControlKind::Check, "Fish Power On");
        addControl(kTriggerGroup, ui::ControlKind::Group, "Trigger");
        addControl(kPositive, ui::ControlKind::Radio, "Positive");
        addControl(kNegative, ui::ControlKind::Radio, "Negative");
        // These stay hidden until refresh finds the diagnostics link connected.
        show({kFishPower, kTriggerGroup, kPositive, kNegative}, false);
        enable({kFishPower, kPositive, kNegative}, false);
    }
    if (spec_.modeChoice) {
        addControl(kModeGroup, ui::ControlKind::Group, "Mode");
        addControl(kSinglePulse, ui::ControlKind::Radio, "Single Pulse");
        addControl(kDualPulse, ui::ControlKind::Radio, "Dual Pulse");
        // Hidden until the first refresh has looked up whether the model offers the choice.
        show({kModeGroup, kSinglePulse, kDualPulse}, false);
    }
    if (spec_.directPath) {
        // Part of the dialog's template; this dialog never shows them.
        addControl(kDirectPathLabel, ui::ControlKind::Label, "Direct Path (Meters):");
        addRealBox(kDirectPathBox, 0, 10000);
        addSpin(kDirectPathSpin, kDirectPathBox);
        show({kDirectPathLabel, kDirectPathBox, kDirectPathSpin}, false);
    }
    if (spec_.toolTips.empty()) withoutToolTips();
    else setToolTips(spec_.toolTips);
    // Has to follow the building of the controls, because it enables or disables the mode radios.
    loadSettings();
}

AdvancedSonarControls::~AdvancedSonarControls() {
    // The operator saw the stepped level in the box: it must not be lost with the dialog.
    enterWaiting();
}

// Stores a spun level without waiting for the clicking to pause. It reads the records afresh, so a
// level that already matches its record causes no write.
void AdvancedSonarControls::enterWaiting() {
    std::array<SubsystemConfig, kSonarSlotCount> configs{};
    for (const Row& row : rows_) configs[static_cast<size_t>(row.slot)] = services_.sonar.getSubsystemConfig(row.slot);
    deferred_.enterNow(spinWaiting(configs), [&] { storeWaitingLevels(configs); });
}

// A slot of 0 or above is used as given; a negative one is looked up in the traits of the current
// model. The constructor keeps the result in the row, so the lookup is not repeated for each
// access.
int AdvancedSonarControls::slotOf(const AdvancedLevelRow& row) const {
    if (row.slot >= 0) return row.slot;
    const SystemType type = services_.systemType;
    return frameTraits(type).sonarDialogs.transmitLevelSlot;
}

// Matches any of a row's four ids, so callers still check which control it was. Absent controls
// are 0 in the table, so only non-zero ids should be looked up.
AdvancedSonarControls::Row* AdvancedSonarControls::rowWithControl(int id) {
    for (Row& row : rows_)
        if (row.spec->level == id || row.spec->spin == id || row.spec->pulse == id || row.spec->override == id)
            return &row;
    return nullptr;
}

// Takes the records as the new baseline. In spin rows current and loaded become equal, so no level
// counts as waiting afterwards. Nothing is printed here; setting dirty_ leaves that to refresh.
void AdvancedSonarControls::loadSettings() {
    for (Row& row : rows_) {
        const SubsystemConfig c = services_.sonar.getSubsystemConfig(row.slot);
        row.loaded = c.PulsePower[0];
        if (row.spec->spin != 0) row.current = c.PulsePower[0];
        if (row.spec->override != 0) {
            row.overrideCheck = c.manualPulseOverride;
            row.overrideLoaded = c.manualPulseOverride;
            row.comboDisabled = c.manualPulseOverride == 0;
        }
    }
    if (spec_.modeChoice) {
        const SubsystemConfig c = services_.sonar.getSubsystemConfig(1);
        // Any non-zero PulseMode counts as dual. refresh must use the same mapping, or it would
        // see a difference and reload on every pass.
        modeRadio_ = c.PulseMode == 0 ? 0 : 1;
        keptAutoSelect_ = c.PulseReselect;
        // Without automatic pulse selection the pulse count is not the operator's to choose.
        enable({kSinglePulse, kDualPulse}, keptAutoSelect_ != -1);
    }
    if (spec_.fishPowerAndTrigger) {
        const int32_t power = services_.diag.getFishPower();
        // Other values leave the last known state in place. triggerRadio_ starts at -1, so neither
        // radio is selected until the link reports 1 or -1 or the operator clicks one.
        if (power == 0 || power == 1) fishPower_ = power;
        const int32_t trigger = services_.diag.getTrigger();
        if (trigger == -1) triggerRadio_ = 1;
        else if (trigger == 1) triggerRadio_ = 0;
    }
    dirty_ = true;
}

// A level waits only if it differs from both the record and the loaded value. With loaded 50 and
// current 50, a record changed elsewhere to 70 is not a waiting step, so refresh reloads 70
// instead of writing 50 over it. With current 51 and the record still 50, the step is waiting.
bool AdvancedSonarControls::spinWaiting(const std::array<SubsystemConfig, kSonarSlotCount>& configs) const {
    return std::ranges::any_of(rows_, [&](const Row& row) {
        return row.spec->spin != 0 && row.current != configs[static_cast<size_t>(row.slot)].PulsePower[0] &&
               row.current != row.loaded;
    });
}

void AdvancedSonarControls::storeWaitingLevels(std::array<SubsystemConfig, kSonarSlotCount>& configs) {
    for (const Row& row : rows_) {
        SubsystemConfig& c = configs[static_cast<size_t>(row.slot)];
        if (row.spec->spin == 0 || row.current == c.PulsePower[0]) continue;
        // The caller's copy is updated along with the record, so the comparison later in refresh
        // sees the new level and reloads in the same pass.
        const float level = c.PulsePower[0] = c.PulsePower[1] = row.current;
        services_.sonar.changeSlot(row.slot, [level](SubsystemConfig& r) { r.PulsePower[0] = r.PulsePower[1] = level; });
    }
}

// Both elements are written together because the dialog reads back and compares only element 0.
void AdvancedSonarControls::writeLevel(int slot, float level) {
    services_.sonar.changeSlot(slot, [level](SubsystemConfig& c) { c.PulsePower[0] = c.PulsePower[1] = level; });
}

// Without a link the controls are hidden and disabled. With a link they are shown, but usable only
// when the supply is not negative.
void AdvancedSonarControls::applyDiagnostics(bool connected, bool supplyNegative) {
    if (!connected) {
        enable({kFishPower, kPositive, kNegative, kTriggerGroup}, false);
        show({kFishPower, kPositive, kNegative, kTriggerGroup}, false);
        return;
    }
    // A towfish reporting a negative supply must not be powered from here.
    if (supplyNegative) services_.diag.setFishPower(0);
    enable({kFishPower, kPositive, kNegative, kTriggerGroup}, !supplyNegative);
    show({kFishPower, kPositive, kNegative, kTriggerGroup}, true);
}

void AdvancedSonarControls::refresh() {
    // 1. The records of every slot shown.
    std::array<SubsystemConfig, kSonarSlotCount> configs;
    for (const Row& row : rows_) configs[static_cast<size_t>(row.slot)] = services_.sonar.getSubsystemConfig(row.slot);

    // 2. A spin burst goes out once the operator stopped clicking.
    deferred_.enterIfDue(spinWaiting(configs), [&] { storeWaitingLevels(configs); });

    // 3. The diagnostics link's controls follow its connection.
    bool linkChanged = false;
    if (spec_.fishPowerAndTrigger) {
        const int connected = services_.diag.getConnectionState().connected == 1 ? 1 : 0;
        // lastConnected_ starts at -1, so the first refresh applies the link state even when it is
        // disconnected.
        if (connected != lastConnected_) {
            lastConnected_ = connected;
            linkChanged = true;
            applyDiagnostics(connected == 1, secondStatusWord(services_.diag.getStatusBlock()) < 0);
        }
    }

    // 4. A record changed elsewhere: load again.
    bool reload = linkChanged;
    for (const Row& row : rows_) {
        const SubsystemConfig& c = configs[static_cast<size_t>(row.slot)];
        // This also catches the dialog's own writes: typing 60 over 50 leaves loaded at 50, and
        // the reload brings it to 60.
        if (row.loaded != c.PulsePower[0]) reload = true;
        if (row.spec->override != 0 && row.overrideLoaded != c.manualPulseOverride) reload = true;
    }
    if (spec_.modeChoice) {
        const SubsystemConfig c = services_.sonar.getSubsystemConfig(1);
        if (modeRadio_ != (c.PulseMode == 0 ? 0 : 1) || keptAutoSelect_ != c.PulseReselect) reload = true;
    }
    if (reload) loadSettings();

    // 5. The pulse lists: refilled when the stored pulse moved away from the one shown.
    bool moved = false;
    for (const Row& row : rows_)
        if (row.spec->pulse != 0 && row.pulses.stale(fixedText(configs[static_cast<size_t>(row.slot)].Pulse)))
            moved = true;
    // The order of filling and clearing the flag makes the difference. Here a moved pulse only
    // clears the flag, so the fill comes with the next refresh; in the other branch the flag is
    // cleared first and the lists are filled in the same pass.
    if (spec_.refillOnNextRefresh) {
        if (!listsFilled_) fillPulseLists();
        if (moved) listsFilled_ = false;
    } else {
        if (moved) listsFilled_ = false;
        if (!listsFilled_) fillPulseLists();
    }

    // 6. A pulse combo is usable exactly while its override is on.
    for (Row& row : rows_) {
        if (row.spec->pulse == 0) continue;
        const int disabled = row.comboDisabled ? 1 : 0;
        // appliedDisabled starts at -1, so the first refresh always applies a state; later ones
        // act only on a change.
        if (disabled == row.appliedDisabled) continue;
        member(row.spec->pulse).enabled = !row.comboDisabled;
        row.appliedDisabled = disabled;
        dirty_ = true;
    }

    // 7. The pulse count choice, on the models that offer it.
    if (spec_.modeChoice && !modeShown_) {
        const SystemType type = services_.systemType;
        if (frameTraits(type).sonarDialogs.pulseModeChoice) show({kModeGroup, kSinglePulse, kDualPulse}, true);
        // Set whether or not the model offers the choice, so the traits are consulted only once.
        modeShown_ = true;
    }

    // 8. Show what changed.
    if (dirty_) {
        for (const Row& row : rows_) {
            if (row.spec->spin != 0) continue;
            ui::FormControl& combo = member(row.spec->level);
            combo.items.assign(std::begin(kLevelItems), std::end(kLevelItems));
            // Codes stand in the order of kLevelItems: index 0 gives 100, index 1 gives 0.
            combo.itemCodes = {static_cast<int>(kFullLevel), static_cast<int>(kOffLevel)};
            // The whole percent decides: 99.5 is not full power.
            const float level = services_.sonar.getSubsystemConfig(row.slot).PulsePower[0];
            combo.value = saturatingInt(level) > 99 ? 0 : 1;
        }
        printControls();
        dirty_ = false;
    }
}

// A row whose list could not be filled keeps listsFilled_ false, so the next refresh tries all
// rows again. With no pulse rows the flag becomes true at the first call.
void AdvancedSonarControls::fillPulseLists() {
    bool all = true;
    bool filled = false;
    for (Row& row : rows_) {
        if (row.spec->pulse == 0) continue;
        const SubsystemConfig c = services_.sonar.getSubsystemConfig(row.slot);
        const PulseListSnapshot list = services_.sonar.getPulseList(row.slot);
        if (row.pulses.fill(list.get(), fixedText(c.Pulse), member(row.spec->pulse))) filled = true;
        else all = false;
    }
    listsFilled_ = all;
    // Only a combo that was filled needs showing: without a list nothing changed, and printing
    // on every refresh would overwrite a level being typed.
    if (filled) dirty_ = true;
}

// Rewrites every spin level box from the row's current value, which replaces text being typed;
// refresh therefore calls it only when dirty_ is set.
void AdvancedSonarControls::printControls() {
    for (const Row& row : rows_) {
        if (row.spec->spin != 0) member(row.spec->level).text = printLevel(row.current);
        if (row.spec->override != 0) member(row.spec->override).value = row.overrideCheck != 0 ? 1 : 0;
    }
    if (spec_.fishPowerAndTrigger) {
        member(kFishPower).value = fishPower_;
        member(kPositive).value = triggerRadio_ == 0 ? 1 : 0;
        member(kNegative).value = triggerRadio_ == 1 ? 1 : 0;
    }
    if (spec_.modeChoice) {
        member(kSinglePulse).value = modeRadio_ == 0 ? 1 : 0;
        member(kDualPulse).value = modeRadio_ == 1 ? 1 : 0;
    }
    updateData(false);
}

// Ignores ids that are not the number box of a spin row. Setting current to the stored or the
// typed level also ends any waiting step, so a later refresh cannot bring the stepped value back.
void AdvancedSonarControls::onCommitBox(int id, std::optional<double> value) {
    Row* row = rowWithControl(id);
    if (row == nullptr || row->spec->level != id || row->spec->spin == 0) return;
    const SubsystemConfig c = services_.sonar.getSubsystemConfig(row->slot);
    // What the box shows afterwards stands, also over a stepped value still waiting: the
    // level typed, or the level in force when the text held no number.
    if (!value) {
        row->current = c.PulsePower[0];
        member(id).text = printLevel(c.PulsePower[0]);
        return;
    }
    const float level = clampLevel(*value);
    row->current = level;
    // An unchanged level is not written, which spares a needless change request to the sonar.
    if (level != c.PulsePower[0]) writeLevel(row->slot, level);
    member(id).text = printLevel(level);
}

// Moves the level by one per call, whatever the size of delta, and stops at the limits. Because
// the box text is read first, a stored 50.4 shown as " 50" steps up to 51, not 51.4. Unreadable
// text leaves the last current value as the start.
void AdvancedSonarControls::onSpin(int id, int delta) {
    Row* row = rowWithControl(id);
    if (row == nullptr || row->spec->spin != id || delta == 0) return;
    // The box's number is the value stepped from (read as the controls are).
    if (std::optional<double> typed = readOperatorReal(member(row->spec->level).text)) row->current = clampLevel(*typed);
    // The up arrow reports a negative change.
    row->current = delta < 0 ? std::min(kLevel.hi, row->current + 1) : std::max(kLevel.lo, row->current - 1);
    // Nothing is stored here; refresh stores the level after the clicking stops, or enterWaiting
    // does so earlier.
    deferred_.click();
    member(row->spec->level).text = printLevel(row->current);
}

void AdvancedSonarControls::onSelectItem(int id, int index) {
    Row* row = rowWithControl(id);
    if (row == nullptr) return;
    if (row->spec->level == id && row->spec->spin == 0) {
        const ui::FormControl& combo = member(id);
        // The codes are assigned when refresh prints the combos, so the index is checked against
        // their present number.
        if (index < 0 || index >= static_cast<int>(combo.itemCodes.size())) return;
        const float level = static_cast<float>(combo.itemCodes[static_cast<size_t>(index)]);
        writeLevel(row->slot, level);
        // With loaded already matching the record, the next refresh sees no difference and does
        // not reload for this choice.
        if (spec_.storesChosenLevel) row->loaded = level;
        return;
    }
    if (row->spec->pulse == id) {
        const std::optional<PulseEntry> chosen =
            row->pulses.choose(index, fixedText(services_.sonar.getSubsystemConfig(row->slot).Pulse));
        // No entry for this index means the stored pulse stays as it is.
        if (!chosen) return;
        services_.sonar.changeSlot(row->slot, [&](SubsystemConfig& c) { copyPulseName(c.Pulse, *chosen); });
    }
}

void AdvancedSonarControls::onClick(int id) {
    if (Row* row = rowWithControl(id); row != nullptr && row->spec->override == id) {
        // overrideLoaded is left old on purpose: the next refresh sees the difference, reloads,
        // and so enables or disables the pulse combo.
        row->overrideCheck = member(id).value != 0 ? 1 : 0;
        services_.sonar.changeSlot(row->slot, [check = row->overrideCheck](SubsystemConfig& c) {
            c.manualPulseOverride = check;
        });
        return;
    }
    if (spec_.modeChoice && (id == kSinglePulse || id == kDualPulse)) {
        const bool dual = id == kDualPulse;
        modeRadio_ = dual ? 1 : 0;
        // Limit and mode change in one step, so the record does not pass through a mixed state.
        // Dual stores 2 and 1, single stores 1 and 0.
        services_.sonar.changeSlot(1, [dual](SubsystemConfig& c) {
            c.MultiPulseLimit = dual ? 2 : 1;
            c.PulseMode = dual ? 1 : 0;
        });
        return;
    }
    if (!spec_.fishPowerAndTrigger) return;
    if (id == kFishPower) {
        const int power = member(id).value;
        if (power == 0 || power == 1) {
            fishPower_ = power;
            services_.diag.setFishPower(power);
        }
    } else if (id == kPositive || id == kNegative) {
        // The radio index and the value sent differ: Positive is index 0 and sends 1, Negative is
        // index 1 and sends -1. loadSettings maps them back the same way.
        triggerRadio_ = id == kPositive ? 0 : 1;
        member(kPositive).value = triggerRadio_ == 0 ? 1 : 0;
        member(kNegative).value = triggerRadio_ == 1 ? 1 : 0;
        services_.diag.setTrigger(id == kPositive ? 1 : -1);
    }
}

// Arranges the controls by id under the same spec conditions the constructor uses to create them,
// so a new control needs both places changed. Cells with id 0 are plain text.
ui::FormLayout advancedSonarLayout(const AdvancedSonarSpec& spec) {
    using C = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    ui::LayoutGroup levels;
    levels.grid = true;
    for (const AdvancedLevelRow& r : spec.rows) {
        std::vector<C> row;
        row.push_back({0, r.label});
        row.push_back({0, r.spin != 0 ? "Transmit Level (%):" : "Transmit Level:"});
        row.push_back({r.level});
        if (r.spin != 0) row.push_back({r.spin});
        levels.rows.push_back(std::move(row));
        // The pulse controls get a grid row of their own; the empty first cell keeps them in line
        // under the level column.
        if (r.pulse != 0) levels.rows.push_back({{0, ""}, {0, r.pulseLabel}, {r.pulse}, {r.override}});
    }
    if (spec.directPath) levels.rows.push_back({{0, ""}, {AdvancedSonarControls::kDirectPathLabel},
                                                {AdvancedSonarControls::kDirectPathBox},
                                                {AdvancedSonarControls::kDirectPathSpin}});
    layout.groups.push_back(std::move(levels));
    if (spec.fishPowerAndTrigger) {
        layout.groups.push_back({.rows = {{{AdvancedSonarControls::kFishPower}}}});
        layout.groups.push_back({.id = AdvancedSonarControls::kTriggerGroup,
                                 .rows = {{{AdvancedSonarControls::kPositive}, {AdvancedSonarControls::kNegative}}}});
    }
    if (spec.modeChoice)
        layout.groups.push_back({.id = AdvancedSonarControls::kModeGroup,
                                 .rows = {{{AdvancedSonarControls::kSinglePulse}, {AdvancedSonarControls::kDualPulse}}}});
    return layout;
}

}  // namespace qv
