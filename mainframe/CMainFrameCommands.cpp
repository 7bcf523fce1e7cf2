// The main frame's quick controls: transmit on and off, the frequency toggles, the range
// ladders and rate steps with their value boxes, the display gain and TVG of the three gain
// sets, manual depth and speed, the event mark and speed correction. Each sonar command
// changes a copy of one slot's SubsystemConfig, writes it back and ends with SonarIF::update,
// which sends what changed; each gain command changes a display channel under its lock and
// prints the boxes before the lock is left, so the processing never sees half a change.
#include <QString>
#include <algorithm>

#include "common/survey/ActiveSurveySource.h"

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "display/frames/FloatingFrameControls.h"
#include "display/store/ChannelGains.h"
#include "display/store/DisplayStore.h"
#include "display/views/DisplayState.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FrameDisplayWindow.h"
#include "pages/RangeLimits.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

// Range group 1 (slot 1: boxes 1072, 1215, 1274, 1764) and group 2 (slot 2: 1124, 1216,
// 1275, 1765), as rangeBoxes indices.
constexpr int kGroup1[] = {1, 3, 5, 9};
constexpr int kGroup2[] = {2, 4, 6, 10};
// Slot 1's buttons print this box alone when the ladder is none of Common, Wide and Short, as with
// Yards.
constexpr int kBox1072[] = {1};
constexpr int kLowBox[] = {3};       // 1787
constexpr int kHighBox[] = {4};      // 1788
constexpr int kVeryHighBox[] = {7};  // 1789
constexpr int kSubBottomRateBox = 8;  // 1790

// The two yard factors are rounded separately, so a round trip is not exact: 100 yards are stored
// as 91.44 and read back as about 99.9997, which rangeText still prints as 100.
constexpr double kMetresPerYard = 0.9144;
constexpr double kYardsPerMetre = 1.09361;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMaxManualDepthFeet = 20000.0;
constexpr double kMaxManualSpeed = 50.0;

// The system type is loaded again on each call, so a command follows the type in force when it
// runs, not the one at registration.
const QuickControlTraits& quickControls(const COkarn2App& app) {
    return frameTraits(app.systemType.load()).quick;
}

// Whether a slot named by a model's rule runs a pulse mode.
bool heldByPulseMode(const SonarIF& sonar, int8_t slot) {
    // A negative slot means the model has no such rule; the test stops there, before the sonar is
    // asked for a slot that does not exist.
    return slot >= 0 && sonar.getSubsystemConfig(slot).PulseMode != 0;
}

// Ranges are printed without decimals, rounded and not cut: 74.6 shows as 75.
QString rangeText(double value) {
    return QString::asprintf("%.0f", value);
}

QString rateText(double value) {
    return QString::asprintf("%.2f", value);
}

// One range box's control id, the slot whose range it edits and the indices it reprints. The ids
// are control ids while the group holds rangeBoxes indices, so the two must not be mixed.
struct RangeBox {
    int id;
    int slot;
    std::span<const int> group;  // the boxes reprinted with it; empty: itself only
};

constexpr RangeBox kRangeBoxes[] = {
    {1072, 1, kGroup1}, {1215, 1, kGroup1}, {1274, 1, kGroup1}, {1764, 1, kGroup1}, {1124, 2, kGroup2},
    {1216, 2, kGroup2}, {1275, 2, kGroup2}, {1765, 2, kGroup2}, {1787, 1, {}},      {1788, 2, {}},
    {1789, 3, {}},
};

// Returns null for an id outside the table. The rate box 1790 is left out on purpose of this
// lookup, since it edits a rate and is bound to commitRateBox.
const RangeBox* rangeBoxSpec(int id) {
    for (const RangeBox& b : kRangeBoxes)
        if (b.id == id) return &b;
    return nullptr;
}

// The gain set a gain or TVG box belongs to, by its index in gainBoxes / tvgBoxes.
GainSet setOfBox(int index) {
    // Indices 0, 1 and 6 fall through to A. Boxes 6 and 7 are the third boxes of A and B; C has
    // only 4 and 5.
    if (index == 4 || index == 5) return GainSet::C;
    if (index == 2 || index == 3 || index == 7) return GainSet::B;
    return GainSet::A;
}

}  // namespace

// --- Value boxes ---

