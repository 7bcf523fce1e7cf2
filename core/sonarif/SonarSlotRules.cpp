/*
 * Works out which settings a system type forces on a sonar slot and writes them over a loaded
 * configuration. slotRule looks up the type's slotLayout and builds a rule from small helpers,
 * each adding fields to the base it is given; it touches no configuration. applySlotRule then
 * copies the rule into a SubsystemConfig. An empty optional keeps the loaded value, while 0
 * overwrites it, so the two must not be swapped.
 */
#include "core/sonarif/SonarSlotRules.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

// "off": the subsystem is neither present nor controlled.
SlotRule off() { return {.present = 0, .enableControl = 0}; }
// Unlike off(), this also forces the pulse mode to 0 instead of keeping the loaded one.
SlotRule pulseModeOff() { return {.present = 0, .enableControl = 0, .pulseMode = 0}; }
// A controlled side-scan slot: DataType 0, both transducers at full power, AGC on.
SlotRule standardSideScan(SlotRule r) {
    r.dataType = 0;
    r.pulsePower0 = true;
    r.pulsePower1 = true;
    r.agc = 1;
    return r;
}
// A controlled sub-bottom slot: DataType 1 at full power.
SlotRule subBottom(SlotRule r) {
    r.dataType = 1;
    r.pulsePower0 = true;
    r.overallPower = true;
    return r;
}
SlotRule controlled() { return {.present = 1, .enableControl = 1, .pulseMode = 0}; }

}  // namespace

SlotRule slotRule(SystemType systemType, int slot, bool noSaveMode) {
    // A controlled side-scan slot of a bathymetric model: its pulse is not overridden by hand.
    auto bathymetricSideScan = [](SlotRule base) {
        SlotRule r = standardSideScan(base);
        r.manualPulseOverride = 0;
        return r;
    };
    // Controlled side-scan slots, the first of them without AGC.
    auto firstAgcOff = [](int slot) {
        SlotRule r = standardSideScan(controlled());
        // Slot 1 gets AGC 0, slots 2 and 3 get 1; both cases that use this deal with slot 0 first.
        r.agc = slot == 1 ? 0 : 1;
        return r;
    };
    switch (systemTypeTraits(systemType).slotLayout) {
    case SlotLayout::Off: return off();
    case SlotLayout::Playback: return {.present = 0, .enableControl = 0, .dataType = 0};
    case SlotLayout::MultiPulse:
        if (slot != 1) return off();
        // Control and pulse mode stay empty here, so the loaded values remain in force.
        return standardSideScan({.present = 1});
    case SlotLayout::SubBottomAndSideScan:
        return slot == 0 ? subBottom(controlled()) : standardSideScan(controlled());
    case SlotLayout::SubBottomOnly: {
        if (slot != 0) return off();
        SlotRule r = subBottom({.present = 1, .enableControl = 1});
        r.pulsePower1 = true;
        return r;
    }
    case SlotLayout::SingleSideScan:
        if (slot != 1) return pulseModeOff();
        // Written out because standardSideScan would also force AGC on; here the loaded AGC is
        // kept.
        return {.present = 1, .pulseMode = 0, .dataType = 0, .pulsePower0 = true, .pulsePower1 = true};
    case SlotLayout::SideScanOnly:
        return slot == 0 ? pulseModeOff() : standardSideScan(controlled());
    case SlotLayout::SideScanFirstAgcOff:
        return slot == 0 ? pulseModeOff() : firstAgcOff(slot);
    case SlotLayout::SubBottomAndSideScanFirstAgcOff:
        return slot == 0 ? subBottom(controlled()) : firstAgcOff(slot);
    case SlotLayout::OneBathymetricSideScan:
        if (slot != 1) return pulseModeOff();
        return bathymetricSideScan({.present = 1, .pulseMode = 0});
    case SlotLayout::ExternalTopside: return {.present = 1, .enableControl = 0, .dataType = 0};
    case SlotLayout::BathymetricSideScan:
        return slot == 0 ? pulseModeOff() : bathymetricSideScan(controlled());
    case SlotLayout::BathymetricWithSubBottom:
        return slot == 0 ? subBottom(controlled()) : bathymetricSideScan(controlled());
    case SlotLayout::Embedded: {
        // Not controlled(), which would also reset the loaded pulse mode to 0.
        const SlotRule base{.present = 1, .enableControl = 1};
        return slot == 0 ? subBottom(base) : bathymetricSideScan(base);
    }
    case SlotLayout::Survey: {
        // noSaveMode switches off every slot; otherwise only slots 1 and 2 are controlled.
        if (noSaveMode || (slot != 1 && slot != 2)) return pulseModeOff();
        SlotRule r = standardSideScan(controlled());
        r.rangeFromSurvey = true;
        return r;
    }
    }
    return off();
}

void applySlotRule(const SlotRule& r, SubsystemConfig& c) {
    if (r.present) c.Present = *r.present;
    if (r.enableControl) c.EnableControl = *r.enableControl;
    if (r.pulseMode) c.PulseMode = *r.pulseMode;
    if (r.dataType) c.DataType = *r.dataType;
    // One rule value drives both AGC entries. rangeFromSurvey is not written by this function, it
    // only travels in the rule.
    if (r.agc) c.AGC[0] = c.AGC[1] = *r.agc;
    if (r.manualPulseOverride) c.manualPulseOverride = *r.manualPulseOverride;
    if (r.pulsePower0) c.PulsePower[0] = 100.0f;
    if (r.pulsePower1) c.PulsePower[1] = 100.0f;
    if (r.overallPower) c.OverallPulsePower = 100.0f;
}

}  // namespace qv
