/*
 * Runs the toolbar's quick controls: transmit switches, range and rate steps, gain and TVG, manual
 * depth and speed, marks and speed correction. Buttons arrive through addCommands, which registers
 * handlers by the services present, while text typed into a box arrives through the commit
 * functions. A step or a typed value goes into the stored record first (a sonar slot, a display
 * channel or the general settings), and the value that results is then printed into the related
 * boxes through view_. For ranges, rates, gain and TVG, shown_ also records what was last printed.
 * Slot 0 carries the sub-bottom sonar, slots 1 to 3 the side-scan frequencies.
 */
#include "mainframe/QuickControls.h"

#include <algorithm>
#include <cstdio>

#include "common/survey/ActiveSurveySource.h"
#include "core/app/COkarn2App.h"
#include "core/app/RangeLimits.h"
#include "core/settings/GeneralSettings.h"
#include "display/frames/FloatingFrameControls.h"
#include "display/store/ChannelGains.h"
#include "display/store/DisplaySettings.h"
#include "display/views/DisplayState.h"
#include "mainframe/CommandIds.h"
#include "mainframe/ToolbarView.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

// Range group 1 (slot 1: boxes 1072, 1215, 1274, 1764) and group 2 (slot 2: 1124, 1216,
// 1275, 1765), as range box indices.
constexpr int kGroup1[] = {1, 3, 5, 9};
constexpr int kGroup2[] = {2, 4, 6, 10};
// Reprinted alone when slot 1 steps on a ladder other than Common, Wide or Short, so that the rest
// of group 1 keeps its text.
constexpr int kBox1072[] = {1};
constexpr int kLowBox[] = {3};        // 1787
constexpr int kHighBox[] = {4};       // 1788
constexpr int kVeryHighBox[] = {7};   // 1789
// A range box index like those above, although the box shows a rate.
constexpr int kSubBottomRateBox = 8;  // 1790

// The yard and foot factors come in pairs whose reverse is rounded, so a round trip is only nearly
// exact: 100 yards are stored as 91.44 m and read back as 99.9997, which still prints as 100.
constexpr double kMetresPerYard = 0.9144;
constexpr double kYardsPerMetre = 1.09361;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kMetresPerFoot = 0.3048;

// Rounds the text only; the stored range keeps its fraction, so 91.44 shows as 91.
std::string rangeText(double value) {
    return formatNumber("%.0f", value);
}

std::string rateText(double value) {
    return formatNumber("%.2f", value);
}

// Ties a range box's control id to the sonar slot it edits. The group holds box indices, not
// control ids.
struct RangeBox {
    int id;
    int slot;
    std::span<const int> group;  // the boxes reprinted with it; empty: itself only
};

// The frequency toolbar's boxes 1787 to 1789 have no group, so a value typed there is printed in
// no other box.
constexpr RangeBox kRangeBoxes[] = {
    {1072, 1, kGroup1}, {1215, 1, kGroup1}, {1274, 1, kGroup1}, {1764, 1, kGroup1}, {1124, 2, kGroup2},
    {1216, 2, kGroup2}, {1275, 2, kGroup2}, {1765, 2, kGroup2}, {1787, 1, {}},      {1788, 2, {}},
    {1789, 3, {}},
};

// Returns null for an id outside the table; isRangeBox and commitRangeBox rely on that to turn
// away other boxes.
const RangeBox* rangeBoxSpec(int id) {
    for (const RangeBox& b : kRangeBoxes)
        if (b.id == id) return &b;
    return nullptr;
}

// The gain set a gain or TVG box belongs to, by its index in its member.
GainSet setOfBox(int index) {
    // Indices 0, 1 and 6 fall through to set A. Index 6 is thus A's third box and 7 is B's, while
    // set C has only 4 and 5.
    if (index == 4 || index == 5) return GainSet::C;
    if (index == 2 || index == 3 || index == 7) return GainSet::B;
    return GainSet::A;
}

}  // namespace

