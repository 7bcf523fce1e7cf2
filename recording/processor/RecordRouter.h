#pragma once
// The router: given a message of the displayBus, the control record in force and the recording
// context, it says what to write: each output kind that takes the message with the header to
// write and whether the record may end its file set, whether a processing-parameters record
// follows, and whether a new file set starts (a play list's next file while re-recording).
//
// It has no lock and does no I/O. Its state is the first-ping rule of each kind and whether a
// ping is half written; one thread routes (the displayBus worker).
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
    static constexpr int kCapacity = 4;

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
