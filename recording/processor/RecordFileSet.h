#pragma once
// The open files of one record file set, one per output kind, on POSIX files.
//
// Files are created only when they do not exist (an existing name is reported as taken, never
// overwritten) and are readable by other programs while recorded. A record is written whole or
// not at all: when a write fails part-way (disk full, file too large) the file is cut back to
// the end of the last record it held before, so every file stays a sequence of whole records.
// Closing a set deletes every file below kMinKeptFileSize bytes: a file that small holds
// nothing worth keeping.
//
// Holding back: while the caller has more records coming (setHolding), a file's records are
// gathered, up to kHeldBytes, and reach the file together in one call with the record that no
// longer fits, or at drain. A ping record is some 33 KB and starts anywhere in a page; written
// one call each, the page cache takes them a page at a time, and a stream of them costs the
// system half as much again as the same bytes in calls of a few hundred KB. What is held
// counts in size() but is not in the file yet; a failing write loses it with the record.
//
// A held record is gathered, not copied, where it can be: a part that lies in the block the
// caller lends (lend: the message being written, with what keeps it alive) is held as a
// reference to it, and the block stays alive until the part is in the file; so is a part in a
// buffer an encoder lends with its record (lendEncoded). Small parts (a record header) and
// parts from anywhere else (an encoder's buffer it uses again at its next record) are copied.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/uio.h>

#include "core/settings/StorageKinds.h"

namespace qv {

enum class OpenOutcome { Opened, NameTaken, Failed };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Failed;
    int error = 0;             // errno of a failure
    std::string_view text;     // the status text of a failure
};

// How an errno of a file creation is reported: "Path Not Found", "File Open Failed",
// "Invalid Drive", "Insufficient Space", "File Name Too Long" or "Record Error"; only an
// existing file (EEXIST) counts as a taken name. A read-only medium is a failure: no other
// name would fare better.
OpenResult classifyOpenError(int error);

// A flush to disk decided while the files were locked and run after they were let go: it holds
// a descriptor of its own, so the set may close the file meanwhile.
class PendingFlush {
public:
    // How a file is flushed to the disk (fdatasync); tests put in one that waits.
    using Sync = std::function<void(int fd)>;

    PendingFlush() = default;
    explicit PendingFlush(int fd) : fd_(fd) {}
    // A flush of fd with a descriptor of its own, so fd may close before the flush runs;
    // when no descriptor can be had, fd is synced now and the flush returned is empty.
    static PendingFlush of(int fd);
    ~PendingFlush();
    PendingFlush(PendingFlush&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    PendingFlush& operator=(PendingFlush&& other) noexcept;
    PendingFlush(const PendingFlush&) = delete;
    PendingFlush& operator=(const PendingFlush&) = delete;

    // Flushes with sync (fdatasync when empty) and lets the descriptor go.
    void run(const Sync& sync);
    bool empty() const { return fd_ < 0; }

private:
    int fd_ = -1;
};

class RecordFileSet {
public:
    static constexpr int64_t kMinKeptFileSize = 1024;

    RecordFileSet() = default;
    ~RecordFileSet();  // closes as closeAll does
    RecordFileSet(const RecordFileSet&) = delete;
    RecordFileSet& operator=(const RecordFileSet&) = delete;

    OpenResult open(int kind, const std::string& nativePath);
    bool isOpen(int kind) const;
    bool anyOpen() const;

    static constexpr size_t kHeldBytes = 256 * 1024;

    // Appends the parts as one record (held back while holding, when it fits). Returns 0, or the
    // errno of the failure: the file then ends at the last whole record that got in, and what
    // was held back after it is gone (size then tells how much was kept).
    int write(int kind, std::span<const std::span<const uint8_t>> parts);
    // Whether write may hold records back; switching it off writes nothing by itself (drain).
    void setHolding(bool holding) { holding_ = holding; }
    // Memory the parts of the writes that follow may point into, and what keeps it alive and
    // unchanged for as long as it is held: such parts are held by reference. Until lent again
    // (an empty loan: every held part is copied).
    struct Loan {
        std::shared_ptr<const void> owner;
        std::span<const uint8_t> bytes;
    };
    void lend(Loan loan) { loans_[0] = std::move(loan); }
    // Beside it, memory of the encoder's own that the next record's body lies in (an empty
    // loan: none).
    void lendEncoded(Loan loan) { loans_[1] = std::move(loan); }
    // Parts of at least this many bytes are held by reference; smaller ones cost less copied.
    static constexpr size_t kLentPartBytes = 4096;
    // Called with the byte count before every write to a file, on the writing thread: a test
    // holds the disk with it (waits inside). Empty: none.
    using WriteGate = std::function<void(size_t bytes)>;
    void setWriteGate(WriteGate gate) { gate_ = std::move(gate); }
    // Bytes of the kind's records held back, not in its file yet.
    int64_t heldBytes(int kind) const;
    // Writes what the kind holds back. 0, or the errno of the failure (as write's).
    int drain(int kind);

    // Bytes recorded to the kind's current file (what it holds back too) and that count at its
    // last flush to disk.
    int64_t size(int kind) const;
    int64_t flushedSize(int kind) const;
    // Counts the kind's file as flushed at its size now and returns the flush for the caller to
    // run (when no descriptor can be had for it, the file is flushed here and then).
    PendingFlush takeFlush(int kind);

    // Closes every open file, deleting those below kMinKeptFileSize bytes; what a file holds
    // back is written first (a failure then is not reported: drain first to hear of it).
    void closeAll();
    // Closes and deletes every open file, whatever it holds; what is held back goes with it.
    void discardAll();
    // Cuts the kind's file back to `size` bytes when it is longer, letting go of what it holds
    // back. False when the file could not be cut (it stays as it was, held records let go).
    bool cutBack(int kind, int64_t size);

    // Test seam in place of a disk that refuses writes (one filled by another program): asked
    // with a file's path before each write to it; an errno it returns (ENOSPC: the disk is full)
    // fails the write as the disk would, with nothing written.
    using WriteRefusal = std::function<int(const std::string& nativePath)>;
    void setWriteRefusal(WriteRefusal refusal) { refusal_ = std::move(refusal); }

private:
    // One stretch of held bytes: lent memory (data), or copied (data null: at offset in copies).
    struct HeldPiece {
        const uint8_t* data = nullptr;
        size_t offset = 0;
        size_t size = 0;
    };
    struct Entry {
        int fd = -1;
        std::string path;
        int64_t size = 0;     // in the file and held back
        int64_t written = 0;  // in the file
        int64_t flushed = 0;
        std::vector<HeldPiece> held;
        std::vector<uint8_t> copies;  // the held parts that were copied
        std::vector<std::shared_ptr<const void>> owners;  // keep the lent pieces alive
        int64_t heldBytes = 0;
        std::vector<int64_t> heldEnds;  // where each held record ends in the held bytes
    };
    // Holds one part back, by reference when it lies in the loan.
    void hold(Entry& e, std::span<const uint8_t> part);
    static void releaseHeld(Entry& e);
    // Writes what the entry holds back and then the parts, in one call where it can; cuts the
    // file back to its last whole record on a failure. 0 or the errno.
    int writeThrough(Entry& e, std::span<const std::span<const uint8_t>> parts);

    std::array<Entry, kOutputKindCount> files_{};
    bool holding_ = false;
    std::array<Loan, 2> loans_;  // the caller's block and the encoder's
    // The pieces of a write, kept between calls for their memory.
    std::vector<iovec> pieces_;
    WriteRefusal refusal_;
    WriteGate gate_;
};

}  // namespace qv
