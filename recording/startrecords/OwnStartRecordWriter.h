#pragma once
// The recorder's own records in the own-format files: at the start of every file set the
// system information in force, the navigation offsets in force and, on bathymetric systems,
// the array information and calibration; the first two again whenever their source changes
// during a file; and the bathymetric processing parameters after each channel-0 result.
//
// The records go to the main own-format kind of the set (".okd", or "_Processed.okd" /
// "_Binned.okd" on bathymetric systems) and, when it is active, also to "_Stave.okd".
// Called by the recorder under its locks; the StorageIF lock it takes here nests inside them.

#include "recording/processor/StartRecordWriter.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class StorageIF;
struct StorageControl;

class OwnStartRecordWriter final : public StartRecordWriter {
public:
    static constexpr int kNavOffsetsAllocationExit = -1202;
    static constexpr int kArrayRecordsAllocationExit = -1203;

    // Each neighbour may be null: its records are then not written.
    OwnStartRecordWriter(StorageIF& storage, const SystemInfoRecords* systemInfo, const NavSettingsAccess* navigation,
                         const BathyRecordsState* bathy);

    void writeOwedRecords(RecordSink& sink, int kind, StartRecordState& state) override;
    void writeProcessingParameters(RecordSink& sink, int kind) override;

    // The kind that takes the records while control is in force.
    static int targetKind(const StorageControl& control);

private:
    void writeSystemInfo(RecordSink& sink, const StorageControl& control, StartRecordState& state);
    void writeNavOffsets(RecordSink& sink, const StorageControl& control, StartRecordState& state);
    void writeArrayRecords(RecordSink& sink, const StorageControl& control, StartRecordState& state);
    static void writeToKinds(RecordSink& sink, const StorageControl& control, const SonarMessage& record, bool mayRoll);

    StorageIF& storage_;
    const SystemInfoRecords* systemInfo_;
    const NavSettingsAccess* navigation_;
    const BathyRecordsState* bathy_;
};

}  // namespace qv