void CMainFrame::bindValueBoxes() {
    // Walks the known control ids and gives each existing box its limits and commit handler. A
    // break inside the switch leaves only the switch, so a missing service skips that box and the
    // loop goes on with the next.
    for (const auto& [id, ref] : boxIds_) {
        ui::ValueBox* b = box(ref);
        if (!b) continue;
        switch (ref.member) {
            case BoxMember::Range:
                if (!services_.sonar) break;
                if (id == 1790) {
                    // commitRateBox does no clamping of its own, so the limits for a typed rate
                    // are the ones given here.
                    b->setReal(0.1, 50.0, [this](std::optional<double> v) { return commitRateBox(v); });
                } else if (rangeBoxSpec(id)) {
                    // Bounded by the model's limits in the handler.
                    b->setReal(-1e9, 1e9, [this, id = id](std::optional<double> v) { return commitRangeBox(id, v); });
                }
                break;
            case BoxMember::Gain:
                if (!services_.store) break;
                // The same limit is used on both sides of zero. The handler keeps a copy of the
                // box's ref, from which commitGainBox finds the set and the channel.
                b->setInteger(-ChannelGains::kGainLimit, ChannelGains::kGainLimit,
                              [this, ref = ref](std::optional<int64_t> v) { return commitGainBox(ref, v); });
                break;
            case BoxMember::Tvg:
                if (ref.index >= 8) {
                    // Type 18's manual speed (8, 9) and manual depth in feet (10, 11).
                    if (!services_.general) break;
                    // Indices from 8 up share the tvgBoxes numbering but edit general settings, so
                    // they are sorted out before the display store is looked at.
                    if (ref.index < 10)
                        b->setReal(0.0, kMaxManualSpeed, [this](std::optional<double> v) { return commitManualSpeed(v); });
                    else
                        b->setReal(0.0, kMaxManualDepthFeet,
                                   [this](std::optional<double> v) { return commitManualDepth(v); });
                    break;
                }
                if (!services_.store) break;
                b->setInteger(-ChannelGains::kTvgLimit, ChannelGains::kTvgLimit,
                              [this, ref = ref](std::optional<int64_t> v) { return commitTvgBox(ref, v); });
                break;
        }
    }
}

// --- Sonar commands ---

SubsystemConfig CMainFrame::slotConfig(int slot) const {
    // Returned by value: the caller edits its own copy, and the slot stays as it was until
    // storeSlot writes the copy back.
    return services_.sonar->getSubsystemConfig(slot);
}

void CMainFrame::storeSlot(const SubsystemConfig& config, int slot) {
    services_.sonar->setSubsystemConfig(config, slot);
}

void CMainFrame::updateSonar() {
    services_.sonar->update();
}

void CMainFrame::stopPlayback() {
    // The hook is optional; while it is unset the call does nothing.
    if (services_.stopPlayback) services_.stopPlayback();
}