// The pattern must consume exactly one double. Text beyond 63 characters is cut off, not written
// past the buffer.
std::string formatNumber(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

QuickControls::QuickControls(QuickControlServices services, ToolbarView& view)
    : services_(std::move(services)), view_(view) {}

bool QuickControls::isRangeBox(int boxId) {
    return rangeBoxSpec(boxId) != nullptr;
}

// Looks the type up again on every call, so a changed system type applies from the next command
// without any refresh here.
const QuickControlTraits& QuickControls::traits() const {
    return frameTraits(services_.app.systemType.load()).quick;
}

// Needs services_.sonar to be set. The result is a copy to read from; changes go through
// changeSlot or changeSlots.
SubsystemConfig QuickControls::slotConfig(int slot) const {
    return services_.sonar->getSubsystemConfig(slot);
}

void QuickControls::setSonarOn(int slot, bool on) {
    services_.sonar->changeSlot(slot, [on](SubsystemConfig& c) { c.SonarOn = on ? 1 : 0; });
}

void QuickControls::updateSonar() {
}

void QuickControls::stopPlayback() {
    // The callback is optional; without one, switching a transmitter on simply leaves playback
    // alone.
    if (services_.stopPlayback) services_.stopPlayback();
}

// Whether a slot named by a model's rule runs a pulse mode.
bool QuickControls::heldByPulseMode(int8_t slot) const {
    // A negative slot means that the model has no such rule. It has to be tested first, because it
    // must not reach slotConfig as a slot number.
    return slot >= 0 && slotConfig(slot).PulseMode != 0;
}

// --- The commands by id ---

void QuickControls::addCommands(const AddCommand& add) {
    // The handlers keep this pointer, so the QuickControls object must outlive the commands
    // registered here.
    QuickControls* self = this;
    // Handlers such as transmitOn use services_.sonar without a check; this condition is what
    // keeps them from being reached when there is no sonar.
    if (services_.sonar) {
        add(cmd::kTransmitOn, [self] { self->transmitOn(); });
        add(cmd::kTransmitOff, [self] { self->transmitOff(); });
        add(cmd::kSonarOn, [self] { self->sonarOn(); });
        add(cmd::kSonarOff, [self] { self->sonarOff(); });
        add(cmd::kLowFrequencyOnOff, [self] { self->toggleFrequency(1); });
        add(cmd::kHighFrequencyOnOff, [self] { self->toggleFrequency(2); });
        add(cmd::kVeryHighFrequencyOnOff, [self] { self->toggleFrequency(3); });
        add(cmd::kSubBottomOnOff, [self] { self->subBottomOnOff(); });
        // The range buttons of slots 1 and 2 follow the system type's ladder.
        add(cmd::kIncreaseRange, [self] { self->stepSlotRange(1, 1); });
        add(cmd::kDecreaseRange, [self] { self->stepSlotRange(1, -1); });
        add(cmd::kIncreaseRange2, [self] { self->stepSlotRange(2, 1); });
        add(cmd::kDecreaseRange2, [self] { self->stepSlotRange(2, -1); });
        // The frequency toolbar's ladders are the same on every type.
        struct FrequencyStep {
            int id;
            int slot;
            RangeLadder ladder;
            int direction;
            std::span<const int> boxes;
        };
        // Low frequency steps on the Common ladder, the other two on Short. Each row names just
        // its own box, so these buttons do not reprint groups 1 and 2.
        const FrequencyStep steps[] = {
            {cmd::kIncreaseLowFrequencyRange, 1, RangeLadder::Common, 1, kLowBox},
            {cmd::kDecreaseLowFrequencyRange, 1, RangeLadder::Common, -1, kLowBox},
            {cmd::kIncreaseHighFrequencyRange, 2, RangeLadder::Short, 1, kHighBox},
            {cmd::kDecreaseHighFrequencyRange, 2, RangeLadder::Short, -1, kHighBox},
            {cmd::kIncreaseVeryHighFrequencyRange, 3, RangeLadder::Short, 1, kVeryHighBox},
            {cmd::kDecreaseVeryHighFrequencyRange, 3, RangeLadder::Short, -1, kVeryHighBox},
        };
        // The row is captured by value because the table is local to this call. Its span stays
        // valid, since it points at the box arrays at namespace scope.
        for (const FrequencyStep& s : steps)
            add(s.id, [self, s] { self->stepRangeOfSlot(s.slot, s.ladder, s.direction, s.boxes); });
        // Both pairs step the same slot 0 rate; the flag only decides whether the sub-bottom rate
        // box is printed.
        add(cmd::kIncreaseSubBottomRate, [self] { self->stepRateOfSlot0(1, true); });
        add(cmd::kDecreaseSubBottomRate, [self] { self->stepRateOfSlot0(-1, true); });
        add(cmd::kIncreaseRate, [self] { self->stepRateOfSlot0(1, false); });
        add(cmd::kDecreaseRate, [self] { self->stepRateOfSlot0(-1, false); });
    }
    if (services_.displaySettings) {
        struct SetIds {
            GainSet set;
            int normalize, increaseGain, decreaseGain, autoTvg, increaseTvg, decreaseTvg;
        };
        // A zero in the autoTvg column means that the set has no such command, as for set C.
        static constexpr SetIds kSets[] = {
            {GainSet::A, cmd::kNormalizeGainA, cmd::kIncreaseGainA, cmd::kDecreaseGainA, cmd::kAutoSetTvgA,
             cmd::kIncreaseTvgA, cmd::kDecreaseTvgA},
            {GainSet::B, cmd::kNormalizeGainB, cmd::kIncreaseGainB, cmd::kDecreaseGainB, cmd::kAutoSetTvgB,
             cmd::kIncreaseTvgB, cmd::kDecreaseTvgB},
            {GainSet::C, cmd::kNormalizeGainC, cmd::kIncreaseGainC, cmd::kDecreaseGainC, 0, cmd::kIncreaseTvgC,
             cmd::kDecreaseTvgC},
        };
        for (const SetIds& s : kSets) {
            add(s.normalize, [self, set = s.set] { self->normalizeGain(set); });
            add(s.increaseGain, [self, set = s.set] { self->stepGain(set, 1); });
            add(s.decreaseGain, [self, set = s.set] { self->stepGain(set, -1); });
            if (s.autoTvg != 0) add(s.autoTvg, [self, set = s.set] { self->autoSetTvg(set); });
            add(s.increaseTvg, [self, set = s.set] { self->stepTvg(set, 1); });
            add(s.decreaseTvg, [self, set = s.set] { self->stepTvg(set, -1); });
        }
    }
    // The manual depth, manual speed and mark handlers dereference services_.general unchecked, so
    // they are registered only when it exists.
    if (services_.general) {
        add(cmd::kDecreaseManualDepth, [self] { self->stepManualDepth(-1); });
        add(cmd::kIncreaseManualDepth, [self] { self->stepManualDepth(1); });
        add(cmd::kDecreaseManualSpeed, [self] { self->stepManualSpeed(-1); });
        add(cmd::kIncreaseManualSpeed, [self] { self->stepManualSpeed(1); });
        add(cmd::kMark, [self] { self->mark(); });
    }
    // Registered without a condition, since the handler itself checks for a display when it runs.
    // The bottom and the plain command do the same thing; only the top one passes true.
    add(cmd::kToggleBottomSpeedCorrection, [self] { self->toggleSpeedCorrection(false); });
    add(cmd::kToggleSpeedCorrection, [self] { self->toggleSpeedCorrection(false); });
    add(cmd::kToggleTopSpeedCorrection, [self] { self->toggleSpeedCorrection(true); });
}

// --- Transmitting ---

void QuickControls::transmitOn() {
    const QuickControlTraits& q = traits();
    // A sub-bottom model transmits from slot 0, the others from slot 1. The pulse mode rule is
    // consulted only for slot 1.
    if (q.transmitSwitch == TransmitSwitch::SubBottom) {
        setSonarOn(0, true);
    } else if (!heldByPulseMode(q.transmitOnHeldByPulseModeOf)) {
        // A model whose other transmitter runs a pulse mode pings through the pulse
        // calibration; only the flag and the toolbars change.
        setSonarOn(1, true);
    }
    services_.sonar->transmitState().setPinging(TransmitState::kLowFrequency, true);
    updateSonar();
    view_.showTransmitToolbars();
    stopPlayback();
    if (services_.switchChartPrinterOff) services_.switchChartPrinterOff();
}

void QuickControls::transmitOff() {
    // With TransmitSwitch::None no slot, flag or toolbar is touched.
    const TransmitSwitch transmit = traits().transmitSwitch;
    if (transmit != TransmitSwitch::None) {
        const int slot = transmit == TransmitSwitch::SubBottom ? 0 : 1;
        if (transmit == TransmitSwitch::SideScanPair) {
            // On a side-scan pair the two frequencies have separate pinging flags, so only the low
            // one is cleared here; sonarOff clears the high one.
            services_.sonar->transmitState().setPinging(TransmitState::kLowFrequency, false);
            // The high frequency may still transmit.
            if (slotConfig(2).SonarOn == 0) view_.showIdleToolbars();
        } else {
            // With a single transmitter nothing else can still be sending, so the idle toolbars
            // need no check of slot 2.
            view_.showIdleToolbars();
        }
        setSonarOn(slot, false);
    }
    updateSonar();
}

void QuickControls::sonarOn() {
    // Playback stops even when a pulse mode then keeps slot 2 from being switched on.
    stopPlayback();
    // When held, the slot, the pinging flag and the toolbars all stay as they were. This differs
    // from transmitOn, which still sets its flag and toolbars.
    if (!heldByPulseMode(traits().sonarOnHeldByPulseModeOf)) {
        setSonarOn(2, true);
        services_.sonar->transmitState().setPinging(TransmitState::kHighFrequency, true);
        view_.showTransmitToolbars();
    }
    updateSonar();
}

// The counterpart of transmitOff for slot 2. No pulse mode rule applies to switching off.
void QuickControls::sonarOff() {
    setSonarOn(2, false);
    services_.sonar->transmitState().setPinging(TransmitState::kHighFrequency, false);
    // The low frequency in slot 1 may still transmit, and then the transmit toolbars must stay.
    if (slotConfig(1).SonarOn == 0) view_.showIdleToolbars();
    updateSonar();
}

// Takes slots 1 to 3. Switching off always succeeds, while switching on can be refused by the
// limit of two.
void QuickControls::toggleFrequency(int slot) {
    bool switchedOn = false;
    // The count and the switch happen within one changeSlots call, so the limit is judged on the
    // same records that are edited. With slots 1 and 2 on, toggling slot 3 counts two others and
    // leaves it off; with only slot 1 on, slot 3 is switched on.
    services_.sonar->changeSlots([&](SonarAccess::SlotRecords& r) {
        SubsystemConfig& c = r[static_cast<size_t>(slot)];
        if (c.SonarOn != 0) {
            c.SonarOn = 0;
        } else {
            // At most two of the three side-scan frequencies transmit at once.
            int othersOn = 0;
            for (int other = 1; other <= 3; ++other)
                if (other != slot && r[static_cast<size_t>(other)].SonarOn != 0) ++othersOn;
            if (othersOn < 2) {
                c.SonarOn = 1;
                switchedOn = true;
            }
        }
        // Names the slot this edit concerns; the other records were only read.
        return SonarAccess::slotBit(slot);
    });
    // Set only when a frequency really came on, so a refused toggle or a switch-off does not
    // interrupt playback.
    if (switchedOn) stopPlayback();
    updateSonar();
}

void QuickControls::subBottomOnOff() {
    // Any nonzero SonarOn counts as on and becomes 0. Slot 0 is outside the limit of two that
    // toggleFrequency keeps.
    services_.sonar->changeSlot(0, [](SubsystemConfig& c) { c.SonarOn = c.SonarOn == 0 ? 1 : 0; });
    updateSonar();
}

// --- Ranges and rates ---

void QuickControls::printRange(std::span<const int> boxes, const std::string& text, int exceptIndex) {
    // The excepted index is the box being edited, whose text goes back to the caller as the
    // commit's return value.
    for (int i : boxes)
        if (i != exceptIndex) view_.showText(BoxMember::Range, i, text);
}

void QuickControls::printRangeIfChanged(int shownIndex, float value, std::span<const int> boxes,
                                        const std::string& text) {
    // Steps and commits record their values in the same array, so a later call with the same value
    // and entry prints nothing. The comparison is exact, and the value must be in the unit that
    // was recorded.
    float& shown = shown_.range[static_cast<size_t>(shownIndex)];
    if (value == shown) return;
    shown = value;
    printRange(boxes, text);
}

void QuickControls::stepSlotRange(int slot, int direction) {
    const QuickControlTraits& q = traits();
    // Only slots 1 and 2 have a ladder in the traits; slot 3 is stepped through stepRangeOfSlot
    // directly.
    const RangeLadder ladder = slot == 1 ? q.slot1Ladder : q.slot2Ladder;
    if (ladder == RangeLadder::SurveyUnits) {
        stepRangeInSurveyUnits(slot, direction);
        return;
    }
    // These ladders step in metres, which all of group 1 can show. Another ladder, such as Yards,
    // reprints only box 1072; slot 2 always reprints its whole group.
    const bool common = ladder == RangeLadder::Common || ladder == RangeLadder::Wide || ladder == RangeLadder::Short;
    stepRangeOfSlot(slot, ladder, direction,
                    slot == 2 ? std::span<const int>(kGroup2)
                    : common  ? std::span<const int>(kGroup1)
                              : std::span<const int>(kBox1072));
}

void QuickControls::stepRangeOfSlot(int slot, RangeLadder ladder, int direction, std::span<const int> boxes) {
    if (ladder != RangeLadder::None) {
        float stepped = 0.0f;
        // The step starts from the stored range inside the edit, not from the text in a box, so
        // half-typed text has no effect on it.
        services_.sonar->changeSlot(slot, [&](SubsystemConfig& c) {
            stepped = stepRange(ladder, c.PingRate, direction);
            // PingRate always holds metres when it is a range. On the Yards ladder stepRange
            // yields yards: a step to 100 stores 91.44 and the box shows 100.
            c.PingRate = ladder == RangeLadder::Yards ? static_cast<float>(stepped * kMetresPerYard) : stepped;
            c.RangeOrRate = 1;
        });
        // Yards are recorded in entry 0, apart from the metre values, because printRangeIfChanged
        // compares plain numbers and knows no units.
        shown_.range[ladder == RangeLadder::Yards ? 0 : static_cast<size_t>(shownRangeIndex(slot))] = stepped;
        printRange(boxes, rangeText(stepped));
    }
    updateSonar();
}

void QuickControls::stepRangeInSurveyUnits(int slot, int direction) {
    const std::optional<SurveyRecord> survey =
        services_.surveys ? services_.surveys->getActiveSurvey() : std::optional<SurveyRecord>{};
    // Without an active survey there are no units to step in: nothing is stored or sent.
    if (survey) {
        // The stored metres are first turned into whole survey units, then moved one rung, so the
        // ladder is climbed in the unit the operator sees.
        const int rung = stepRangeInUnits(rangeAsWholeUnits(slotConfig(slot).PingRate, survey->rangeUnits), direction);
        int32_t units = 0;
        // Gives the bounded range in metres and, through units, the same range in survey units.
        // The box prints units rather than the rung, so it shows the limit when the rung went past
        // it.
        const float metres = clampRangeInUnits(services_.surveys, static_cast<float>(rung), &units);
        // A result of zero or less means that there is no usable range, and slot and boxes then
        // stay unchanged.
        if (metres > 0.0f) {
            services_.sonar->changeSlot(slot, [metres](SubsystemConfig& c) {
                c.PingRate = metres;
                c.RangeOrRate = 1;
            });
            shown_.range[static_cast<size_t>(shownRangeIndex(slot))] = static_cast<float>(units);
            printRange(slot == 2 ? std::span<const int>(kGroup2) : std::span<const int>(kGroup1),
                       std::to_string(units));
        }
    }
    updateSonar();
}

void QuickControls::stepRateOfSlot0(int direction, bool subBottomBox) {
    float rate = 0.0f;
    // PingRate serves as a range or a rate, and RangeOrRate tells which: 1 for a range, 0 for a
    // rate. The two must be written together, or the number would be read in the wrong sense.
    services_.sonar->changeSlot(0, [&](SubsystemConfig& c) {
        rate = c.PingRate = stepRate(c.PingRate, direction);
        c.RangeOrRate = 0;
    });
    // The Increase/Decrease Rate commands have no box on any toolbar: the rate shows on the
    // pages.
    if (subBottomBox) {
        // Entry 3 is the sub-bottom rate box's record, shared with commitRateBox.
        shown_.range[3] = rate;
        view_.showText(BoxMember::Range, kSubBottomRateBox, rateText(rate));
    }
    updateSonar();
}

// Returns the text the edited box should show, or nothing when the box has no entry here or, in
// survey units, when nothing was stored. An empty typed value stores nothing; outside survey units
// it brings back the range in force.
std::optional<std::string> QuickControls::commitRangeBox(int boxId, int index, std::optional<double> typed) {
    const RangeBox* spec = rangeBoxSpec(boxId);
    if (!spec || !services_.sonar) return std::nullopt;
    const QuickControlTraits& q = traits();
    const size_t shown = static_cast<size_t>(shownRangeIndex(spec->slot));

    if (q.rangeUnits == RangeBoxUnits::Survey) {
        // The survey edition's boxes take the active survey's units; without a survey nothing
        // changes.
        int32_t units = 0;
        // An empty entry becomes 0 and so takes the same way out as a range that cannot be
        // converted.
        const float metres = typed ? clampRangeInUnits(services_.surveys, static_cast<float>(*typed), &units) : 0.0f;
        if (metres <= 0.0f) return std::nullopt;
        // The lambda's false reports that the range was already in force. The record is then left
        // alone, and neither shown_ nor the boxes are touched.
        const bool stored = services_.sonar->changeSlot(spec->slot, [metres](SubsystemConfig& c) {
            if (metres == c.PingRate) return false;
            c.PingRate = metres;
            c.RangeOrRate = 1;
            return true;
        });
        if (!stored) return std::nullopt;
        updateSonar();
        shown_.range[shown] = static_cast<float>(units);
        const std::string text = std::to_string(units);
        printRange(spec->group, text, index);
        return text;
    }

    // Only box 1072 is in yards, even on a system type that uses them; the other boxes keep to
    // metres.
    const bool yards = q.rangeUnits == RangeBoxUnits::Yards && boxId == 1072;
    bool changed = false;
    // The stored range is the starting value, so an empty entry prints what is in force.
    float range = slotConfig(spec->slot).PingRate;
    if (typed) {
        // The bounds apply to the number as typed, before yards become metres.
        const float bounded =
            limitRangeForSystemType(services_.app, static_cast<float>(*typed), rangeBoxTightHigh(boxId, q));
        // Yards are stored as the Towfish Control page stores them: within the metres the
        // settings hold.
        const float metres = yards ? storedMetresOfYards(bounded) : bounded;
        changed = services_.sonar->changeSlot(spec->slot, [&](SubsystemConfig& c) {
            // Read again inside the edit, so that an unchanged range still returns the value the
            // slot holds now.
            range = c.PingRate;
            if (metres == c.PingRate) return false;
            range = c.PingRate = metres;
            c.RangeOrRate = 1;
            return true;
        });
        if (changed) updateSonar();
    }
    // Converted back from the stored metres and not taken from the entry, so the box shows any
    // limit that was applied.
    const float inForce = yards ? static_cast<float>(range * kYardsPerMetre) : range;
    shown_.range[shown] = inForce;
    const std::string text = rangeText(inForce);
    // Box 1072 leaves the others of its group alone when nothing changed.
    if (boxId != 1072 || changed) printRange(spec->group, text, index);
    return text;
}

// Works like commitRangeBox for slot 0: an empty entry or an unchanged rate stores nothing and
// returns the stored rate with two decimals.
std::string QuickControls::commitRateBox(std::optional<double> typed) {
    float rate = slotConfig(0).PingRate;
    if (typed) {
        const bool stored = services_.sonar->changeSlot(0, [&](SubsystemConfig& c) {
            rate = c.PingRate;
            // Compared as float because the slot stores a float; a typed 0.1 as a double would
            // never equal its stored form.
            if (static_cast<float>(*typed) == c.PingRate) return false;
            rate = c.PingRate = static_cast<float>(*typed);
            c.RangeOrRate = 0;
            return true;
        });
        if (stored) updateSonar();
    }
    shown_.range[3] = rate;
    return rateText(rate);
}

// --- Gain and TVG ---

// A box acts on the channel of its set's buttons; where the set names none, the second and
// third boxes keep a fixed channel (the first set's 2, the second set's 3) and the first
// set's first boxes do nothing.
std::optional<int> QuickControls::boxChannel(BoxMember member, int index) const {
    // The channel rule of the display layout comes first; the fixed channels are only a fallback.
    // Without a rule, gain index 1 gives nothing, but TVG index 1 gives channel 2, because only
    // index 0 counts as a first box for TVG.
    const GainSet set = setOfBox(index);
    const std::optional<int> rule = gainSetChannel(set, services_.app.displayLayout);
    if (rule) return rule;
    if (set == GainSet::B) return 3;
    const bool firstBox = member == BoxMember::Gain ? (index == 0 || index == 1) : index == 0;
    if (firstBox) return std::nullopt;
    return 2;
}

// Layouts 2 and 6 print a set's third box along with the others. Elsewhere it is printed only when
// a third box is itself committed.
bool QuickControls::thirdBoxesPrinted() const {
    const int layout = services_.app.displayLayout;
    return layout == 2 || layout == 6;
}

// The text shows the total of the channel's gain and its reference, so both are recorded in
// shown_: a change in either can change the text.
std::string QuickControls::printGain(GainSet set, int32_t gain, float referenceGain, bool third, bool wholeText) {
    const std::string text =
        wholeText ? FloatingFrameControls::committedGainText(ChannelGains::wholeTotalGain(gain, referenceGain))
                  : FloatingFrameControls::gainText(ChannelGains::totalGain(gain, referenceGain));
    for (int i : gainSetBoxes(set, third)) view_.showText(BoxMember::Gain, i, text);
    shown_.gain[static_cast<size_t>(set)] = std::pair{gain, referenceGain};
    return text;
}

std::string QuickControls::printTvg(GainSet set, int32_t tvg, bool third, std::optional<int32_t> shownAs) {
    // shownAs replaces only the printed number; shown_ still records the real TVG.
    const std::string text = FloatingFrameControls::tvgText(shownAs.value_or(tvg));
    for (int i : gainSetBoxes(set, third)) view_.showText(BoxMember::Tvg, i, text);
    shown_.tvg[static_cast<size_t>(set)] = tvg;
    return text;
}

void QuickControls::stepGain(GainSet set, int direction) {
    // A button without a channel in this layout does nothing. The fallback channels of boxChannel
    // are for typed boxes only.
    const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout);
    if (!channel) return;
    // Printing uses the settings that stepGain returns, so the boxes show the gain after the step.
    const DisplayChannelSettings s = ChannelGains(*services_.displaySettings, *channel, true).stepGain(direction);
    printGain(set, s.Gain, s.RefGain0, thirdBoxesPrinted());
}

