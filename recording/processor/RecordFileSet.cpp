#include "recording/processor/RecordFileSet.h"

#include "core/settings/StorageStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace qv {

OpenResult classifyOpenError(int error) {
    OpenResult r;
    r.error = error;
    switch (error) {
        case EEXIST:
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
    if (!isValidKind(kind) || files_[kind].fd >= 0) return classifyOpenError(EINVAL);
    int fd = -1;
    do {
        fd = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return classifyOpenError(errno);
    files_[kind] = Entry{fd, nativePath, 0, 0};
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
    std::vector<iovec> io;
    io.reserve(parts.size());
    int64_t total = 0;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        io.push_back(iovec{const_cast<uint8_t*>(part.data()), part.size()});
        total += static_cast<int64_t>(part.size());
    }
    size_t first = 0;
    int64_t done = 0;
    while (first < io.size()) {
        const ssize_t n = ::writev(e.fd, io.data() + first, static_cast<int>(std::min<size_t>(io.size() - first, IOV_MAX)));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            // Keep the file a sequence of whole records: drop the part of this one that got in.
            if (done > 0 && ::ftruncate(e.fd, e.size) == 0) ::lseek(e.fd, e.size, SEEK_SET);
            return error;
        }
        if (n == 0) {
            if (done > 0 && ::ftruncate(e.fd, e.size) == 0) ::lseek(e.fd, e.size, SEEK_SET);
            return EIO;
        }
        done += n;
        size_t left = static_cast<size_t>(n);
        while (first < io.size() && left >= io[first].iov_len) {
            left -= io[first].iov_len;
            ++first;
        }
        if (left > 0) {
            io[first].iov_base = static_cast<uint8_t*>(io[first].iov_base) + left;
            io[first].iov_len -= left;
        }
    }
    e.size += total;
    return 0;
}

int64_t RecordFileSet::size(int kind) const { return isValidKind(kind) ? files_[kind].size : 0; }
int64_t RecordFileSet::flushedSize(int kind) const { return isValidKind(kind) ? files_[kind].flushed : 0; }

PendingFlush RecordFileSet::takeFlush(int kind) {
    if (!isOpen(kind)) return {};
    Entry& e = files_[kind];
    e.flushed = e.size;
    const int fd = ::fcntl(e.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        ::fdatasync(e.fd);
        return {};
    }
    return PendingFlush(fd);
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
    fd_ = -1;
}

void RecordFileSet::closeAll() {
    for (Entry& e : files_) {
        if (e.fd < 0) continue;
        struct stat st {};
        const bool sized = ::fstat(e.fd, &st) == 0;
        ::close(e.fd);
        if (sized && st.st_size < kMinKeptFileSize && !e.path.empty()) ::unlink(e.path.c_str());
        e = Entry{};
    }
}

int64_t freeDiskBytes(const std::string& nativePath) {
    struct statvfs vfs {};
    if (::statvfs(nativePath.c_str(), &vfs) != 0) return StorageStatus::kFolderNotFound;
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace qv
