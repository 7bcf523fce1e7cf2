#pragma once
// The recorder's own records for the own-format files, made from what the neighbours hold: the
// system information in force (the live copy, or during playback the copy read from the played
// file), the navigation offsets in force and, on bathymetric systems, the array information and
// calibration; and the bathymetry processing parameters.
//
// It keeps the records it made and makes them again only when their source changed (its change
// count, the copy wanted, the play-list index stamped into them): current runs on the displayBus
// worker (the recorder's intake) and holds that state. The array records, which have no change
// count, are read by the recorder's thread only while a file owes them, and the processing
// parameters there too; neither touches that state. The file-set writer decides which file
// gets which record.

#include <memory>

#include "recording/processor/StartRecordSource.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class OwnStartRecordSource final : public StartRecordSource {
public:
    static constexpr int kNavOffsetsAllocationExit = -1202;
    static constexpr int kArrayRecordsAllocationExit = -1203;

    // Each neighbour may be null: its records are then never owed.
    OwnStartRecordSource(const SystemInfoRecords* systemInfo, const NavSettingsAccess* navigation,
                         const BathyRecordsState* bathy);

    std::shared_ptr<const StartRecordSet> current(const StorageControl& control) override;
    void readArrayRecords(StartRecordSet& set, int32_t listIndex) const override;
    SonarMessagePtr processingParameters() override;

private:
    void readSystemInfo(StartRecordSet& set, int32_t count, bool playback) const;
    void readNavOffsets(StartRecordSet& set, const NavSettings& settings, int32_t listIndex) const;

    const SystemInfoRecords* systemInfo_;
    const NavSettingsAccess* navigation_;
    const BathyRecordsState* bathy_;

    std::shared_ptr<const StartRecordSet> set_;
    bool playbackCopy_ = false;  // the system information copy in set_ is the played one
    int32_t listIndex_ = 0;      // the play-list index stamped into set_'s records
};

}  // namespace qv
