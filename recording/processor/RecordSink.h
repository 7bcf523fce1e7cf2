#pragma once
// What the writers of the output kinds call on the recorder: append a record to a kind's
// file, start a new file set, and the per-kind header flag of the formats with a file header.
// Every call takes the recorder's locks for its whole run, so the records one writer puts
// into a set in one call are never interleaved with another thread's.

#include <cstdint>
#include <span>

namespace qv {

class RecordSink {
public:
    virtual ~RecordSink() = default;

    // Appends one record to the file of kind. mayRoll: this record may be the last of its
    // file set (the set rolls after it when the size limit or a new-file request says so).
    virtual void writeRecord(std::span<const uint8_t> data, int kind, bool mayRoll) = 0;
    // The same for a record in two parts (a header copy and the body it belongs to).
    virtual void writeRecord(std::span<const uint8_t> head, std::span<const uint8_t> body, int kind,
                             bool mayRoll) = 0;

    // Whether the record being handled may end a file set: false while a ping is half
    // written (its first channel is in, the others are still to come).
    virtual bool rollAllowed() const = 0;

    // Closes the set and opens the next one (a data-format change of a writer).
    virtual void startNewFiles() = 0;

    // Set when a kind's file is opened; writers with a file header clear it once written.
    virtual bool headerPending(int kind) const = 0;
    virtual void clearHeaderPending(int kind) = 0;
};

}  // namespace qv
