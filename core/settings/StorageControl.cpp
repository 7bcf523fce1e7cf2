#include "core/settings/StorageControl.h"

namespace qv {

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

void StorageControl::setXtfActiveForSystemType(bool on, int systemType) {
    const uint8_t flag = on ? 1 : 0;
    const int t = systemType;
    uint8_t& plain = kindActive[KindXtf];
    uint8_t& low = kindActive[KindXtfLow];
    uint8_t& high = kindActive[KindXtfHigh];
    uint8_t& veryHigh = kindActive[KindXtfVeryHigh];
    if (t == 1 || t == 12 || t == 18 || t == 30) {
        plain = flag;
        low = high = 0;
    } else if (t == 6) {
        plain = low = high = flag;
    } else if (t == 66) {
        plain = 0;
        low = high = veryHigh = flag;
    } else if (inRange(t, 54, 56)) {
        plain = low = high = veryHigh = 0;
    } else if (t == 0 || t == 4 || inRange(t, 13, 15) || t == 20 || t == 22 || t == 26 || t == 28 ||
               t == 32 || inRange(t, 37, 47) || inRange(t, 50, 53) || inRange(t, 57, 59) || t == 62 ||
               t == 67 || inRange(t, 69, 75)) {
        plain = 0;
        low = high = flag;
    } else {
        plain = low = high = 0;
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
