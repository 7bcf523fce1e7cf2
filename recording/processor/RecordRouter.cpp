/*
 * Decides for one message which output kinds record it and under what header, and leaves the
 * writing to the caller. route drops what must stay out, works out whether the file set may end
 * here, then hands a record to the plain or the bathymetric path, chosen by bathyFrequency. Both
 * paths offer the record to SEG-Y first and then to the own-format kinds, where toOwnFormat
 * applies the first-ping rule. started_ and rollAllowed_ carry over between messages, so the
 * result depends on the order in which they arrive.
 */
#include "recording/processor/RecordRouter.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/StorageControl.h"
#include "recording/processor/RecordingContext.h"

namespace qv {

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool isEngineMessage(int type) { return inRange(type, 3001, 3005) || inRange(type, 3060, 3062); }

// Whether the model's sub-bottom pings also go to SEG-Y on this recording path: the
// bathymetric path serves the bathymetric models, the plain path the others.
bool hasSegyTraces(SystemType systemType, bool bathymetric) {
    // The two flags must agree, so a bathymetric model on the plain path (bathyFrequency 0) gets
    // no SEG-Y traces.
    return systemTypeTraits(systemType).writesSubBottomTraceFile && hasBathymetry(systemType) == bathymetric;
}

bool anySubsystemPings(const RecordingContext& context) {
    for (int slot = 0; slot < 4; ++slot) {
        if (context.subsystemPings(slot)) return true;
    }
    return false;
}

constexpr uint16_t kUnrecordedType1065 = 1065;

}  // namespace

bool RoutePlan::touchesOwnFormat() const {
    for (const RoutedRecord& r : routed()) {
        if (isOwnFormatKind(r.kind)) return true;
    }
    return false;
}

RoutePlan RecordRouter::route(const SonarMessage& message, int32_t source, const StorageControl& control,
                              const RecordingContext& context, bool recording) {
    RoutePlan plan;
    const SonarMessageHeader& h = message.header;
    // This return and the next come before the recording test, so such messages leave the
    // first-ping state as it is, even when recording has stopped.
    if (h.type == KeepAliveMessage) return plan;
    // Re-recording a play list: what is still queued from the previous list file stays out.
    if (control.playListMode != 0 && control.matchNames != 0 && h.sequence < control.recordFromListIndex &&
        h.type != BathyResetMessage) {
        return plan;
    }
    if (!recording) {
        recordingIdle();
        return plan;
    }
    // Channel 0 opens a ping and forbids ending the set; another channel allows it again, from
    // that record on. The flag outlasts the message, so a record of another type between the two
    // channels is barred too.
    if ((h.type == SonarDataMessage && isPairedSubsystem(h.subsystem)) || h.type == BathymetryMessage) {
        rollAllowed_ = h.channel != 0;
    }
    RoutedRecord record;
    record.header = h;
    record.body = message.body();
    // The file must hold exactly the body its header announces, or every later record of the
    // file would be misread: a header that claims more than the block holds is cut to it.
    record.header.bodySize = static_cast<uint32_t>(record.body.size());
    record.mayRoll = rollAllowed_;
    if (context.bathyFrequency() != 0) {
        routeBathymetric(plan, record, source, control, context);
    } else {
        routePlain(plan, record, source, control, context);
    }
    return plan;
}

void RecordRouter::toSegy(RoutePlan& plan, RoutedRecord record, const StorageControl& control) {
    // Sub-bottom pings while SEG-Y output is on: channel 0 into ".sgy", every other channel into
    // "A.sgy" (which only the dual-frequency sub-bottom models record; elsewhere it is dropped).
    const SonarMessageHeader& h = record.header;
    if (h.type != SonarDataMessage || h.subsystem != SubsystemSubBottom || !control.active(KindSegy)) return;
    // The record came by value, so the kind set here does not reach the caller's copy, which goes
    // on to the own-format kinds.
    record.kind = h.channel == 0 ? KindSegy : KindSegyA;
    plan.add(record);
}

void RecordRouter::toOwnFormat(RoutePlan& plan, RoutedRecord record, int kind) {
    record.kind = kind;
    // This kind skips the first-ping rule and overrides the mayRoll that route worked out.
    if (kind == KindStaveOkd) {
        record.mayRoll = true;
        plan.add(record);
        return;
    }
    const uint16_t type = record.header.type;
    const bool ping = type == SonarDataMessage || type == BathymetryMessage;
    // Other messages pass before the first ping and do not start the kind. With started_ at 0, a
    // channel-1 ping is dropped, a channel-0 ping is added with mayRoll cleared, and the channel-1
    // ping after it is added with the value route gave.
    if (started_[kind] == 0 && ping) {
        if (record.header.channel != 0) return;
        started_[kind] = 1;
        record.mayRoll = false;
    }
    plan.add(record);
}

