#include "recording/processor/OwnFormatWriter.h"

#include "common/messages/MessageTypes.h"
#include "recording/processor/RecordSink.h"

namespace qv {

void OwnFormatWriter::writeMessage(const RecordedMessage& message, int kind, RecordSink& sink) {
    if (!writesKind(kind)) return;
    const auto* head = reinterpret_cast<const uint8_t*>(&message.header);
    const std::span<const uint8_t> header(head, kMessageHeaderSize);

    if (kind == KindStaveOkd) {
        if (startRecords_ != nullptr) startRecords_->writeOwedRecords(sink, kind, startState_);
        sink.writeRecord(header, message.body, kind, true);
        return;
    }
    const uint16_t type = message.header.type;
    const bool ping = type == SonarDataMessage || type == BathymetryMessage;
    bool mayRoll = sink.rollAllowed();
    if (started_[kind] == 0 && ping) {
        if (message.header.channel != 0) return;
        started_[kind] = 1;
        mayRoll = false;
    }
    if (startRecords_ != nullptr) startRecords_->writeOwedRecords(sink, kind, startState_);
    sink.writeRecord(header, message.body, kind, mayRoll);
}

void OwnFormatWriter::writeProcessingParameters(RecordSink& sink, int kind) {
    if (startRecords_ != nullptr) startRecords_->writeProcessingParameters(sink, kind);
}

void OwnFormatWriter::fileSetOpened() {
    startState_.sysInfoPending = true;
    startState_.navOffsetsPending = true;
    startState_.arrayRecordsPending = true;
}

void OwnFormatWriter::recordingIdle() { started_.fill(0); }

void OwnFormatWriter::clearStarted(int kind) {
    if (isValidKind(kind)) started_[kind] = 0;
}

}  // namespace qv
