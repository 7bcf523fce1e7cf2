#pragma once
// A writer of one family of output kinds. The recorder decides which message of the
// displayBus goes to which kind and hands it to the writer registered for that kind; the
// writer turns it into records and appends them through the RecordSink. The own message-
// stream writer serves the ".okd" kinds; the XTF and SEG-Y writers register for theirs. A kind
// without a writer has no file: it is never opened.

#include <cstdint>
#include <span>

#include "common/messages/SonarMessageHeader.h"

namespace qv {

class RecordSink;

// A message as it is to be recorded: its header (a copy, which the recorder may have
// amended) and its body, still in the bus's buffer.
struct RecordedMessage {
    SonarMessageHeader header{};
    std::span<const uint8_t> body;
    int32_t source = 0;
};

class RecordWriter {
public:
    virtual ~RecordWriter() = default;

    virtual bool writesKind(int kind) const = 0;

    // Writes the message into kind (one of the writer's kinds, active in the control in force).
    virtual void writeMessage(const RecordedMessage& message, int kind, RecordSink& sink) = 0;

    // A new file set was opened (its own start records are owed to it).
    virtual void fileSetOpened() {}
    // Recording is not running: per-recording state starts over at the next recording.
    virtual void recordingIdle() {}
};

}  // namespace qv
