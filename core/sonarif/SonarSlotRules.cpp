#include "core/sonarif/SonarSlotRules.h"

#include <algorithm>
#include <initializer_list>

namespace qv {

namespace {

bool in(int type, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}
bool between(int type, int lo, int hi) { return type >= lo && type <= hi; }

// "off": the subsystem is neither present nor controlled.
SlotRule off() { return {.present = 0, .enableControl = 0}; }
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

SlotRule slotRule(int t, int slot, bool noSaveMode) {
    if (t == 0) return {.present = 0, .enableControl = 0, .dataType = 0};
    if (t == 1) {
        if (slot != 1) return off();
        return standardSideScan({.present = 1});
    }
    if (in(t, {4, 14, 15, 22, 32, 39, 40}))
        return slot == 0 ? subBottom(controlled()) : standardSideScan(controlled());
    if (in(t, {5, 48, 49, 64, 65, 68})) {
        if (slot != 0) return off();
        SlotRule r = subBottom({.present = 1, .enableControl = 1});
        r.pulsePower1 = true;
        return r;
    }
    if (in(t, {12, 18, 30})) {
        if (slot != 1) return pulseModeOff();
        return {.present = 1, .pulseMode = 0, .dataType = 0, .pulsePower0 = true, .pulsePower1 = true};
    }
    if (in(t, {13, 20, 28, 37, 38, 66, 67}))
        return slot == 0 ? pulseModeOff() : standardSideScan(controlled());
    if (in(t, {26, 47}) && slot >= 1) {
        SlotRule r = standardSideScan(controlled());
        r.agc = slot == 1 ? 0 : 1;
        return r;
    }
    if (t == 26) return pulseModeOff();
    if (t == 47) return subBottom(controlled());
    if (in(t, {27, 33})) {
        if (slot != 1) return pulseModeOff();
        SlotRule r = standardSideScan({.present = 1, .pulseMode = 0});
        r.manualPulseOverride = 0;
        return r;
    }
    if (t == 29) return {.present = 1, .enableControl = 0, .dataType = 0};
    if (in(t, {41, 42, 45, 46}) || in(t, {43, 44}) || between(t, 52, 59) || between(t, 72, 75)) {
        if (slot == 0) return in(t, {41, 42, 45, 46}) ? pulseModeOff() : subBottom(controlled());
        SlotRule r = standardSideScan(controlled());
        r.manualPulseOverride = 0;
        return r;
    }
    if (in(t, {50, 51}) || between(t, 69, 71)) {
        SlotRule base{.present = 1, .enableControl = 1};
        if (slot == 0) return subBottom(base);
        SlotRule r = standardSideScan(base);
        r.manualPulseOverride = 0;
        return r;
    }
    if (t == 62) {
        if (noSaveMode || (slot != 1 && slot != 2)) return pulseModeOff();
        SlotRule r = standardSideScan(controlled());
        r.rangeFromSurvey = true;
        return r;
    }
    return off();
}

void applySlotRule(const SlotRule& r, SubsystemConfig& c) {
    if (r.present) c.Present = *r.present;
    if (r.enableControl) c.EnableControl = *r.enableControl;
    if (r.pulseMode) c.PulseMode = *r.pulseMode;
    if (r.dataType) c.DataType = *r.dataType;
    if (r.agc) c.AGC[0] = c.AGC[1] = *r.agc;
    if (r.manualPulseOverride) c.manualPulseOverride = *r.manualPulseOverride;
    if (r.pulsePower0) c.PulsePower[0] = 100.0f;
    if (r.pulsePower1) c.PulsePower[1] = 100.0f;
    if (r.overallPower) c.OverallPulsePower = 100.0f;
}

std::optional<float> surveyRangeMetres(float range, int32_t units) {
    switch (units) {
    case 0: return range;
    case 1: return range * 0.3048f;
    case 2: return range * 0.9144f;
    default: return std::nullopt;
    }
}

}  // namespace qv
