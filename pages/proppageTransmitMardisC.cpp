/*
 * Puts one sonar's two frequencies, low in slot 1 and high in slot 2, on a page with separate
 * controls for high definition and high speed. loadSettings splits a slot's transmit state over
 * two on boxes by its pulse mode and remembers what it showed; refresh compares that copy with the
 * slots and reloads on a difference. A click has already changed the box when it arrives, so the
 * handlers read the new state from the box, write one or both slot records in a single step and
 * then set the display flags. The greying is worked out from the loaded boxes, so it has to follow
 * loadSettings.
 */
#include "pages/proppageTransmitMardisC.h"

#include <array>

#include "core/app/COkarn2App.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "pages/PageFormat.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {
namespace {

// The rungs the range spins step through, shared by both frequencies and both modes.
constexpr std::array<float, 13> kLadder{5, 10, 15, 25, 50, 75, 100, 150, 200, 300, 400, 600, 1000};

// Values for AutoPulseLimit. The handlers write them together with PulseMode: 1 goes with
// PulseMode 0, and 3 goes with PulseMode 1.
constexpr int32_t kHighDefinitionMode = 1;
constexpr int32_t kHighSpeedMode = 3;

using C = proppageTransmitMardisC;

constexpr ui::ToolTipText kToolTips[] = {
    {C::HdmLowOn, "Low Frequency High Definition Transmit Enable"},
    {C::HdmHighOn, "High Frequency High Definition Transmit Enable"},
    {C::HsmLowOn, "Low Frequency High Speed Transmit Enable"},
    {C::HsmHighOn, "High Frequency High Speed Transmit Enable"},
    {C::HdmLowRange, "Low Frequency Range"},
    {C::HdmLowSpin, "Low Frequency Range"},
    {C::HsmLowRange, "Low Frequency Range"},
    {C::HsmLowSpin, "Low Frequency Range"},
    {C::HdmHighRange, "High Frequency Range"},
    {C::HdmHighSpin, "High Frequency Range"},
    {C::HsmHighRange, "High Frequency Range"},
    {C::HsmHighSpin, "High Frequency Range"},
};

// The sonar types whose electronics run both frequencies in high speed at once.
bool reportsDualHighSpeed(uint32_t sonarType) {
    return sonarType == 17 || sonarType == 30 || sonarType == 50;
}

// Decides by PulseMode alone; AutoPulseLimit is not consulted, and a PulseMode other than 1 counts
// as high definition.
bool inHighSpeed(const SubsystemConfig& c) {
    return c.PulseMode == 1;
}

// Ids not named here fall to slot 2, so callers must first make sure the id is a range box or a
// spin.
int slotOfBox(int id) {
    switch (id) {
        case C::HdmLowRange:
        case C::HsmLowRange:
        case C::HdmLowSpin:
        case C::HsmLowSpin:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

proppageTransmitMardisC::proppageTransmitMardisC(const ControlPageArgs& args, const ControlPageContext& context,
                                                 const PageServices& services)
    : SonarPage(args, context, services, MeterRules{.levels = 4}) {
    addControl(HighSpeedGroup, ui::ControlKind::Group,
               app().traits().motionTolerantHighSpeed ? "High Speed Mode Motion Tolerant (HSM MT)"
                                                      : "High Speed Mode (HSM)");
    addTransmitRow(HdmHighOn, "High Frequency On", HdmHighRange, HdmHighSpin);
    addTransmitRow(HdmLowOn, "Low Frequency On", HdmLowRange, HdmLowSpin);
    addTransmitRow(HsmHighOn, "High Frequency On", HsmHighRange, HsmHighSpin);
    addTransmitRow(HsmLowOn, "Low Frequency On", HsmLowRange, HsmLowSpin);
    setToolTips(kToolTips);
    // Has to come before enableControls, which reads the on boxes and shownConfigState_ filled
    // here.
    loadSettings();
    // The controls start as the settings in force allow, not only after the first change.
    enableControls();
}

// Without a store or a snapshot the answer is false, so the page keeps to one frequency in high
// speed until the sonar type is known.
bool proppageTransmitMardisC::dualHighSpeed() const {
    if (!services().systemInfo) return false;
    const SystemInfoSnapshot info = services().systemInfo->current();
    return info && reportsDualHighSpeed(info->sonarType());
}

void proppageTransmitMardisC::loadSettings() {
    // Takes over the answer of the latest refresh. At construction that is still false, so a dual
    // sonar causes one reload at the first refresh.
    dualLoaded_ = dualFound_;
    const SubsystemConfig low = slot(1);
    const SubsystemConfig high = slot(2);
    // A slot holds one PingRate for both modes, so the two range boxes of a frequency show the
    // same number.
    member(HdmLowRange).text = formatRange(low.PingRate);
    member(HsmLowRange).text = formatRange(low.PingRate);
    member(HdmHighRange).text = formatRange(high.PingRate);
    member(HsmHighRange).text = formatRange(high.PingRate);
    low_ = {low.PingRate, low.AutoPulseLimit, low.PulseMode};
    high_ = {high.PingRate, high.AutoPulseLimit, high.PulseMode};
    shownConfigState_ = low.PulseReselect;
    // The transmit state goes to the box of the mode in force and the other box gets 0. With
    // PulseMode 1 and SonarOn 1 the high definition box is 0 and the high speed box is 1.
    member(HdmLowOn).value = inHighSpeed(low) ? 0 : low.SonarOn;
    member(HsmLowOn).value = inHighSpeed(low) ? low.SonarOn : 0;
    member(HdmHighOn).value = inHighSpeed(high) ? 0 : high.SonarOn;
    member(HsmHighOn).value = inHighSpeed(high) ? high.SonarOn : 0;
    // The order low HD, high HD, low HS, high HS must match the array built in refresh, which adds
    // entries 0 and 2 for slot 1 and entries 1 and 3 for slot 2.
    shownChecks_ = {member(HdmLowOn).value, member(HdmHighOn).value, member(HsmLowOn).value,
                    member(HsmHighOn).value};
    pushPending_ = true;
}

void proppageTransmitMardisC::refresh() {
    // Must be set before the comparison and the reload, because loadSettings copies it into
    // dualLoaded_.
    dualFound_ = dualHighSpeed();
    const SubsystemConfig low = slot(1);
    const SubsystemConfig high = slot(2);
    const std::array<int, 4> checks = {member(HdmLowOn).value, member(HdmHighOn).value, member(HsmLowOn).value,
                                       member(HsmHighOn).value};
    // After a load at most one box of a frequency is set, so the sum of its two boxes equals
    // SonarOn. If both are ticked while SonarOn is 1, the sum is 2 and the page reloads. The
    // comparison with shownChecks_ also catches a click whose slot already agrees with the box,
    // which is how the greying follows a click.
    const bool unchanged = checks[0] + checks[2] == low.SonarOn && checks[1] + checks[3] == high.SonarOn &&
                           checks == shownChecks_ && low.PingRate == low_.range && high.PingRate == high_.range &&
                           low.AutoPulseLimit == low_.transmitMode && high.AutoPulseLimit == high_.transmitMode &&
                           low.PulseMode == low_.pulseMode && high.PulseMode == high_.pulseMode &&
                           low.PulseReselect == shownConfigState_ && dualFound_ == dualLoaded_;
    if (!unchanged) {
        loadSettings();
        enableControls();
    }
    pushIfPending();
}

// Works from the loaded boxes and dualLoaded_, not from the slots. The cases are tested in order:
// the sonar choosing by itself, nothing transmitting, high speed, and high definition.
void proppageTransmitMardisC::enableControls() {
    static constexpr std::initializer_list<int> kChecks = {HdmLowOn, HdmHighOn, HsmLowOn, HsmHighOn};
    static constexpr std::initializer_list<int> kHdmRanges = {HdmLowRange, HdmLowSpin, HdmHighRange, HdmHighSpin};
    static constexpr std::initializer_list<int> kHsmRanges = {HsmLowRange, HsmLowSpin, HsmHighRange, HsmHighSpin};
    static constexpr std::initializer_list<int> kHsmLow = {HsmLowOn, HsmLowRange, HsmLowSpin};
    static constexpr std::initializer_list<int> kHsmHigh = {HsmHighOn, HsmHighRange, HsmHighSpin};
    if (shownConfigState_ == -1) {
        // The sonar chooses by itself: nothing is the operator's to change.
        enable(kChecks, false);
        enable(kHdmRanges, false);
        enable(kHsmRanges, false);
        return;
    }
    // The high definition boxes stay open in all the cases below, as they are the direct way from
    // high speed back to high definition.
    enable({HdmLowOn, HdmHighOn}, true);
    const bool lowHighSpeed = member(HsmLowOn).value != 0;
    const bool highHighSpeed = member(HsmHighOn).value != 0;
    const bool anyOn = member(HdmLowOn).value != 0 || member(HdmHighOn).value != 0 || lowHighSpeed || highHighSpeed;
    if (!anyOn) {
        enable(kChecks, true);
        enable(kHdmRanges, true);
        enable(kHsmRanges, true);
    } else if (lowHighSpeed || highHighSpeed) {
        enable(kHdmRanges, false);
        if (dualLoaded_) {
            enable(kHsmLow, true);
            enable(kHsmHigh, true);
        } else {
            // One frequency at a time: the one in high speed keeps its controls and the other is
            // greyed. Should both boxes be set, the high frequency wins.
            enable(kHsmHigh, highHighSpeed);
            enable(kHsmLow, !highHighSpeed);
        }
    } else {
        // In high definition the high speed on boxes stay open to change the mode, while their
        // range boxes wait until high speed is on.
        enable(kHdmRanges, true);
        enable({HsmLowOn, HsmHighOn}, true);
        enable(kHsmRanges, false);
    }
}

// Puts the frequency into high definition whether the box was ticked or cleared; the box decides
// just the transmit state.
void proppageTransmitMardisC::highDefinitionOn(int check, int ownSlot, int otherSlot) {
    const bool on = member(check).value != 0;
    // Slots count from 1 and the transmit flags from 0: slot 2 uses bit 1.
    const int ownBit = ownSlot - 1;
    // Both records in one step: whether the other frequency is in high speed decides both.
    const uint32_t changed = services().sonar->changeSlots([&](SonarAccess::SlotRecords& r) {
        SubsystemConfig& own = r[static_cast<size_t>(ownSlot)];
        SubsystemConfig& other = r[static_cast<size_t>(otherSlot)];
        own.SonarOn = on ? 1 : 0;
        own.PulseMode = 0;
        own.AutoPulseLimit = kHighDefinitionMode;
        // With the other frequency in high definition too, its record stays untouched and both may
        // transmit together.
        if (!inHighSpeed(other)) return SonarAccess::slotBit(ownSlot);
        // Both in high definition, the other one off.
        other.PulseMode = 0;
        other.AutoPulseLimit = kHighDefinitionMode;
        other.SonarOn = 0;
        return SonarAccess::slotBit(ownSlot) | SonarAccess::slotBit(otherSlot);
    });
    // When the other frequency was switched off as well, the flags are given as a whole: this
    // frequency alone, or none. Otherwise just its own flag changes.
    if ((changed & SonarAccess::slotBit(otherSlot)) != 0)
        transmit().setPingFlags(on ? TransmitState::frequencyBit(ownBit) : 0u);
    else
        setTransmitFlag(ownBit, on);
    // Switching on stops playback before the layout is applied. Switching off applies the layout
    // only while the other frequency still transmits.
    if (on) {
        stopPlayback();
        applySideScanLayout();
    } else if (slot(otherSlot).SonarOn != 0) {
        applySideScanLayout();
    }
}

void proppageTransmitMardisC::highSpeedOn(int check, int ownSlot, int otherSlot) {
    const bool on = member(check).value != 0;
    const int ownBit = ownSlot - 1;
    // The same loaded answer that enableControls greys by, so the click follows the rule the
    // operator sees.
    const bool dualLoaded = dualLoaded_;
    const uint32_t changed = services().sonar->changeSlots([&](SonarAccess::SlotRecords& r) {
        SubsystemConfig& own = r[static_cast<size_t>(ownSlot)];
        SubsystemConfig& other = r[static_cast<size_t>(otherSlot)];
        own.SonarOn = on ? 1 : 0;
        // Switching off returns the slot to high definition values and leaves the other slot
        // alone.
        if (!on) {
            own.AutoPulseLimit = kHighDefinitionMode;
            own.PulseMode = 0;
            return SonarAccess::slotBit(ownSlot);
        }
        own.AutoPulseLimit = kHighSpeedMode;
        own.PulseMode = 1;
        // Both run together only if the other is already in high speed. On a dual sonar with the
        // low frequency on in high definition, ticking high speed for the high frequency switches
        // the low one off; ticking high speed for the low one then leaves both on.
        if (dualLoaded && inHighSpeed(other)) return SonarAccess::slotBit(ownSlot);
        // One frequency in high speed at a time: the other stops transmitting.
        other.SonarOn = 0;
        return SonarAccess::slotBit(ownSlot) | SonarAccess::slotBit(otherSlot);
    });
    // The displays no longer show a frequency switched off as transmitting.
    if ((changed & SonarAccess::slotBit(otherSlot)) != 0) setTransmitFlag(otherSlot - 1, false);
    setTransmitFlag(ownBit, on);
    if (on) {
        stopPlayback();
        applySideScanLayout();
    }
}

// The handlers take their own slot first and the other one second; low is slot 1 and high is slot
// 2.
void proppageTransmitMardisC::onClick(int id) {
    switch (id) {
        case HdmLowOn:
            highDefinitionOn(HdmLowOn, 1, 2);
            break;
        case HdmHighOn:
            highDefinitionOn(HdmHighOn, 2, 1);
            break;
        case HsmLowOn:
            highSpeedOn(HsmLowOn, 1, 2);
            break;
        case HsmHighOn:
            highSpeedOn(HsmHighOn, 2, 1);
            break;
        default:
            break;
    }
}

void proppageTransmitMardisC::onCommitBox(int id, std::optional<double> value) {
    if (id != HdmLowRange && id != HsmLowRange && id != HdmHighRange && id != HsmHighRange) return;
    // The box is rewritten from the range commitRange returns. The other mode's box of the same
    // frequency follows at the next refresh, which sees PingRate differ from the loaded range.
    member(id).text = formatRange(commitRange(slotOfBox(id), value, [this](float r) { return limitRange(r, 0); }));
}

void proppageTransmitMardisC::onSpin(int id, int delta) {
    const ui::FormControl* spin = find(id);
    if (!spin || spin->kind != ui::ControlKind::Spin) return;
    // The buddy is the range box paired with this spin, so the result lands in the box of the same
    // mode.
    member(spin->buddy).text = formatRange(stepRange(slotOfBox(id), delta, kLadder));
}

}  // namespace qv