void QuickControls::stepTvg(GainSet set, int direction) {
    const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout);
    if (!channel) return;
    const DisplayChannelSettings s = ChannelGains(*services_.displaySettings, *channel, true).stepTvg(direction);
    printTvg(set, s.TVG, thirdBoxesPrinted());
}

void QuickControls::normalizeGain(GainSet set) {
    // The boxes follow at the next periodic update, once the processing set the new base.
    if (const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout))
        ChannelGains(*services_.displaySettings, *channel, true).normalize();
}

void QuickControls::autoSetTvg(GainSet set) {
    // Prints nothing itself, unlike stepTvg; the boxes are left as they are at this point.
    if (const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout))
        ChannelGains(*services_.displaySettings, *channel, true).autoSetTvg();
}

std::optional<std::string> QuickControls::commitGainBox(int index, std::optional<int64_t> typed) {
    const std::optional<int> channel = boxChannel(BoxMember::Gain, index);
    if (!channel || !services_.displaySettings) return std::nullopt;
    ChannelGains gains(*services_.displaySettings, *channel, true);
    // An empty entry changes nothing and prints the current gain again, which removes unusable
    // text from the box.
    const DisplayChannelSettings s = typed ? gains.commitTotalGain(*typed) : gains.current();
    // The third boxes (1211, 1212) always print the set's three boxes.
    const bool third = index >= 6 || thirdBoxesPrinted();
    // The first two boxes of set A and both of set C show a whole total after a commit. Set B and
    // the third boxes use the same text form as the step buttons.
    const bool wholeText = index == 0 || index == 1 || index == 4 || index == 5;
    return printGain(setOfBox(index), s.Gain, s.RefGain0, third, wholeText);
}