void CMainFrame::registerSonarCommands() {
    // The handlers below use services_.sonar without testing it. That holds because none of them
    // is registered when there is no sonar.
    if (!services_.sonar) return;
    FrameCommands& c = commands_;
    c.setHandler(cmd::kTransmitOn, [this] { OnTransmitOn(); });
    // Both conditions are read each time the predicate is asked, so the command follows the state
    // without being registered again.
    c.setEnabledWhen(cmd::kTransmitOn, [this] { return state_.hydrophoneSelectionSettled && state_.pulseSelectionValid; });
    c.setHandler(cmd::kTransmitOff, [this] { OnTransmitOff(); });
    c.setHandler(cmd::kSonarOn, [this] { OnSonarOn(); });
    c.setHandler(cmd::kSonarOff, [this] { OnSonarOff(); });
    c.setHandler(cmd::kLowFrequencyOnOff, [this] { toggleFrequency(1); });
    c.setHandler(cmd::kHighFrequencyOnOff, [this] { toggleFrequency(2); });
    c.setHandler(cmd::kVeryHighFrequencyOnOff, [this] { toggleFrequency(3); });
    c.setHandler(cmd::kSubBottomOnOff, [this] { OnSubBottomOnOff(); });
    c.setEnabledWhen(cmd::kSubBottomOnOff, [this] { return state_.pulseSelectionValid; });

    // The range buttons of slots 1 and 2 follow the system type's ladder.
    const auto slotRange = [this](int slot, int direction) {
        // The traits are read inside the lambda, at the moment of the click. The handlers below
        // each hold a copy of this lambda, so it may go out of scope here.
        const QuickControlTraits& q = quickControls(services_.app);
        const RangeLadder ladder = slot == 1 ? q.slot1Ladder : q.slot2Ladder;
        // Survey units take a route of their own, because the rungs there depend on the active
        // survey and the result has to be converted back to metres.
        if (ladder == RangeLadder::SurveyUnits) {
            stepRangeInSurveyUnits(slot, direction);
            return;
        }
        // Slot 2 reprints its whole group. Slot 1 does so only for the ladders that step the
        // stored value directly; with Yards the number fits box 1072 alone.
        const bool common = ladder == RangeLadder::Common || ladder == RangeLadder::Wide || ladder == RangeLadder::Short;
        stepRangeOfSlot(slot, ladder, direction, slot == 2 ? std::span<const int>(kGroup2)
                                                 : common  ? std::span<const int>(kGroup1)
                                                           : std::span<const int>(kBox1072));
    };
    c.setHandler(cmd::kIncreaseRange, [slotRange] { slotRange(1, 1); });
    c.setHandler(cmd::kDecreaseRange, [slotRange] { slotRange(1, -1); });
    c.setHandler(cmd::kIncreaseRange2, [slotRange] { slotRange(2, 1); });
    c.setHandler(cmd::kDecreaseRange2, [slotRange] { slotRange(2, -1); });

    // The frequency toolbar's ladders are the same on every type.
    c.setHandler(cmd::kIncreaseLowFrequencyRange, [this] { stepRangeOfSlot(1, RangeLadder::Common, 1, kLowBox); });
    c.setHandler(cmd::kDecreaseLowFrequencyRange, [this] { stepRangeOfSlot(1, RangeLadder::Common, -1, kLowBox); });
    c.setHandler(cmd::kIncreaseHighFrequencyRange, [this] { stepRangeOfSlot(2, RangeLadder::Short, 1, kHighBox); });
    c.setHandler(cmd::kDecreaseHighFrequencyRange, [this] { stepRangeOfSlot(2, RangeLadder::Short, -1, kHighBox); });
    c.setHandler(cmd::kIncreaseVeryHighFrequencyRange, [this] { stepRangeOfSlot(3, RangeLadder::Short, 1, kVeryHighBox); });
    c.setHandler(cmd::kDecreaseVeryHighFrequencyRange, [this] { stepRangeOfSlot(3, RangeLadder::Short, -1, kVeryHighBox); });
    // The second argument says whether box 1790 and its remembered value follow the step.
    c.setHandler(cmd::kIncreaseSubBottomRate, [this] { stepRateOfSlot0(1, true); });
    c.setHandler(cmd::kDecreaseSubBottomRate, [this] { stepRateOfSlot0(-1, true); });
    c.setHandler(cmd::kIncreaseRate, [this] { stepRateOfSlot0(1, false); });
    c.setHandler(cmd::kDecreaseRate, [this] { stepRateOfSlot0(-1, false); });
}

// Switches on the slot the model transmits with, raises bit 0 of the ping flags, sends the change,
// swaps the toolbars and then stops playback and the chart printer where those hooks exist.
void CMainFrame::OnTransmitOn() {
    const QuickControlTraits& q = quickControls(services_.app);
    if (q.transmitSwitch == TransmitSwitch::SubBottom) {
        // The sub-bottom model transmits from slot 0; the other models reach the branch below and
        // use slot 1.
        SubsystemConfig c = slotConfig(0);
        c.SonarOn = 1;
        storeSlot(c, 0);
    } else if (!heldByPulseMode(*services_.sonar, q.transmitOnHeldByPulseModeOf)) {
        // A model whose other transmitter runs a pulse mode pings through the pulse
        // calibration; only the flag and the toolbars change.
        SubsystemConfig c = slotConfig(1);
        c.SonarOn = 1;
        storeSlot(c, 1);
    }
    // The flag is raised on every path, also where the pulse mode left the slot's configuration
    // untouched.
    services_.app.pingFlags.fetch_or(1u);
    updateSonar();
    showTransmitToolbars();
    stopPlayback();
    if (services_.switchChartPrinterOff) services_.switchChartPrinterOff();
}

void CMainFrame::OnTransmitOff() {
    // The switch kind picks the slot: 0 for SubBottom, 1 for the other kinds. With None no slot is
    // written and only the update runs.
    const TransmitSwitch transmit = quickControls(services_.app).transmitSwitch;
    if (transmit != TransmitSwitch::None) {
        const int slot = transmit == TransmitSwitch::SubBottom ? 0 : 1;
        SubsystemConfig c = slotConfig(slot);
        c.SonarOn = 0;
        if (transmit == TransmitSwitch::SideScanPair) {
            // Clears bit 0 and keeps the rest: flags of 3 become 2, so a high frequency that is
            // still on stays requested.
            services_.app.pingFlags.fetch_and(~1u);
            // The high frequency may still transmit.
            if (slotConfig(2).SonarOn == 0) showIdleToolbars();
        } else {
            // Without a second side-scan transmitter to ask about, the idle toolbars can come back
            // at once.
            showIdleToolbars();
        }
        storeSlot(c, slot);
    }
    updateSonar();
}

