/*
 * Turns each transport button into an edit of the shared storage control record. No state is kept
 * here, so whether a button applies is decided from the commands already in the record, inside the
 * same step that changes it.
 */
#include "pages/StorageDiskTransport.h"

#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"

namespace qv {

void StorageDiskTransport::OnPlay() {
    storage_.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackPlay;
        // A positive speed is kept, so play after a pause goes on at the same speed.
        if (c.playbackSpeed <= 0) c.playbackSpeed = kDefaultPlaybackSpeed;
    });
}

void StorageDiskTransport::OnPause() {
    storage_.modifyControl([](StorageControl& c) { c.playbackCommand = PlaybackPause; });
}

void StorageDiskTransport::OnStopPlayback() {
    storage_.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.playing = 0;
    });
}

void StorageDiskTransport::OnFastForward() {
    storage_.modifyControl([](StorageControl& c) {
        // Acts only on a paused playback; when playing or stopped the record stays untouched.
        if (c.playbackCommand != PlaybackPause) return false;
        c.playbackCommand = PlaybackPlay;
        return true;
    });
}

void StorageDiskTransport::OnRecord() {
    // Both values are read before the step, so the callback works on plain local copies.
    const bool bathymetric = app_.bathyFrequency != 0;
    const int binning = binning_.binningMethod.load();
    storage_.modifyControl([&](StorageControl& c) { c.setRecordCommand(true, bathymetric, binning); });
}

void StorageDiskTransport::OnStopRecord() {
    storage_.modifyControl([](StorageControl& c) { c.recordCommand = RecordCommandStop; });
}

void StorageDiskTransport::OnNewFile() {
    storage_.modifyControl([](StorageControl& c) {
        // A new file is requested only while the record command is in force.
        if (c.recordCommand != RecordCommandRecord) return false;
        c.newFileRequest = 1;
        return true;
    });
}

}  // namespace qv
