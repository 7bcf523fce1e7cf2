#pragma once
// The router: given a message of the displayBus, the control record in force and the recording
// context, it says what to write: each output kind that takes the message with the header to
// write and whether the record may end its file set, whether a processing-parameters record
// follows, and whether a new file set starts (a play list's next file while re-recording).
//
// It has no lock and does no I/O. Its state is the first-ping rule of each kind and whether a
// ping is half written; one thread routes: the recorder's own (the writer half of
// StorageDataProcessor), from the messages its queue took from the displayBus in the bus's order.
//
// Rules: a recording of ".okd", "_Processed.okd" or "_Binned.okd" starts at a channel-0 ping
// (pings of other channels are dropped until then, and the first ping never ends a set); a
// set never ends between the channels of a side-scan ping; sensor messages are left out while
// no sonar subsystem pings; on bathymetric systems the motion-tolerant mode may drop or
// renumber side-scan pings; the engine's results go to the processed or binned kind.

#include <array>
#include <cstdint>
#include <span>

#include "core/settings/StorageKinds.h"
#include "recording/processor/RecordWriter.h"

namespace qv {

class RecordingContext;
class SonarMessage;
struct StorageControl;

struct RoutePlan {
    static constexpr int kCapacity = 6;

    std::array<RoutedRecord, kCapacity> records{};
    int count = 0;
    // A processing-parameters record follows the record written to this kind (-1: none).
    int parametersKind = -1;
    // The file set ends after this message and the next set opens.
    bool newFileSet = false;

    void add(const RoutedRecord& record) {
        if (count < kCapacity) records[static_cast<size_t>(count++)] = record;
    }
    std::span<const RoutedRecord> routed() const { return {records.data(), static_cast<size_t>(count)}; }
    bool empty() const { return count == 0 && !newFileSet; }
    bool touchesOwnFormat() const;
};

// Routes the messages the display processing marked on the displayBus (DisplayBusMarks.h): the
// kinds that take only what the displays made of the stream (the XTF pairs and traces). Runs
// on the recorder's own thread with the recorder's router (the mark travels with the message
// through the recorder's queue), so those kinds are written in the same batch as the message's
// other records and end where the others end. It may be given while the bus runs.
class MarkedRecordRouter {
public:
    virtual ~MarkedRecordRouter() = default;
    // While recording: adds the records of the recorded kinds (bit k of recordingKinds for kind
    // k) that take the marked message to the plan. A pair is routed at its second side; the
    // bodies added stay valid until the next call. True when a kind takes the message, now or
    // with the rest of its pair.
    virtual bool route(const SonarMessage& message, int32_t mark, uint32_t recordingKinds, RoutePlan& plan) = 0;
    // Recording stopped: a pair begun stays out of the next recording.
    virtual void recordingIdle() {}
};

class RecordRouter {
public:
    // recording: a file set is open (the record state is "recording").
    RoutePlan route(const SonarMessage& message, int32_t source, const StorageControl& control,
                    const RecordingContext& context, bool recording);

    // Recording stopped: the next recording starts again at a channel-0 ping.
    void recordingIdle() { started_.fill(0); }

private:
    void routePlain(RoutePlan& plan, const RoutedRecord& record, int32_t source, const StorageControl& control,
                    const RecordingContext& context);
    void routeBathymetric(RoutePlan& plan, RoutedRecord record, int32_t source, const StorageControl& control,
                          const RecordingContext& context);
    // Adds a sub-bottom ping for the SEG-Y kinds.
    void toSegy(RoutePlan& plan, RoutedRecord record, const StorageControl& control);
    // Adds the record for kind 1, 12 or 13 under the first-ping rule, or for kind 11.
    void toOwnFormat(RoutePlan& plan, RoutedRecord record, int kind);

    std::array<uint8_t, kOutputKindCount> started_{};
    bool rollAllowed_ = true;
};

}  // namespace qv
