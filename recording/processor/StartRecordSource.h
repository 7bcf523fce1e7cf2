#pragma once
// The records the recorder makes itself for the own-format files: the system information, the
// navigation offsets and the array records that every such file owes near its start (and the
// first two again whenever their source changes), and the bathymetry processing parameters
// that follow each channel-0 bathymetry result. Their builder plugs in here; without one, the
// files hold the message stream alone.
//
// The builder reads the neighbours that hold these records, so it runs outside every lock of
// the recorder; the file-set writer decides, under its lock, what each file still owes and
// writes it from the set the builder last gave. The records with a change count are taken at
// each message's place in the stream (the intake, on the displayBus worker); the array records,
// which have none, when a file owes them (the writer, on the recorder's thread).

#include <array>
#include <cstdint>
#include <memory>

#include "common/messages/SonarMessage.h"

namespace qv {

struct StorageControl;

using SharedMessage = std::shared_ptr<const SonarMessage>;

// The start records as their sources stand. A source that is not wired ("known" false) never
// owes a record; a known source without a record (nothing stored yet) owes nothing now.
struct StartRecordSet {
    bool systemInfoKnown = false;
    int32_t systemInfoCount = 0;  // the store's change count when the copy was taken
    SharedMessage systemInfo;

    bool navigationKnown = false;
    int32_t navOffsetsCount = 0;  // the navigation settings' change count
    SharedMessage navOffsets;

    bool bathyKnown = false;
    // The array records are read only while a file owes them; false: not read this time.
    bool arrayRecordsRead = false;
    SharedMessage arrayInfo;
    std::array<SharedMessage, 2> calibration;  // side 0 and side 1
};

class StartRecordSource {
public:
    virtual ~StartRecordSource() = default;
    // The records with a change count (the system information, the navigation offsets) as their
    // sources stand now, for the control record in force: the same set as last time when
    // nothing changed. The recorder's intake asks for them on the displayBus worker as it
    // queues each message, so a message is written with the records in force at its place in
    // the stream, not with what changed while it waited for the disk. The set's array records
    // are not read here (arrayRecordsRead false). One thread at a time.
    virtual std::shared_ptr<const StartRecordSet> current(const StorageControl& control) = 0;
    // Into a copy of a set: the array records as they are now, stamped with the play-list
    // index. They have no change count; the writer reads them, on the recorder's thread, only
    // while a file owes them. Does nothing without a bathymetry state.
    virtual void readArrayRecords(StartRecordSet& set, int32_t listIndex) const = 0;
    // The processing parameters in force as a record; null when there are none (the
    // recorder's thread).
    virtual SonarMessagePtr processingParameters() = 0;
};

}  // namespace qv
