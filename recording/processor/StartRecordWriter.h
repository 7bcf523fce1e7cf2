#pragma once
// The records that the recorder makes itself and that every own-format file needs near its
// start (system information, navigation offsets, array records) and the bathymetry processing
// parameters that follow each channel-0 bathymetry result. Their builder plugs in here; without
// one, the files hold the message stream alone.

#include <cstdint>

namespace qv {

class RecordSink;

// What a file set still owes and the source change counts last written.
struct StartRecordState {
    bool sysInfoPending = true;
    bool navOffsetsPending = true;
    bool arrayRecordsPending = true;
    int32_t sysInfoSeen = 0;
    int32_t navOffsetsSeen = 0;
};

class StartRecordWriter {
public:
    virtual ~StartRecordWriter() = default;
    // Before a message reaches own-format kind: writes what the set owes and what changed at
    // its source since last written, and updates state.
    virtual void writeOwedRecords(RecordSink& sink, int kind, StartRecordState& state) = 0;
    // After a channel-0 bathymetry result written to kind.
    virtual void writeProcessingParameters(RecordSink& sink, int kind) = 0;
};

}  // namespace qv
