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
// registers it with StorageDataProcessor::addWriter, and the router (or the route of what the
// display processing marked, MarkedRecordRouter) sends it its messages.
//
// A writer learns in encode whether the kind's file is new (fileHeaderOwed): its file header is
// then written right before the records encode hands out, so a format whose header and records
// depend on each other (counters that start again in each file, a header describing the first
// record) decides both at once. What a writer must change in the control record in force (a
// limit it had to raise) it hands out too; the recorder publishes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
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
    // The body of a second message that belongs to the same record (the starboard side of a
    // side-scan pair whose port side is body), also in the caller's buffer; empty for most.
    std::span<const uint8_t> pairedBody;
};

// The records a writer makes of one routed message, in order. A record is up to two parts
// written as one (a header and the body it belongs to). The parts must stay valid until the
// file-set writer has written them, which it does before it calls encode again (fileHeader may
// be called in between). A body that lies in memory of the writer's own which bodyOwner keeps
// alive and unchanged for as long as it is held may be held back by reference instead of copied
// (a writer that lends its buffers this way takes a new one while the file set holds the last).
class EncodedRecords {
public:
    struct Record {
        std::span<const uint8_t> head;
        std::span<const uint8_t> body;
        bool mayRoll = false;
        std::shared_ptr<const void> bodyOwner;
    };
    // A change of the control record in force, made under the storage object's lock.
    using ControlChange = std::function<void(StorageControl&)>;

    void add(std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll,
             std::shared_ptr<const void> bodyOwner = {}) {
        records_.push_back(Record{head, body, mayRoll, std::move(bodyOwner)});
    }
    // The data format of the kind changed: a new file set starts before these records (and
    // the kind's new file owes its header).
    void startNewFileSet() { newFileSetFirst_ = true; }
    // Publishes a change of the control record; the writer sees it in the records it is given
    // from the next call on.
    void changeControl(ControlChange change) { controlChanges_.push_back(std::move(change)); }

    // Set by the recorder before encode: the kind's file is new and its header not yet
    // written, so fileHeader is called before these records go out.
    bool fileHeaderOwed() const { return fileHeaderOwed_; }
    void setFileHeaderOwed(bool owed) { fileHeaderOwed_ = owed; }

    const std::vector<Record>& records() const { return records_; }
    bool newFileSetFirst() const { return newFileSetFirst_; }
    std::vector<ControlChange> takeControlChanges() { return std::exchange(controlChanges_, {}); }
    void clear() {
        records_.clear();
        controlChanges_.clear();
        newFileSetFirst_ = false;
        fileHeaderOwed_ = false;
    }

private:
    std::vector<Record> records_;
    std::vector<ControlChange> controlChanges_;
    bool newFileSetFirst_ = false;
    bool fileHeaderOwed_ = false;
};

class RecordWriter {
public:
    virtual ~RecordWriter() = default;

    virtual bool writesKind(int kind) const = 0;

    // Encodes one message routed to kind (one of the writer's kinds, active in control).
    virtual void encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) = 0;

    // The bytes a new file of kind begins with, written right before the first records encode
    // handed out for it; path is the file's name (Windows text). Empty for a format without a
    // file header. Valid until the next fileHeader call, and apart from what encode handed out.
    virtual std::span<const uint8_t> fileHeader(int /*kind*/, std::string_view /*path*/,
                                                const StorageControl& /*control*/) {
        return {};
    }

    // Recording stopped: per-recording state starts over at the next recording.
    virtual void recordingIdle() {}
};

}  // namespace qv