std::optional<std::string> QuickControls::commitTvgBox(int index, std::optional<int64_t> typed) {
    const std::optional<int> channel = boxChannel(BoxMember::Tvg, index);
    if (!channel || !services_.displaySettings) return std::nullopt;
    ChannelGains gains(*services_.displaySettings, *channel, true);
    const DisplayChannelSettings s = typed ? gains.setTvg(*typed) : gains.current();
    // An index of 6 or more is itself a third box, so it is printed even in a layout that normally
    // leaves those out.
    return printTvg(setOfBox(index), s.TVG, index >= 6 || thirdBoxesPrinted());
}

// --- Manual depth and speed, mark, speed correction ---

void QuickControls::showInBoxes(std::span<const int> tvgIndexes, const std::string& text) {
    // The manual depth and speed boxes are addressed as indices of the TVG member, although they
    // hold no TVG.
    for (int i : tvgIndexes) view_.showText(BoxMember::Tvg, i, text);
}

// The box works in feet and the setting in metres: 100 feet are stored as 30.48. An entry outside
// the range is moved to the nearest limit, and the box shows that limit.
std::string QuickControls::commitManualDepth(std::optional<double> feet) {
    GeneralSettings& g = *services_.general;
    double shown = 0;
    if (feet) {
        shown = std::clamp(*feet, 0.0, kMaxManualDepthFeet);
        g.ManualDepth.store(static_cast<float>(shown * kMetresPerFoot));
        g.markChanged();
    } else {
        // Without an entry the stored metres are only converted for display; nothing is written or
        // marked as changed.
        shown = g.ManualDepth.load() * kFeetPerMetre;
    }
    const std::string text = formatNumber("%5.0f", shown);
    showInBoxes(kManualDepthBoxes, text);
    return text;
}

