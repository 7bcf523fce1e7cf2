#pragma once
// The format writers. The router decides which message of the displayBus goes to which output
// kind; the writer registered for that kind turns it into the records of its format, and the
// file-set writer appends them to the kind's file. A kind without a writer has no file: it is
// never opened.
//
// A writer only encodes: what it needs comes in as arguments, it calls nothing outside itself
// and never calls back into the recorder. The file-set writer calls it under its own lock, one
// call at a time, so a writer's state needs no lock of its own.
//
// Adding a format (XTF, SEG-Y) is one class derived from RecordWriter: writesKind names its
// kinds, encode turns a routed message into records (and asks for a new file set when its data
// format changes), fileHeader gives the bytes each new file of a kind begins with; the wiring
// registers it with StorageDataProcessor::addWriter, and the router (or a hand-over from
// another thread, StorageDataProcessor::writeRouted) sends it its messages.

#include <cstdint>
#include <span>
#include <vector>

#include "common/messages/SonarMessageHeader.h"
#include "core/settings/StorageControl.h"

namespace qv {

// One message routed to one output kind.
struct RoutedRecord {
    int kind = 0;
    // A copy of the message's header, which the router may have amended.
    SonarMessageHeader header{};
    // The body, still in the caller's buffer (the bus's message).
    std::span<const uint8_t> body;
    // This record may be the last of its file set: the set rolls after it when the size limit
    // or a new-file request says so.
    bool mayRoll = true;
};

// The records a writer makes of one routed message, in order. A record is up to two parts
// written as one (a header and the body it belongs to). The parts must stay valid until the
// file-set writer has written them, which it does before it calls encode again (fileHeader may
// be called in between).
class EncodedRecords {
public:
    struct Record {
        std::span<const uint8_t> head;
        std::span<const uint8_t> body;
        bool mayRoll = false;
    };

    void add(std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll) {
        records_.push_back(Record{head, body, mayRoll});
    }
    // The data format of the kind changed: a new file set starts before these records.
    void startNewFileSet() { newFileSetFirst_ = true; }

    const std::vector<Record>& records() const { return records_; }
    bool newFileSetFirst() const { return newFileSetFirst_; }
    void clear() {
        records_.clear();
        newFileSetFirst_ = false;
    }

private:
    std::vector<Record> records_;
    bool newFileSetFirst_ = false;
};

class RecordWriter {
public:
    virtual ~RecordWriter() = default;

    virtual bool writesKind(int kind) const = 0;

    // Encodes one message routed to kind (one of the writer's kinds, active in control).
    virtual void encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) = 0;

    // The bytes a new file of kind begins with, written right before its first record; empty
    // for a format without a file header. Valid until the next fileHeader call, and apart from
    // what encode handed out (which is written after them).
    virtual std::span<const uint8_t> fileHeader(int /*kind*/, const StorageControl& /*control*/) { return {}; }

    // Recording stopped: per-recording state starts over at the next recording.
    virtual void recordingIdle() {}
};

}  // namespace qv
