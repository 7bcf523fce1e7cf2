#include "core/settings/StorageControl.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

void StorageControl::setXtfActiveForSystemType(bool on, SystemType systemType) {
    const uint8_t flag = on ? 1 : 0;
    uint8_t& plain = kindActive[KindXtf];
    uint8_t& low = kindActive[KindXtfLow];
    uint8_t& high = kindActive[KindXtfHigh];
    uint8_t& veryHigh = kindActive[KindXtfVeryHigh];
    switch (systemTypeTraits(systemType).xtf) {
    case XtfRecording::SingleFrequency:
        plain = flag;
        low = high = 0;
        break;
    case XtfRecording::PlainAndDualFrequency: plain = low = high = flag; break;
    case XtfRecording::ThreeFrequency:
        plain = 0;
        low = high = veryHigh = flag;
        break;
    case XtfRecording::Vehicle: plain = low = high = veryHigh = 0; break;
    case XtfRecording::DualFrequency:
    case XtfRecording::BathymetricDualFrequency:
    case XtfRecording::AllFrequencies:
        plain = 0;
        low = high = flag;
        break;
    case XtfRecording::None:
    case XtfRecording::SubBottom: plain = low = high = 0; break;
    }
}

void StorageControl::setRecordCommand(bool record, bool bathymetric, int binningMethod) {
    recordCommand = record ? RecordCommandRecord : RecordCommandStop;
    if (!record) return;
    if (!bathymetric) {
        kindActive[KindOkd] = 1;
    } else if (binningMethod != 0) {
        kindActive[KindBinnedOkd] = 1;
        kindActive[KindProcessedOkd] = 0;
    } else {
        kindActive[KindProcessedOkd] = 1;
        kindActive[KindBinnedOkd] = 0;
    }
}

}  // namespace qv
