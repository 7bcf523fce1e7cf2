/*
 * Keeps at most one open file per output kind and appends records to it, either held in memory or
 * through a gathered write. write() holds a record while holding is on and it fits; otherwise
 * writeThrough() sends the held pieces and then the new parts, so the file keeps the order of the
 * calls. For each file, written counts the bytes in it, size adds the held ones, and flushed
 * remembers the size at the last flush taken. closeAll() writes out what is held before closing,
 * while discardAll() drops it and removes the files.
 */
#include "recording/processor/RecordFileSet.h"

#include "core/settings/StorageStatus.h"
#include "recording/processor/GatheredWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qv {

OpenResult classifyOpenError(int error) {
    OpenResult r;
    r.error = error;
    switch (error) {
        case EEXIST:
            // A taken name is an outcome of its own without a text, so the caller can tell it from
            // a real failure.
            r.outcome = OpenOutcome::NameTaken;
            return r;
        case ENOENT:
        case ENOTDIR:
            r.text = "Path Not Found";
            break;
        case EACCES:
        case EPERM:
        case EMFILE:
        case ENFILE:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            r.text = "File Open Failed";
            break;
        case ENODEV:
        case ENXIO:
            r.text = "Invalid Drive";
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            r.text = "Insufficient Space";
            break;
        case ENAMETOOLONG:
            r.text = "File Name Too Long";
            break;
        default:
            r.text = "Record Error";
            break;
    }
    r.outcome = OpenOutcome::Failed;
    return r;
}

RecordFileSet::~RecordFileSet() { closeAll(); }

OpenResult RecordFileSet::open(int kind, const std::string& nativePath) {
    // A kind that is already open is refused, because resetting its entry would lose the open
    // descriptor.
    if (!isValidKind(kind) || files_[kind].fd >= 0) return classifyOpenError(EINVAL);
    int fd = -1;
    do {
        // O_EXCL makes the open fail with EEXIST when the name exists, so an earlier file is not
        // overwritten.
        fd = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return classifyOpenError(errno);
    files_[kind] = Entry{};
    files_[kind].fd = fd;
    files_[kind].path = nativePath;
    return OpenResult{OpenOutcome::Opened, 0, {}};
}

bool RecordFileSet::isOpen(int kind) const { return isValidKind(kind) && files_[kind].fd >= 0; }

bool RecordFileSet::anyOpen() const {
    for (const Entry& e : files_) {
        if (e.fd >= 0) return true;
    }
    return false;
}

int RecordFileSet::write(int kind, std::span<const std::span<const uint8_t>> parts) {
    if (!isOpen(kind)) return EBADF;
    Entry& e = files_[kind];
    size_t total = 0;
    for (const auto& part : parts) total += part.size();
    // A record is held whole or not at all: one that would pass the limit goes out at once,
    // together with everything held before it.
    if (holding_ && static_cast<size_t>(e.heldBytes) + total <= kHeldBytes) {
        for (const auto& part : parts) hold(e, part);
        // Marks where this record ends among the held bytes: records of 100 and 50 bytes leave the
        // marks 100 and 150, which a failed write uses to find the last whole record.
        if (total > 0) e.heldEnds.push_back(e.heldBytes);
        e.size += static_cast<int64_t>(total);
        return 0;
    }
    return writeThrough(e, parts);
}

void RecordFileSet::hold(Entry& e, std::span<const uint8_t> part) {
    if (part.empty()) return;
    e.heldBytes += static_cast<int64_t>(part.size());
    // Compared as addresses, not as pointers into one array: the part may come from anywhere.
    const auto at = reinterpret_cast<uintptr_t>(part.data());
    const Loan* loan = nullptr;
    for (const Loan& l : loans_) {
        const auto lentBegin = reinterpret_cast<uintptr_t>(l.bytes.data());
        const uintptr_t lentEnd = lentBegin + l.bytes.size();
        // The length is compared with the room left in the loan, which avoids an address sum that
        // could wrap around.
        if (l.owner && part.size() >= kLentPartBytes && at >= lentBegin && at <= lentEnd &&
            part.size() <= lentEnd - at) {
            loan = &l;
            break;
        }
    }
    if (loan != nullptr) {
        // A part that starts where the last lent piece ends extends that piece, so both take one
        // entry in the gathered write.
        if (!e.held.empty() && e.held.back().data != nullptr && e.held.back().data + e.held.back().size == part.data()) {
            e.held.back().size += part.size();
        } else {
            e.held.push_back(HeldPiece{part.data(), 0, part.size()});
        }
        // Holding the owner keeps the lent bytes alive until releaseHeld(). Consecutive parts of
        // one message add it once.
        if (e.owners.empty() || e.owners.back() != loan->owner) e.owners.push_back(loan->owner);
        return;
    }
    // Copied bytes are noted by offset, not by pointer, because the buffer may move as it grows.
    if (e.held.empty() || e.held.back().data != nullptr) e.held.push_back(HeldPiece{nullptr, e.copies.size(), 0});
    e.copies.insert(e.copies.end(), part.begin(), part.end());
    e.held.back().size += part.size();
}

void RecordFileSet::releaseHeld(Entry& e) {
    e.held.clear();
    e.copies.clear();
    e.owners.clear();
    e.heldBytes = 0;
    e.heldEnds.clear();
}

int64_t RecordFileSet::heldBytes(int kind) const { return isValidKind(kind) ? files_[kind].heldBytes : 0; }

int RecordFileSet::drain(int kind) {
    if (!isOpen(kind) || files_[kind].heldBytes == 0) return 0;
    return writeThrough(files_[kind], {});
}

int RecordFileSet::writeThrough(Entry& e, std::span<const std::span<const uint8_t>> parts) {
    std::vector<iovec>& io = pieces_;
    io.clear();
    for (const HeldPiece& piece : e.held) {
        // Offsets become pointers only here, where the copy buffer no longer grows before the
        // write.
        const uint8_t* data = piece.data != nullptr ? piece.data : e.copies.data() + piece.offset;
        io.push_back(iovec{const_cast<uint8_t*>(data), piece.size});
    }
    for (const auto& part : parts) {
        if (part.empty()) continue;
        io.push_back(iovec{const_cast<uint8_t*>(part.data()), part.size()});
    }
    int64_t total = 0;
    for (const iovec& v : io) total += static_cast<int64_t>(v.iov_len);
    // Whatever happens below, nothing stays held: it is in the file or lost with the failure. A
    // failure keeps the held records that got in whole and cuts the file back after the last.
    const auto lose = [&](int error, int64_t done) {
        int64_t keep = 0;
        // With record ends at 100, 150 and 230 and 180 bytes written, keep becomes 150. The parts
        // passed in directly have no mark, so a failure among them keeps just the held records.
        for (int64_t end : e.heldEnds) {
            if (end <= done) keep = end;
        }
        // ftruncate leaves the file offset where it was; without the seek, the next write would
        // leave a gap of zeros.
        if (done > keep && ::ftruncate(e.fd, e.written + keep) == 0) ::lseek(e.fd, e.written + keep, SEEK_SET);
        releaseHeld(e);
        e.written += keep;
        e.size = e.written;
        return error;
    };
    if (gate_ && total > 0) gate_(static_cast<size_t>(total));
    if (refusal_ && total > 0) {
        // A refusal comes before any byte is written, so everything held is dropped and the file
        // stays as it was.
        if (const int refused = refusal_(e.path); refused != 0) return lose(refused, 0);
    }
    int64_t done = 0;
    if (const int error = writeGathered(e.fd, io, done); error != 0) return lose(error, done);
    releaseHeld(e);
    e.written += total;
    e.size = e.written;
    return 0;
}

int64_t RecordFileSet::size(int kind) const { return isValidKind(kind) ? files_[kind].size : 0; }
int64_t RecordFileSet::flushedSize(int kind) const { return isValidKind(kind) ? files_[kind].flushed : 0; }

PendingFlush RecordFileSet::takeFlush(int kind) {
    if (!isOpen(kind)) return {};
    Entry& e = files_[kind];
    e.flushed = e.size;
    return PendingFlush::of(e.fd);
}

PendingFlush PendingFlush::of(int fd) {
    // The duplicate refers to the same open file, so it can still be synced after the set has
    // closed its own descriptor.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        ::fdatasync(fd);
        // The sync has been done on the spot, so the caller gets an empty flush with nothing left
        // to run.
        return {};
    }
    return PendingFlush(own);
}