// The counterpart of OnTransmitOn for slot 2 and bit 1. Here a model held by its pulse mode
// changes neither flag nor toolbars; playback still stops and the update still runs.
void CMainFrame::OnSonarOn() {
    stopPlayback();
    if (!heldByPulseMode(*services_.sonar, quickControls(services_.app).sonarOnHeldByPulseModeOf)) {
        SubsystemConfig c = slotConfig(2);
        c.SonarOn = 1;
        storeSlot(c, 2);
        services_.app.pingFlags.fetch_or(2u);
        showTransmitToolbars();
    }
    updateSonar();
}

void CMainFrame::OnSonarOff() {
    SubsystemConfig c = slotConfig(2);
    c.SonarOn = 0;
    storeSlot(c, 2);
    // Only bit 1 goes: flags of 3 become 1, which leaves the request of slot 1 standing.
    services_.app.pingFlags.fetch_and(~2u);
    // The two transmitters share one transmit toolbar state, so the idle toolbars wait until slot
    // 1 is off as well.
    if (slotConfig(1).SonarOn == 0) showIdleToolbars();
    updateSonar();
}

// Switching off always succeeds; switching on depends on how many of the other side-scan slots are
// transmitting. A refused press writes the configuration back unchanged.
void CMainFrame::toggleFrequency(int slot) {
    SubsystemConfig c = slotConfig(slot);
    if (c.SonarOn != 0) {
        c.SonarOn = 0;
    } else {
        // At most two of the three side-scan frequencies transmit at once.
        int othersOn = 0;
        // Only slots 1 to 3 are counted, so the sub-bottom slot 0 takes no place. With 1 and 2 on,
        // a press for 3 counts two others and is refused; with only 1 on, it counts one and goes
        // through.
        for (int other = 1; other <= 3; ++other)
            if (other != slot && slotConfig(other).SonarOn != 0) ++othersOn;
        if (othersOn < 2) {
            c.SonarOn = 1;
            stopPlayback();
        }
    }
    storeSlot(c, slot);
    updateSonar();
}

void CMainFrame::OnSubBottomOnOff() {
    SubsystemConfig c = slotConfig(0);
    // Any value other than 0 counts as on and becomes 0.
    c.SonarOn = c.SonarOn == 0 ? 1 : 0;
    storeSlot(c, 0);
    updateSonar();
}

// Writes one text into the listed boxes and passes over those that do not exist. The box being
// committed is left out through except, because it takes its text from the handler's return value.
void CMainFrame::printRange(std::span<const int> boxes, const QString& text, ui::ValueBox* except) {
    for (int i : boxes) {
        ui::ValueBox* b = rangeBox(i);
        if (b && b != except) b->showText(text);
    }
}

// Steps one slot's range along a ladder, remembers the number shown, stores the range and reprints
// the boxes. With RangeLadder::None only the update runs.
void CMainFrame::stepRangeOfSlot(int slot, RangeLadder ladder, int direction, std::span<const int> boxes) {
    if (ladder != RangeLadder::None) {
        SubsystemConfig c = slotConfig(slot);
        const float stepped = stepRange(ladder, c.PingRate, direction);
        if (ladder == RangeLadder::Yards) {
            state_.shownRange[0] = stepped;
            // The ladder gives yards but the slot keeps metres: a step to 100 shows 100 and stores
            // 91.44.
            c.PingRate = static_cast<float>(stepped * kMetresPerYard);
        } else {
            state_.shownRange[static_cast<size_t>(shownRangeIndex(slot))] = stepped;
            c.PingRate = stepped;
        }
        // PingRate serves as a range or as a rate, and this flag says which: 1 here, 0 where the
        // sub-bottom rate is set. The two fields must be written together.
        c.RangeOrRate = 1;
        storeSlot(c, slot);
        printRange(boxes, rangeText(stepped));
    }
    updateSonar();
}

void CMainFrame::stepRangeInSurveyUnits(int slot, int direction) {
    const std::optional<SurveyRecord> survey =
        services_.surveys ? services_.surveys->getActiveSurvey() : std::optional<SurveyRecord>{};
    // Without an active survey there are no units to step in: nothing is stored or sent.
    if (survey) {
        SubsystemConfig c = slotConfig(slot);
        // The stored metres are first turned into whole survey units, so the step starts from the
        // number the operator sees and not from a converted fraction.
        const int rung = stepRangeInUnits(rangeAsWholeUnits(c.PingRate, survey->rangeUnits), direction);
        int32_t units = 0;
        // The rung may lie outside the limits. The call returns the metres to store and puts the
        // matching unit count in units, and it is that count which is remembered and printed, not
        // the rung.
        const float metres = clampRangeInUnits(services_.surveys, static_cast<float>(rung), &units);
        // Zero or less means there is no usable range; slot, remembered value and boxes then stay
        // as they are.
        if (metres > 0.0f) {
            c.PingRate = metres;
            c.RangeOrRate = 1;
            state_.shownRange[static_cast<size_t>(shownRangeIndex(slot))] = static_cast<float>(units);
            storeSlot(c, slot);
            printRange(slot == 2 ? std::span<const int>(kGroup2) : std::span<const int>(kGroup1),
                       QString::number(units));
        }
    }
    updateSonar();
}

