/*
 * Turns marked display messages into routed XTF records and refuses whatever no kind being
 * recorded takes. A side-scan pair needs two calls: the port call stores a copy and its kind, and
 * a matching starboard call adds the record to the plan. A sub-bottom trace is added in one call.
 * The plan receives views of the bodies, so the stored copy has to outlive the plan's use.
 */
#include "recording/xtf/XtfRoute.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/DisplayBusMarks.h"
#include "recording/xtf/XtfNeighbours.h"
#include "recording/xtf/XtfWriter.h"

namespace qv {

namespace {

// Bit number kind of the mask says whether it is recorded, so kind 3 tests 0x8. The sign is
// checked first, since shifting by -1 is undefined.
bool recorded(int kind, uint32_t recordingKinds) { return kind >= 0 && (recordingKinds & (1u << kind)) != 0; }

bool samePing(const SonarMessage& a, const SonarMessage& b) {
    const SonarDataHeader* x = sonarDataHeader(a);
    const SonarDataHeader* y = sonarDataHeader(b);
    return x && y && a.header.subsystem == b.header.subsystem && x->pingNumber == y->pingNumber;
}

}  // namespace

bool XtfRoute::route(const SonarMessage& message, int32_t mark, uint32_t recordingKinds, RoutePlan& plan) {
    if (message.header.type != SonarDataMessage) return false;
    const SonarTraits& traits = systemTypeTraits(neighbours_.systemType());
    switch (mark) {
        case DisplayBusPairPort: {
            // The old port side goes before any check, so that a refused one cannot leave its
            // predecessor waiting for a starboard side.
            port_.reset();
            portKind_ = -1;
            const int kind = xtfSideScanKind(traits.xtfSideScan, message.header.subsystem);
            if (!recorded(kind, recordingKinds)) return false;
            port_ = copyMessage(message);
            if (!port_) return false;  // out of memory: the pair is not written
            portKind_ = kind;
            return true;
        }
        case DisplayBusPairStarboard: {
            // Only the starboard side of the port side kept completes the record, whatever came
            // between them.
            if (!port_ || !recorded(portKind_, recordingKinds) || !samePing(*port_, message)) return false;
            plan.add(RoutedRecord{portKind_, message.header, port_->body(), true, message.body()});
            portKind_ = -1;  // written: the port side stays only for the plan
            return true;
        }
        case DisplayBusDisplayTrace: {
            if (!traits.writesSubBottomTraceFile) return false;
            const int kind = xtfSubBottomKind(message.header.channel);
            if (!recorded(kind, recordingKinds)) return false;
            plan.add(RoutedRecord{kind, message.header, message.body(), true, {}});
            return true;
        }
        default:
            return false;
    }
}

}  // namespace qv
