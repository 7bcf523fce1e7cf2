/*
 * Passes sonar messages to the recorder as XTF records. The system type and the message's
 * subsystem or channel select the file kind, and a message whose kind is not being recorded is
 * dropped. The two wanted queries test the same set of recording kinds without needing a message.
 */
#include "recording/xtf/XtfHandOver.h"

#include "core/app/SystemTypeTable.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/xtf/XtfNeighbours.h"
#include "recording/xtf/XtfWriter.h"

namespace qv {

namespace {

constexpr uint32_t bit(int kind) { return 1u << kind; }

}  // namespace

// The sign test must come first, because shifting by a negative kind is undefined.
bool XtfHandOver::recording(int kind) const { return kind >= 0 && (recorder_.recordingKinds() & bit(kind)) != 0; }

bool XtfHandOver::sideScanWanted() {
    return (recorder_.recordingKinds() & (bit(KindXtf) | bit(KindXtfLow) | bit(KindXtfHigh) | bit(KindXtfVeryHigh))) != 0;
}

bool XtfHandOver::subBottomWanted() {
    return systemTypeTraits(neighbours_.systemType()).writesSubBottomTraceFile &&
           (recorder_.recordingKinds() & (bit(KindXtf) | bit(KindXtfA))) != 0;
}

void XtfHandOver::writeSideScan(const SonarMessage& port, const SonarMessage& starboard) {
    const int kind =
        xtfSideScanKind(systemTypeTraits(neighbours_.systemType()).xtfSideScan, starboard.header.subsystem);
    if (!recording(kind)) return;
    // The starboard header stands for the pair; the port samples go first, then the starboard
    // ones.
    const RoutedRecord routed{kind, starboard.header, port.body(), true, starboard.body()};
    recorder_.writeRouted({&routed, 1});
}

void XtfHandOver::writeSubBottom(const SonarMessage& trace) {
    if (!systemTypeTraits(neighbours_.systemType()).writesSubBottomTraceFile) return;
    const int kind = xtfSubBottomKind(trace.header.channel);
    if (!recording(kind)) return;
    const RoutedRecord routed{kind, trace.header, trace.body(), true, {}};
    recorder_.writeRouted({&routed, 1});
}

}  // namespace qv
