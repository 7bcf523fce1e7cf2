/*
 * Writes the start records a file set owes straight to the sink. The state passed in carries
 * pending flags and the last change counts seen; writeOwedRecords compares them with the sources,
 * calls the matching write method, and that method updates the state after writing. Records pass
 * through writeToKinds, which picks the main kind and adds the stave copy, except the processing
 * parameters, which go to the caller's kind alone.
 */
#include "recording/startrecords/OwnStartRecordWriter.h"

#include "common/messages/MessageTypes.h"
#include "platform/MessageBoxService.h"
#include "recording/processor/RecordSink.h"
#include "recording/startrecords/StartRecords.h"
#include "core/settings/StorageIF.h"

namespace qv {

namespace {

void outOfMemory(int code) {
    platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", code);
}

}  // namespace

OwnStartRecordWriter::OwnStartRecordWriter(StorageIF& storage, const SystemInfoRecords* systemInfo,
                                           const NavSettingsAccess* navigation, const BathyRecordsState* bathy)
    : storage_(storage), systemInfo_(systemInfo), navigation_(navigation), bathy_(bathy) {}

// The order decides when several kinds are active: with both processed and binned on, processed
// takes the records. KindOkd is the fallback and is returned without a check that it is active.
int OwnStartRecordWriter::targetKind(const StorageControl& control) {
    if (control.active(KindProcessedOkd)) return KindProcessedOkd;
    if (control.active(KindBinnedOkd)) return KindBinnedOkd;
    return KindOkd;
}

void OwnStartRecordWriter::writeToKinds(RecordSink& sink, const StorageControl& control, const SonarMessage& record,
                                        bool mayRoll) {
    sink.writeRecord(record.wireBytes(), targetKind(control), mayRoll);
    // The stave copy passes true whatever mayRoll says; the caller's value applies to the main
    // kind only.
    if (control.active(KindStaveOkd)) sink.writeRecord(record.wireBytes(), KindStaveOkd, true);
}

void OwnStartRecordWriter::writeOwedRecords(RecordSink& sink, int /*kind*/, StartRecordState& state) {
    // One copy of the control record serves all the writes below, so they agree on the target
    // kinds, the playback state and the play-list index.
    const StorageControl control = storage_.getStorageControl();
    if (systemInfo_ != nullptr) {
        // Either condition is enough: the flag forces a write with an unchanged count, and a count
        // of 6 against a seen 5 forces one with the flag clear.
        if (state.sysInfoPending || systemInfo_->changeCount() != state.sysInfoSeen) writeSystemInfo(sink, control, state);
    } else {
        state.sysInfoPending = false;
    }
    if (navigation_ != nullptr) {
        if (state.navOffsetsPending || navigation_->getSettings().changeCount != state.navOffsetsSeen) {
            writeNavOffsets(sink, control, state);
        }
    } else {
        state.navOffsetsPending = false;
    }
    // There is no change count to compare for these records, so the flag alone decides.
    if (state.arrayRecordsPending) writeArrayRecords(sink, control, state);
}

void OwnStartRecordWriter::writeSystemInfo(RecordSink& sink, const StorageControl& control, StartRecordState& state) {
    // The count first: a store that lands while the copy is written is written again.
    const int32_t seen = systemInfo_->changeCount();
    const bool playback = control.playbackCommand != PlaybackStop;
    if (SonarMessagePtr copy = systemInfo_->copyForRecording(playback)) {
        writeToKinds(sink, control, *copy, sink.rollAllowed());
    }
    // Cleared even when there was no copy to write; the next attempt then waits for a new count or
    // for the flag to be set again.
    state.sysInfoPending = false;
    state.sysInfoSeen = seen;
}

void OwnStartRecordWriter::writeNavOffsets(RecordSink& sink, const StorageControl& control, StartRecordState& state) {
    // The offsets written and the count remembered come from the same copy. A change made after it
    // carries another count and is written by a later call.
    const NavSettings settings = navigation_->getSettings();
    SonarMessagePtr record = buildNavOffsetsMessage(settings.activeOffsets, control.playListIndex);
    if (!record) {
        outOfMemory(kNavOffsetsAllocationExit);
        // Leaves the flag and the seen count untouched, so the offsets remain owed.
        return;
    }
    writeToKinds(sink, control, *record, sink.rollAllowed());
    state.navOffsetsPending = false;
    state.navOffsetsSeen = settings.changeCount;
}

void OwnStartRecordWriter::writeArrayRecords(RecordSink& sink, const StorageControl& control, StartRecordState& state) {
    if (bathy_ == nullptr) {
        state.arrayRecordsPending = false;  // no bathymetry: there never are array records
        return;
    }
    if (SonarMessagePtr info = bathy_->copyArrayInformationMessage()) {
        // Array information without the marker, or with subsystem 0, is passed over, and the
        // calibrations are still tried.
        if (info->header.marker == kMessageMarker && info->header.subsystem != 0) {
            SonarMessagePtr record = buildArrayInformationRecord(*info, control.playListIndex);
            if (!record) {
                outOfMemory(kArrayRecordsAllocationExit);
                return;
            }
            writeToKinds(sink, control, *record, true);
        }
    }
    // Until a calibration is stored the set still owes it, and the array information is
    // written again before each recorded message.
    for (int side = 0; side < 2; ++side) {
        SonarMessagePtr calibration = bathy_->copyCalibrationMessage(side);
        // A missing or empty calibration is skipped without touching the flag, so with neither
        // side stored the records remain owed.
        if (!calibration || calibration->bodySize() == 0) continue;
        writeToKinds(sink, control, *calibration, true);
        state.arrayRecordsPending = false;
    }
}

void OwnStartRecordWriter::writeProcessingParameters(RecordSink& sink, int kind) {
    if (bathy_ == nullptr) return;
    // A record that cannot be had is skipped; the next result brings the next one.
    if (SonarMessagePtr record = buildBathyParametersRecord(bathy_->processingParameters())) {
        // Passes false for rolling, and only the given kind receives the record, with no stave
        // copy.
        sink.writeRecord(record->wireBytes(), kind, false);
    }
}

}  // namespace qv
