#include "core/settings/StorageIF.h"

#include "core/settings/StorageStatus.h"

namespace qv {

namespace {

// incoming as it is put in force over old: the play and record commands kept consistent.
StorageControl consistent(const StorageControl& old, StorageControl next) {
    if (next.playbackCommand != old.playbackCommand) {
        next.playing = next.playbackCommand == PlaybackPlay ? 1 : 0;
    } else if (next.playing != old.playing) {
        if (next.playing == 0 && (next.playbackCommand == PlaybackPlay || next.playbackCommand == PlaybackPause)) {
            next.playbackCommand = PlaybackStop;
        }
        // Starting playback by the flag stops recording.
        if (next.playing == 1 && next.recordCommand == RecordCommandRecord) next.recordCommand = RecordCommandStop;
    }
    // A failed peer's folder is told only while the folder recorded in instead is in force.
    if (next.recordDir != old.recordDir && next.peerRecordDirFailed == old.peerRecordDirFailed)
        next.peerRecordDirFailed.clear();
    return next;
}

}  // namespace

void StorageIF::ensureLoaded() {
    if (controlSet()) return;
    const StorageControl loaded = readSection();
    control_.modify([&](StorageControl& c) {
        if (controlSet()) return false;
        c = consistent(c, loaded);
        startFlags_.fetch_or(kSettingsLoaded);
        return true;
    });
}

StorageControl StorageIF::getStorageControl() {
    ensureLoaded();
    return control_.read();
}

ControlInForce StorageIF::controlInForce() {
    ensureLoaded();
    const auto [control, count] = control_.readCounted();
    return ControlInForce{control, static_cast<int32_t>(count)};
}

void StorageIF::setStorageControl(const StorageControl& incoming) {
    control_.modify([&](StorageControl& c) {
        c = consistent(c, incoming);
        startFlags_.fetch_or(kSettingsLoaded);
    });
}

ControlInForce StorageIF::modify(const std::function<bool(StorageControl&)>& change) {
    ensureLoaded();
    const auto [control, count] = control_.modifyThenRead([&](StorageControl& c) {
        StorageControl next = c;
        if (!change(next)) return false;
        c = consistent(c, std::move(next));
        return true;
    });
    return ControlInForce{control, static_cast<int32_t>(count)};
}

StorageStatus StorageIF::getStorageStatus() {
    return status_.read();
}

std::string StorageIF::peerRecordDir() {
    return control_.inspect([](const StorageControl& c) {
        const bool peers = !c.recordDirFromPeer.empty() && c.recordDirFromPeer == c.recordDir;
        return peers ? c.recordDir : std::string();
    });
}

std::string StorageIF::peerRecordDirFailed() {
    return control_.inspect([](const StorageControl& c) { return c.peerRecordDirFailed; });
}

void StorageIF::setStorageStatus(const StorageStatus& status) {
    status_.modify([&](StorageStatus& s) {
        s = status;
    });
}

void StorageIF::modifyStatus(const std::function<void(StorageStatus&)>& change) {
    status_.modify([&](StorageStatus& s) { change(s); });
}

void StorageIF::stopRecordingAfterError() {
    // A recorder that could not open or write its files reports it; the record command in
    // force then stops, so that no one takes the recording for running and the operator may
    // choose another folder or name. The program's heartbeat runs it, whether or not a window
    // shows the recorder; the recorder keeps the error said until the operator records again.
    const bool failed = status_.inspect([](const StorageStatus& s) { return s.recordState == StorageStatus::kRecordError; });
    if (!failed) return;
    modify([](StorageControl& c) {
        if (c.recordCommand != RecordCommandRecord) return false;
        c.recordCommand = RecordCommandStop;
        return true;
    });
}

bool StorageIF::isPlayback() {
    return control_.inspect([](const StorageControl& c) {
        const int32_t cmd = c.playbackCommand;
        return cmd == PlaybackPlay || cmd == PlaybackPause || cmd == PlaybackWaitBetweenFiles || c.playing == 1;
    });
}

void StorageIF::init() {
    if ((startFlags_.fetch_or(kInitDone) & kInitDone) != 0) return;
    // The survey-sentence recording control registers here once survey sentences exist.
    ensureLoaded();
}

void StorageIF::setSurveyTeamStore(const ActiveSurveySource* store) {
    surveyStore_.store(store);
}

}  // namespace qv