void CMainFrame::stepRateOfSlot0(int direction, bool subBottomBox) {
    SubsystemConfig c = slotConfig(0);
    // Slot 0 is stepped as a rate, so the range flag is cleared along with it.
    c.PingRate = stepRate(c.PingRate, direction);
    c.RangeOrRate = 0;
    storeSlot(c, 0);
    // The Increase/Decrease Rate commands have no box on any toolbar: the rate shows on the
    // pages.
    if (subBottomBox) {
        // Entry 3 belongs to the rate box; commitRateBox writes the same entry, so typed and
        // stepped rates are remembered in one place.
        state_.shownRange[3] = c.PingRate;
        if (ui::ValueBox* b = rangeBox(kSubBottomRateBox)) b->showText(rateText(c.PingRate));
    }
    updateSonar();
}

// Turns a typed range into a stored one and returns the text the box is to show. The survey route
// works in survey units; the other works in yards for box 1072 on a Yards model and in the stored
// unit otherwise. The other boxes of the group are printed here, the box itself through the return
// value.
QString CMainFrame::commitRangeBox(int boxId, std::optional<double> typed) {
    const RangeBox* spec = rangeBoxSpec(boxId);
    ui::ValueBox* self = boxById(boxId);
    // An id without an entry in the table, or a missing sonar, leaves the box with the text it
    // has.
    if (!spec || !services_.sonar) return self ? self->shownText() : QString();
    const QuickControlTraits& q = quickControls(services_.app);
    const size_t shown = static_cast<size_t>(shownRangeIndex(spec->slot));
    SubsystemConfig c = slotConfig(spec->slot);

    if (q.rangeUnits == RangeBoxUnits::Survey) {
        // The survey edition's boxes take the active survey's units; without a survey nothing
        // changes.
        int32_t units = 0;
        // With nothing typed the value becomes 0, which the next test treats like a failed
        // conversion.
        const float metres =
            typed ? clampRangeInUnits(services_.surveys, static_cast<float>(*typed), &units) : 0.0f;
        // The comparison is made on the converted metres, so typing the range already in force
        // stores nothing and sends nothing.
        if (metres <= 0.0f || metres == c.PingRate) return self ? self->shownText() : QString();
        c.PingRate = metres;
        c.RangeOrRate = 1;
        storeSlot(c, spec->slot);
        updateSonar();
        state_.shownRange[shown] = static_cast<float>(units);
        const QString text = QString::number(units);
        printRange(spec->group, text, self);
        return text;
    }

    // The yards apply to one box only; the others of its group compare and store the number
    // without conversion, even on a Yards model.
    const bool yards = q.rangeUnits == RangeBoxUnits::Yards && boxId == 1072;
    bool changed = false;
    if (typed) {
        // The bounds are applied to the number as typed, before it is converted for storing.
        const float bounded = limitRangeForSystemType(services_.app, static_cast<float>(*typed),
                                                      rangeBoxTightHigh(boxId, q));
        if (yards ? bounded != static_cast<float>(c.PingRate * kYardsPerMetre) : bounded != c.PingRate) {
            // With 91.44 stored, a typed 200 is compared with about 99.9997, counts as a change
            // and is stored as 182.88, provided the model's limits let 200 through.
            c.PingRate = yards ? static_cast<float>(bounded * kMetresPerYard) : bounded;
            c.RangeOrRate = 1;
            storeSlot(c, spec->slot);
            updateSonar();
            changed = true;
        }
    }
    // The text is made from what is stored now, so an empty entry or one beyond the limits is
    // replaced by the range in force. In yards, 182.88 reads back as about 199.9994 and prints as
    // 200.
    const float inForce = yards ? static_cast<float>(c.PingRate * kYardsPerMetre) : c.PingRate;
    state_.shownRange[shown] = inForce;
    const QString text = rangeText(inForce);
    // Box 1072 leaves the others of its group alone when nothing changed.
    if (boxId != 1072 || changed) printRange(spec->group, text, self);
    return text;
}