PendingFlush::~PendingFlush() {
    if (fd_ >= 0) ::close(fd_);
}

PendingFlush& PendingFlush::operator=(PendingFlush&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void PendingFlush::run(const Sync& sync) {
    if (fd_ < 0) return;
    if (sync) {
        sync(fd_);
    } else {
        ::fdatasync(fd_);
    }
    ::close(fd_);
    // Clearing the descriptor makes a second run do nothing and keeps the destructor from closing
    // it again.
    fd_ = -1;
}

void RecordFileSet::closeAll() {
    for (Entry& e : files_) {
        if (e.fd < 0) continue;
        // Held records must reach the file before its size is measured, or a file could be judged
        // too small and removed without them.
        writeThrough(e, {});
        struct stat st {};
        const bool sized = ::fstat(e.fd, &st) == 0;
        ::close(e.fd);
        // When the size could not be read, the file is kept.
        if (sized && st.st_size < kMinKeptFileSize && !e.path.empty()) ::unlink(e.path.c_str());
        e = Entry{};
    }
}

void RecordFileSet::discardAll() {
    for (Entry& e : files_) {
        if (e.fd < 0) continue;
        ::close(e.fd);
        if (!e.path.empty()) ::unlink(e.path.c_str());
        e = Entry{};
    }
}

bool RecordFileSet::cutBack(int kind, int64_t size) {
    if (!isOpen(kind)) return false;
    Entry& e = files_[kind];
    // Held bytes lie after the written ones and are dropped whatever the target. With 1000 written
    // and 200 held, a cut to 1100 leaves 1000 and succeeds without touching the file, while a cut
    // to 600 truncates it.
    releaseHeld(e);
    e.size = e.written;
    if (size < 0 || size >= e.written) return true;
    if (::ftruncate(e.fd, size) != 0 || ::lseek(e.fd, size, SEEK_SET) != size) return false;
    e.written = e.size = size;
    // The flushed mark may not lie beyond the new end: 800 flushed and a cut to 600 give 600.
    e.flushed = std::min(e.flushed, size);
    return true;
}

}  // namespace qv
