#pragma once
// The records the recorder makes itself for the own-format files: the system information, the
// navigation offsets and the array records that every such file owes near its start (and the
// first two again whenever their source changes), and the bathymetry processing parameters
// that follow each channel-0 bathymetry result. Their builder plugs in here; without one, the
// files hold the message stream alone.
//
// The builder reads the neighbours that hold these records, so it runs outside every lock of
// the recorder; the file-set writer decides, under its lock, what each file still owes and
// writes it from the set the builder last gave.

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
    // The records as their sources stand now, for the control record in force: the same set as
    // last time when nothing changed. arrayRecordsWanted: read the array records too (a file
    // owes them). One thread at a time: the recorder's own, as it writes a message (a message
    // the queue held may get records newer than itself; see the recorder's notes).
    virtual std::shared_ptr<const StartRecordSet> current(const StorageControl& control, bool arrayRecordsWanted) = 0;
    // The processing parameters in force as a record; null when there are none.
    virtual SonarMessagePtr processingParameters() = 0;
};

}  // namespace qv