QString CMainFrame::commitRateBox(std::optional<double> typed) {
    SubsystemConfig c = slotConfig(0);
    // The typed number is narrowed to float before comparing. A value such as 0.1 differs between
    // double and float, and an unnarrowed comparison would see a change each time.
    if (typed && static_cast<float>(*typed) != c.PingRate) {
        c.PingRate = static_cast<float>(*typed);
        c.RangeOrRate = 0;
        storeSlot(c, 0);
        updateSonar();
    }
    // This runs for an empty or unchanged entry too, so the box always gets back the rate in force
    // with two decimals.
    state_.shownRange[3] = c.PingRate;
    return rateText(c.PingRate);
}

// --- Gain and TVG ---

void CMainFrame::registerGainCommands() {
    // The gain and TVG handlers use the store without testing it, so they are registered only when
    // there is one.
    if (!services_.store) return;
    // One gain set's commands. A 0 for autoTvg means the set has no such command, and the loop
    // then registers none; set C is the one that uses it.
    struct SetIds {
        GainSet set;
        int normalize, increaseGain, decreaseGain, autoTvg, increaseTvg, decreaseTvg;
    };
    static constexpr SetIds kSets[] = {
        {GainSet::A, cmd::kNormalizeGainA, cmd::kIncreaseGainA, cmd::kDecreaseGainA, cmd::kAutoSetTvgA,
         cmd::kIncreaseTvgA, cmd::kDecreaseTvgA},
        {GainSet::B, cmd::kNormalizeGainB, cmd::kIncreaseGainB, cmd::kDecreaseGainB, cmd::kAutoSetTvgB,
         cmd::kIncreaseTvgB, cmd::kDecreaseTvgB},
        {GainSet::C, cmd::kNormalizeGainC, cmd::kIncreaseGainC, cmd::kDecreaseGainC, 0, cmd::kIncreaseTvgC,
         cmd::kDecreaseTvgC},
    };
    for (const SetIds& s : kSets) {
        // Each handler copies its set out of the row, so it does not depend on the loop's
        // reference.
        commands_.setHandler(s.normalize, [this, set = s.set] { normalizeGain(set); });
        commands_.setHandler(s.increaseGain, [this, set = s.set] { stepGain(set, 1); });
        commands_.setHandler(s.decreaseGain, [this, set = s.set] { stepGain(set, -1); });
        if (s.autoTvg != 0) commands_.setHandler(s.autoTvg, [this, set = s.set] { autoSetTvg(set); });
        commands_.setHandler(s.increaseTvg, [this, set = s.set] { stepTvg(set, 1); });
        commands_.setHandler(s.decreaseTvg, [this, set = s.set] { stepTvg(set, -1); });
    }
}

// A box acts on the channel of its set's buttons; where the set names none, the second and
// third boxes keep a fixed channel (the first set's 2, the second set's 3) and the first
// set's first boxes do nothing.
std::optional<int> CMainFrame::boxChannel(BoxRef ref) const {
    const GainSet set = setOfBox(ref.index);
    const std::optional<int> rule = gainSetChannel(set, services_.app.displayLayout);
    // The test is whether a rule exists, not whether the channel is nonzero, so channel 0 would
    // count as a proper answer.
    if (rule) return rule;
    if (set == GainSet::B) return 3;
    // Index 1 counts as a first box for gain but not for TVG. Without a rule, gain box 1 has no
    // channel while TVG box 1 acts on channel 2.
    const bool firstBox = ref.member == BoxMember::Gain ? (ref.index == 0 || ref.index == 1) : ref.index == 0;
    if (firstBox) return std::nullopt;
    return 2;
}

void CMainFrame::printGain(GainSet set, int32_t gain, float referenceGain, bool third, bool wholeText) {
    // The boxes show one total made of the channel's own gain and its reference gain, which is why
    // both have to be passed in.
    const float total = ChannelGains::totalGain(gain, referenceGain);
    // The whole-number form drops the fraction toward zero before formatting: 12.7 goes in as 12
    // and -3.5 as -3.
    const QString text = QString::fromStdString(wholeText ? FloatingFrameControls::committedGainText(static_cast<int>(total))
                                                          : FloatingFrameControls::gainText(total));
    for (int i : gainSetBoxes(set, third))
        if (ui::ValueBox* b = gainBox(i)) b->showText(text);
    // The two parts are remembered and not their sum, so a change that shifts one against the
    // other can still be told apart.
    state_.shownGain[static_cast<size_t>(set)] = std::pair{gain, referenceGain};
}

void CMainFrame::printTvg(GainSet set, int32_t tvg, bool third, std::optional<int32_t> shownAs) {
    // shownAs lets the boxes print another number than the channel's; the remembered value below
    // stays the real TVG.
    const QString text = QString::fromStdString(FloatingFrameControls::tvgText(shownAs.value_or(tvg)));
    for (int i : gainSetBoxes(set, third))
        if (ui::ValueBox* b = tvgBox(i)) b->showText(text);
    state_.shownTvg[static_cast<size_t>(set)] = tvg;
}