void QuickControls::stepManualDepth(int direction) {
    GeneralSettings& g = *services_.general;
    // Steps by one foot, not one metre: 30.48 m is 100 feet, and a step up stores 101 feet as
    // 30.7848 m. Clamping after the step keeps a step down from 0 at 0.
    const double feet = std::clamp(g.ManualDepth.load() * kFeetPerMetre + direction, 0.0, kMaxManualDepthFeet);
    g.ManualDepth.store(static_cast<float>(feet * kMetresPerFoot));
    g.markChanged();
    showInBoxes(kManualDepthBoxes, formatNumber("%5.0f", feet));
}

// Follows commitManualDepth, but the speed is stored in the unit typed, without conversion, and
// shown with one decimal.
std::string QuickControls::commitManualSpeed(std::optional<double> speed) {
    GeneralSettings& g = *services_.general;
    double shown = 0;
    if (speed) {
        shown = std::clamp(*speed, 0.0, kMaxManualSpeed);
        g.ManualSpeed.store(static_cast<float>(shown));
        g.markChanged();
    } else {
        shown = g.ManualSpeed.load();
    }
    const std::string text = formatNumber("%5.1f", shown);
    showInBoxes(kManualSpeedBoxes, text);
    return text;
}

void QuickControls::stepManualSpeed(int direction) {
    GeneralSettings& g = *services_.general;
    // A step adds or takes a whole 1 and keeps the fraction: 3.5 becomes 4.5, while 0.4 stepped
    // down stops at 0.
    const float speed =
        std::clamp(g.ManualSpeed.load() + static_cast<float>(direction), 0.0f, static_cast<float>(kMaxManualSpeed));
    g.ManualSpeed.store(speed);
    g.markChanged();
    showInBoxes(kManualSpeedBoxes, formatNumber("%5.1f", static_cast<double>(speed)));
}

void QuickControls::mark() {
    GeneralSettings& g = *services_.general;
    // Read as unsigned so that a negative number turns into a very large one and restarts at 1 as
    // well: -1 becomes 4294967295, which is past the last mark.
    const uint32_t mark = static_cast<uint32_t>(g.MarkNumber.load());
    // Mark numbers stay below the limit: the last one is followed by 1.
    const uint32_t last = static_cast<uint32_t>(GeneralSettings::kMarkNumberLimit - 1);
    g.MarkNumber.store(mark >= last ? 1 : static_cast<int32_t>(mark + 1));
    g.markChanged();
}

void QuickControls::toggleSpeedCorrection(bool high) {
    // The display is fetched anew for each command, and either the callback or the display may be
    // absent; the command then does nothing.
    DisplayState* document = services_.displayState ? services_.displayState() : nullptr;
    if (!document) return;
    // The layout and the flag together choose which view's channel is toggled. The result is used
    // directly as an index, so it must lie within document->channels.
    const int view = speedCorrectionViewChannel(services_.app.displayLayout, high);
    FloatingFrameControls::toggleSpeedCorrection(document->channels[static_cast<size_t>(view)]);
}

}  // namespace qv
