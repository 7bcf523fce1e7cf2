#pragma once
// The writer of the own message-stream kinds (".okd", "_Stave.okd", "_Processed.okd",
// "_Binned.okd"): each message is appended as it travels, its 16-byte header and exactly the
// body the header states, with no file header, padding, index or trailer.
//
// A recording of ".okd", "_Processed.okd" or "_Binned.okd" starts at a channel-0 ping: until
// then pings of other channels are dropped, and the first ping is never the last record of a
// set. "_Stave.okd" takes what it is given.

#include <array>

#include "recording/processor/RecordWriter.h"
#include "recording/processor/StartRecordWriter.h"
#include "core/settings/StorageKinds.h"

namespace qv {

class OwnFormatWriter final : public RecordWriter {
public:
    bool writesKind(int kind) const override { return isOwnFormatKind(kind); }
    void writeMessage(const RecordedMessage& message, int kind, RecordSink& sink) override;
    void fileSetOpened() override;
    void recordingIdle() override;

    // Not owned; null: no records of the recorder's own.
    void setStartRecordWriter(StartRecordWriter* writer) { startRecords_ = writer; }
    // After a channel-0 bathymetry result in kind.
    void writeProcessingParameters(RecordSink& sink, int kind);

    void clearStarted(int kind);
    bool started(int kind) const { return isValidKind(kind) && started_[kind] != 0; }

private:
    StartRecordWriter* startRecords_ = nullptr;
    StartRecordState startState_;
    std::array<uint8_t, kOutputKindCount> started_{};
};

}  // namespace qv