void RecordRouter::routePlain(RoutePlan& plan, const RoutedRecord& record, int32_t source,
                              const StorageControl& control, const RecordingContext& context) {
    const SonarMessageHeader& h = record.header;
    const SystemType systemType = context.systemType();
    if (hasSegyTraces(systemType, false)) toSegy(plan, record, control);
    // SEG-Y was served above, so it records even with this kind off; a reset message then starts
    // no new set.
    if (!control.active(KindOkd)) return;
    if (source == MessageSourceSensor && !systemTypeTraits(systemType).surveyEdition && !anySubsystemPings(context)) {
        return;
    }
    switch (h.type) {
        case BathymetryMessage:
        case ArrayInfoMessage:
        case ArrayCalibrationMessage:
        case kUnrecordedType1065:
            return;
        case BathyResetMessage:
            plan.newFileSet = control.matchNames != 0;
            return;
        default:
            break;
    }
    if (isEngineMessage(h.type)) return;
    toOwnFormat(plan, record, KindOkd);
}

void RecordRouter::routeBathymetric(RoutePlan& plan, RoutedRecord record, int32_t source,
                                    const StorageControl& control, const RecordingContext& context) {
    SonarMessageHeader& h = record.header;
    if (hasSegyTraces(context.systemType(), true)) toSegy(plan, record, control);
    const bool processed = control.active(KindProcessedOkd);
    const bool binned = control.active(KindBinnedOkd);
    // With both kinds off KindStaveOkd gets nothing either. Clearing the first-ping state makes a
    // kind that is switched on later in the recording wait for a channel-0 ping.
    if (!processed && !binned) {
        started_[KindProcessedOkd] = 0;
        started_[KindBinnedOkd] = 0;
        return;
    }
    if (source == MessageSourceSensor && !anySubsystemPings(context)) return;
    // With both on, the processed kind takes the general records and the binned kind gets just the
    // bathymetry that comes from the display.
    const int mainKind = processed ? KindProcessedOkd : KindBinnedOkd;

    if (h.type == BathymetryMessage) {
        if (source == MessageSourcePlayback && context.bathyProcessingMode() == 0) return;
        int kind = -1;
        if (processed && source != MessageSourceDisplay) {
            kind = KindProcessedOkd;
        } else if (binned && source == MessageSourceDisplay) {
            kind = KindBinnedOkd;
        }
        if (kind < 0) return;
        toOwnFormat(plan, record, kind);
        // A channel-0 ping passes the first-ping rule, so the record that the parameters follow is
        // in the plan.
        if (h.channel == 0) plan.parametersKind = kind;
        return;
    }
    if (h.type == ArrayInfoMessage || h.type == ArrayCalibrationMessage) {
        if (control.active(KindStaveOkd)) toOwnFormat(plan, record, KindStaveOkd);
        return;
    }
    if (h.type == BathyResetMessage) {
        plan.newFileSet = control.matchNames != 0;
        return;
    }
    if (isEngineMessage(h.type)) {
        if (source == MessageSourcePlayback && context.bathyProcessingMode() == 0) return;
        toOwnFormat(plan, record, mainKind);
        return;
    }
    if (h.type == SonarDataMessage) {
        const int mode = context.motionTolerantMode();
        const uint8_t sideScan = sideScanOfBathyFrequency(context.bathyFrequency());
        const uint8_t twin = motionTolerantOfBathyFrequency(context.bathyFrequency());
        if (mode == MotionTolerantDiscard && isMotionTolerantSubsystem(h.subsystem)) return;
        if (mode == MotionTolerantReplaceSideScan) {
            if (h.subsystem == sideScan) return;
            // Recorded under the side-scan number; the bus's own message stays as it is.
            if (h.subsystem == twin) h.subsystem = sideScan;
        }
    }
    // Element subsystems stay out of the main kind and can reach KindStaveOkd alone. These tests
    // read the subsystem after the renumbering above, so a twin recorded as side scan is judged by
    // its side-scan number.
    if (!isElementSubsystem(h.subsystem)) toOwnFormat(plan, record, mainKind);
    if (control.active(KindStaveOkd) && !isMotionTolerantSubsystem(h.subsystem) && h.subsystem != 120) {
        toOwnFormat(plan, record, KindStaveOkd);
    }
}

}  // namespace qv
