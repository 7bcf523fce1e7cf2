/*
 * Sets the kindActive flags that say which output kinds are recorded. An XTF switch goes from the
 * system type to its XTF column, from there to a rule for each of the four XTF kinds, and each
 * rule is applied to its flag. A record command sets recordCommand and chooses the own-format
 * kind.
 */
#include "core/settings/StorageControl.h"

#include "core/app/SonarTraits.h"
#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

// What a column does with one XTF kind when XTF is switched: the flag, off, or left as it is.
enum class XtfKindRule : uint8_t { Switched, Off, Kept };

struct XtfColumnKinds {
    XtfKindRule plain, low, high, veryHigh;
};

constexpr XtfColumnKinds kindsOf(XtfRecording column) {
    using enum XtfKindRule;
    switch (column) {
        case XtfRecording::SingleFrequency:
        case XtfRecording::SubBottom: return {Switched, Off, Off, Kept};
        case XtfRecording::PlainAndDualFrequency: return {Switched, Switched, Switched, Kept};
        case XtfRecording::DualFrequency:
        case XtfRecording::BathymetricDualFrequency: return {Off, Switched, Switched, Kept};
        case XtfRecording::ThreeFrequency: return {Off, Switched, Switched, Switched};
        case XtfRecording::AllFrequencies: return {Switched, Switched, Switched, Switched};
        case XtfRecording::Vehicle: return {Off, Off, Off, Off};
        case XtfRecording::None: break;
    }
    // Reached by None: unlike Vehicle, it leaves the very-high-frequency flag as it was.
    return {Off, Off, Off, Kept};
}

// Kept matches neither test, so the flag stays as it was.
void apply(XtfKindRule rule, uint8_t flag, uint8_t& kind) {
    if (rule == XtfKindRule::Switched) kind = flag;
    if (rule == XtfKindRule::Off) kind = 0;
}

}  // namespace

void StorageControl::setXtfActiveForSystemType(bool on, SystemType systemType) {
    setXtfKinds(on, systemTypeTraits(systemType).xtf);
}

void StorageControl::setXtfKinds(bool on, XtfRecording column) {
    const uint8_t flag = on ? 1 : 0;
    const XtfColumnKinds kinds = kindsOf(column);
    apply(kinds.plain, flag, kindActive[KindXtf]);
    apply(kinds.low, flag, kindActive[KindXtfLow]);
    apply(kinds.high, flag, kindActive[KindXtfHigh]);
    apply(kinds.veryHigh, flag, kindActive[KindXtfVeryHigh]);
}

void StorageControl::setRecordCommand(bool record, bool bathymetric, int binningMethod) {
    recordCommand = record ? RecordCommandRecord : RecordCommandStop;
    // Stop leaves the kinds alone, so the choice made for the last recording stays.
    if (!record) return;
    if (!bathymetric) {
        kindActive[KindOkd] = 1;
    } else if (binningMethod != 0) {
        // The two bathymetric kinds exclude each other, so each branch clears the other's flag;
        // KindOkd is not touched.
        kindActive[KindBinnedOkd] = 1;
        kindActive[KindProcessedOkd] = 0;
    } else {
        kindActive[KindProcessedOkd] = 1;
        kindActive[KindBinnedOkd] = 0;
    }
}

}  // namespace qv