namespace {
bool thirdBoxesPrinted(int displayLayout) {
    // In these display layouts the set's third box is printed along with the first two.
    return displayLayout == 2 || displayLayout == 6;
}
}  // namespace

void CMainFrame::stepGain(GainSet set, int direction) {
    const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout);
    // Where the layout gives the set no channel the buttons do nothing. The fixed channels of
    // boxChannel apply to typed values only.
    if (!channel) return;
    // The variable is not read again, but its lifetime is the lock. It has to stay a named local:
    // a temporary would give the lock up at the end of this statement, before the boxes are
    // printed.
    LockedChannel held = services_.store->lockChannel(*channel);
    const DisplayChannelSettings s = ChannelGains(*services_.store, *channel, true).stepGain(direction);
    // Prints the settings the step returned, so the boxes show the result as the channel holds it.
    printGain(set, s.Gain, s.RefGain0, thirdBoxesPrinted(services_.app.displayLayout));
}

// Works like stepGain, with the lock again held until the boxes are printed.
void CMainFrame::stepTvg(GainSet set, int direction) {
    const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout);
    if (!channel) return;
    LockedChannel held = services_.store->lockChannel(*channel);
    const DisplayChannelSettings s = ChannelGains(*services_.store, *channel, true).stepTvg(direction);
    printTvg(set, s.TVG, thirdBoxesPrinted(services_.app.displayLayout));
}

void CMainFrame::normalizeGain(GainSet set) {
    // The boxes follow at the next periodic update, once the processing set the new base.
    if (const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout))
        ChannelGains(*services_.store, *channel, true).normalize();
}

// Only starts the automatic setting; no box is printed here.
void CMainFrame::autoSetTvg(GainSet set) {
    if (const std::optional<int> channel = gainSetChannel(set, services_.app.displayLayout))
        ChannelGains(*services_.store, *channel, true).autoSetTvg();
}

// Applies a typed total to the box's channel and reprints the whole set, the committing box
// included, all under one lock.
QString CMainFrame::commitGainBox(BoxRef ref, std::optional<int64_t> typed) {
    ui::ValueBox* self = box(ref);
    const std::optional<int> channel = boxChannel(ref);
    if (!channel) return self ? self->shownText() : QString();
    LockedChannel held = services_.store->lockChannel(*channel);
    ChannelGains gains(*services_.store, *channel, true);
    // An empty entry reads the current settings instead of changing them, so the reprint puts the
    // value in force back into the box.
    const DisplayChannelSettings s = typed ? gains.commitTotalGain(*typed) : gains.current();
    // The third boxes (1211, 1212) always print the set's three boxes.
    const bool third = ref.index >= 6 || thirdBoxesPrinted(services_.app.displayLayout);
    // The first and third sets' first two boxes use the whole-number text; boxes 2, 3, 6 and 7 use
    // the same text as the gain buttons.
    const bool wholeText = ref.index == 0 || ref.index == 1 || ref.index == 4 || ref.index == 5;
    printGain(setOfBox(ref.index), s.Gain, s.RefGain0, third, wholeText);
    // Read after printGain, which has no exception for the committing box, so this returns the new
    // text and not the typed one.
    return self ? self->shownText() : QString();
}

// Follows commitGainBox step by step, but TVG is a single number without a reference part.
QString CMainFrame::commitTvgBox(BoxRef ref, std::optional<int64_t> typed) {
    ui::ValueBox* self = box(ref);
    const std::optional<int> channel = boxChannel(ref);
    if (!channel) return self ? self->shownText() : QString();
    LockedChannel held = services_.store->lockChannel(*channel);
    ChannelGains gains(*services_.store, *channel, true);
    const DisplayChannelSettings s = typed ? gains.setTvg(*typed) : gains.current();
    printTvg(setOfBox(ref.index), s.TVG, ref.index >= 6 || thirdBoxesPrinted(services_.app.displayLayout));
    return self ? self->shownText() : QString();
}

// --- Manual depth and speed, mark, speed correction ---

void CMainFrame::registerManualCommands() {
    // These handlers dereference the general settings, so they need them to exist. The speed
    // correction works on the display document instead and is registered in either case.
    if (services_.general) {
        commands_.setHandler(cmd::kDecreaseManualDepth, [this] { stepManualDepth(-1); });
        commands_.setHandler(cmd::kIncreaseManualDepth, [this] { stepManualDepth(1); });
        commands_.setHandler(cmd::kDecreaseManualSpeed, [this] { stepManualSpeed(-1); });
        commands_.setHandler(cmd::kIncreaseManualSpeed, [this] { stepManualSpeed(1); });
        commands_.setHandler(cmd::kMark, [this] { OnMark(); });
    }
    commands_.setHandler(cmd::kToggleBottomSpeedCorrection, [this] { toggleSpeedCorrection(false); });
    // The bottom command and the plain one both toggle the low view; only the top command asks for
    // the high one.
    commands_.setHandler(cmd::kToggleSpeedCorrection, [this] { toggleSpeedCorrection(false); });
    commands_.setHandler(cmd::kToggleTopSpeedCorrection, [this] { toggleSpeedCorrection(true); });
}

