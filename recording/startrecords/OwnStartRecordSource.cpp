/*
 * Builds the set of start records and hands the same set out again until a source changes. Each
 * call to current compares the change counts, the playback state and the play-list index with
 * those of the last set, and remakes only the records that differ. The array records and
 * processing parameters bypass this comparison and are read from the bathymetry state on each
 * call.
 */
#include "recording/startrecords/OwnStartRecordSource.h"

#include "common/messages/MessageTypes.h"
#include "core/settings/StorageControl.h"
#include "platform/MessageBoxService.h"
#include "recording/startrecords/StartRecords.h"

namespace qv {

namespace {

void outOfMemory(int code) {
    platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", code);
}

}  // namespace

OwnStartRecordSource::OwnStartRecordSource(const SystemInfoRecords* systemInfo, const NavSettingsAccess* navigation,
                                           const BathyRecordsState* bathy)
    : systemInfo_(systemInfo), navigation_(navigation), bathy_(bathy) {}

std::shared_ptr<const StartRecordSet> OwnStartRecordSource::current(const StorageControl& control) {
    const bool playback = control.playbackCommand != PlaybackStop;
    const int32_t listIndex = control.playListIndex;
    const bool fresh = !set_;
    // The count first: a store that lands while the copy is taken is taken again next time.
    const int32_t systemInfoCount = systemInfo_ != nullptr ? systemInfo_->changeCount() : 0;
    // While there is no set, fresh is tested first and short-circuits the rest, so the null set_
    // is never dereferenced. The playback test catches a switch between live and played copy that
    // leaves the count unchanged.
    const bool systemInfoChanged =
        systemInfo_ != nullptr && (fresh || systemInfoCount != set_->systemInfoCount || playback != playbackCopy_);
    NavSettings nav;
    bool navChanged = false;
    if (navigation_ != nullptr) {
        nav = navigation_->getSettings();
        // The index is stamped into the record, so a move from index 3 to 4 remakes the offsets
        // even with an unchanged count, while the system information is kept.
        navChanged = fresh || nav.changeCount != set_->navOffsetsCount || listIndex != listIndex_;
    }
    if (!fresh && !systemInfoChanged && !navChanged) return set_;

    // Changes go into a new set that starts as a copy of the last one. A set handed out earlier is
    // never altered, so its holders can go on reading it.
    auto next = std::make_shared<StartRecordSet>(fresh ? StartRecordSet{} : *set_);
    next->systemInfoKnown = systemInfo_ != nullptr;
    next->navigationKnown = navigation_ != nullptr;
    next->bathyKnown = bathy_ != nullptr;
    if (systemInfoChanged) readSystemInfo(*next, systemInfoCount, playback);
    if (navChanged) readNavOffsets(*next, nav, listIndex);
    playbackCopy_ = playback;
    listIndex_ = listIndex;
    set_ = std::move(next);
    return set_;
}

void OwnStartRecordSource::readSystemInfo(StartRecordSet& set, int32_t count, bool playback) const {
    set.systemInfoCount = count;
    // A null copy is kept as it is. With the count already noted, it is not asked for again until
    // the count or the copy wanted changes.
    set.systemInfo = systemInfo_->copyForRecording(playback);
}

void OwnStartRecordSource::readNavOffsets(StartRecordSet& set, const NavSettings& settings, int32_t listIndex) const {
    SonarMessagePtr record = buildNavOffsetsMessage(settings.activeOffsets, listIndex);
    if (!record) outOfMemory(kNavOffsetsAllocationExit);
    set.navOffsetsCount = settings.changeCount;
    set.navOffsets = std::move(record);
}

void OwnStartRecordSource::readArrayRecords(StartRecordSet& set, int32_t listIndex) const {
    if (bathy_ == nullptr) return;
    set.arrayRecordsRead = true;
    // Emptied first, so a record that is absent now does not survive from an earlier read of the
    // same set.
    set.arrayInfo.reset();
    set.calibration = {};
    if (SonarMessagePtr info = bathy_->copyArrayInformationMessage()) {
        if (info->header.marker == kMessageMarker && info->header.subsystem != 0) {
            SonarMessagePtr record = buildArrayInformationRecord(*info, listIndex);
            if (!record) outOfMemory(kArrayRecordsAllocationExit);
            set.arrayInfo = std::move(record);
        }
    }
    for (int side = 0; side < 2; ++side) {
        SonarMessagePtr calibration = bathy_->copyCalibrationMessage(side);
        // A side with no calibration or an empty body stays empty in the set.
        if (calibration && calibration->bodySize() > 0) set.calibration[static_cast<size_t>(side)] = std::move(calibration);
    }
}

SonarMessagePtr OwnStartRecordSource::processingParameters() {
    if (bathy_ == nullptr) return nullptr;
    return buildBathyParametersRecord(bathy_->processingParameters());
}

}  // namespace qv