namespace {
// The two boxes show the same value on different toolbars, and either may be missing.
void showInBoxes(ui::ValueBox* a, ui::ValueBox* b, const QString& text) {
    if (a) a->showText(text);
    if (b) b->showText(text);
}
}  // namespace

// The depth is kept in metres but typed and shown in feet. The text goes to both depth boxes and
// back to the caller.
QString CMainFrame::commitManualDepth(std::optional<double> feet) {
    GeneralSettings& g = *services_.general;
    double shown = 0;
    if (feet) {
        shown = std::clamp(*feet, 0.0, kMaxManualDepthFeet);
        // 100 feet are stored as 30.48 metres. An entry of 25000 is first cut to 20000 and stored
        // as 6096.
        g.ManualDepth.store(static_cast<float>(shown * kMetresPerFoot));
        g.markChanged();
    } else {
        // Nothing typed: the stored depth is shown again, 30.48 metres as 100 feet, and the
        // settings are not marked as changed.
        shown = g.ManualDepth.load() * kFeetPerMetre;
    }
    const QString text = QString::asprintf("%5.0f", shown);
    showInBoxes(tvgBox(10), tvgBox(11), text);
    return text;
}

void CMainFrame::stepManualDepth(int direction) {
    GeneralSettings& g = *services_.general;
    // A step is one foot, taken in feet and converted back: 30.48 metres read as 100, go up to 101
    // and are stored as 30.7848. At 0 or 20000 a further step outward changes nothing.
    const double feet = std::clamp(g.ManualDepth.load() * kFeetPerMetre + direction, 0.0, kMaxManualDepthFeet);
    g.ManualDepth.store(static_cast<float>(feet * kMetresPerFoot));
    g.markChanged();
    showInBoxes(tvgBox(10), tvgBox(11), QString::asprintf("%5.0f", feet));
}

// Same course as the manual depth, but the speed is stored in the unit it is shown in, with one
// decimal.
QString CMainFrame::commitManualSpeed(std::optional<double> speed) {
    GeneralSettings& g = *services_.general;
    double shown = 0;
    if (speed) {
        shown = std::clamp(*speed, 0.0, kMaxManualSpeed);
        g.ManualSpeed.store(static_cast<float>(shown));
        g.markChanged();
    } else {
        shown = g.ManualSpeed.load();
    }
    const QString text = QString::asprintf("%5.1f", shown);
    showInBoxes(tvgBox(8), tvgBox(9), text);
    return text;
}

void CMainFrame::stepManualSpeed(int direction) {
    GeneralSettings& g = *services_.general;
    // Steps by 1 and stops at the ends: 49.5 goes up to 50. The upper limit is cast because
    // std::clamp needs its arguments in one type.
    const float speed = std::clamp(g.ManualSpeed.load() + static_cast<float>(direction), 0.0f,
                                   static_cast<float>(kMaxManualSpeed));
    g.ManualSpeed.store(speed);
    g.markChanged();
    showInBoxes(tvgBox(8), tvgBox(9), QString::asprintf("%5.1f", static_cast<double>(speed)));
}

void CMainFrame::OnMark() {
    GeneralSettings& g = *services_.general;
    // Read as unsigned, a negative stored number becomes a very large one, passes the test below
    // and restarts at 1.
    const uint32_t mark = static_cast<uint32_t>(g.MarkNumber.load());
    // Mark numbers stay below the limit: the last one is followed by 1.
    const uint32_t last = static_cast<uint32_t>(GeneralSettings::kMarkNumberLimit - 1);
    g.MarkNumber.store(mark >= last ? 1 : static_cast<int32_t>(mark + 1));
    g.markChanged();
}

void CMainFrame::toggleSpeedCorrection(bool high) {
    // Without a display window or its document there is no channel to toggle, and the command does
    // nothing.
    DisplayState* document = displayWindow_ ? displayWindow_->displayState() : nullptr;
    if (!document) return;
    // The index is that of a view channel in the document, chosen by the current layout, not a
    // channel of the display store.
    const int view = speedCorrectionViewChannel(services_.app.displayLayout, high);
    FloatingFrameControls::toggleSpeedCorrection(document->channels[static_cast<size_t>(view)]);
}

}  // namespace qv
