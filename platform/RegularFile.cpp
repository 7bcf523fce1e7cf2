#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace qv::platform {

namespace {

// Named once per path: a palette or tag file is read again on every redraw or reload, a log
// written on every save.
enum class Use { Read, Write };

void nameRefused(const std::string& path, const char* why, Use use) {
    static std::mutex mutex;
    static std::set<std::string> named;
    {
        std::lock_guard lock(mutex);
        if (named.size() < 1024 && !named.insert(path).second) return;
    }
    std::fprintf(stderr, "%s is %s, not a regular file: it is left alone and %s.\n", path.c_str(), why,
                 use == Use::Read ? "treated as missing" : "not written");
}

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "of another kind";
}

void set(FileOpen* outcome, FileOpen value) {
    if (outcome) *outcome = value;
}

// The outcome of an open() that failed with `error`.
FileOpen openFailure(const std::string& nativePath, int error, Use use) {
    // A device with nothing behind it does not even open, nor does a FIFO opened to write
    // with no reader: refused all the same.
    if (error == ENXIO || error == ENODEV) {
        nameRefused(nativePath, use == Use::Read ? "a device that does not open" : "a device or FIFO that does not open",
                    use);
        return FileOpen::NotRegular;
    }
    // Only a writer opens without following a link: one put there meanwhile.
    if (error == ELOOP && use == Use::Write) {
        nameRefused(nativePath, "a symbolic link", use);
        return FileOpen::NotRegular;
    }
    return error == ENOENT || error == ENOTDIR ? FileOpen::Missing : FileOpen::Failed;
}

// The descriptor opened without blocking, kept when it is a regular file and made to block
// again (reads and writes then wait for the disk as usual); -1 (closed, errno set) otherwise.
int keepIfRegular(int fd, const std::string& nativePath, FileOpen* outcome, Use use) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        set(outcome, FileOpen::Failed);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        set(outcome, FileOpen::NotRegular);
        nameRefused(nativePath, kindOf(st.st_mode), use);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        set(outcome, FileOpen::Failed);
        errno = error;
        return -1;
    }
    set(outcome, FileOpen::Ok);
    return fd;
}

std::FILE* streamOf(int fd, const char* mode, FileOpen* outcome) {
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int error = errno;
        ::close(fd);
        set(outcome, FileOpen::Failed);
        errno = error;
    }
    return f;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int openRegularFile(const std::string& nativePath, FileOpen* outcome) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        set(outcome, openFailure(nativePath, error, Use::Read));
        errno = error;
        return -1;
    }
    return keepIfRegular(fd, nativePath, outcome, Use::Read);
}

std::FILE* openRegularStream(const std::string& nativePath, FileOpen* outcome) {
    return streamOf(openRegularFile(nativePath, outcome), "rb", outcome);
}

FileOpen readRegularFile(const std::string& nativePath, std::string& out, std::size_t maxBytes) {
    out.clear();
    FileOpen outcome = FileOpen::Failed;
    const int fd = openRegularFile(nativePath, &outcome);
    if (fd < 0) return outcome;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) <= maxBytes)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            outcome = FileOpen::Failed;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            outcome = FileOpen::Failed;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (outcome != FileOpen::Ok) out.clear();
    return outcome;
}

int openRegularFileToAppend(const std::string& nativePath, FileOpen* outcome, bool* created) {
    if (created) *created = false;
    // Something other than a file is not even opened: a device may act on an open. Nor is a
    // link: logs are appended to in folders others may write, and a link there would carry the
    // lines into whatever file it names.
    struct stat st {};
    if (::lstat(nativePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        nameRefused(nativePath, S_ISLNK(st.st_mode) ? "a symbolic link" : kindOf(st.st_mode), Use::Write);
        set(outcome, FileOpen::NotRegular);
        errno = EINVAL;
        return -1;
    }
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(nativePath.c_str(), kFlags);
        bool made = false;
        if (fd < 0 && errno == ENOENT) {
            // Made here, or found made meanwhile: then opened again as an existing file.
            fd = ::open(nativePath.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) {
            const int error = errno;
            set(outcome, openFailure(nativePath, error, Use::Write));
            errno = error;
            return -1;
        }
        fd = keepIfRegular(fd, nativePath, outcome, Use::Write);
        if (fd >= 0 && created) *created = made;
        return fd;
    }
    set(outcome, FileOpen::Failed);
    errno = EEXIST;
    return -1;
}

std::FILE* openRegularStreamToAppend(const std::string& nativePath, FileOpen* outcome, bool* created) {
    return streamOf(openRegularFileToAppend(nativePath, outcome, created), "ab", outcome);
}

bool isReplaceable(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    nameRefused(nativePath, kindOf(st.st_mode), Use::Write);
    return false;
}

FileReplacement::FileReplacement(std::string nativePath) : path_(std::move(nativePath)) {
    if (!isReplaceable(path_)) {
        fail(EINVAL, FileOpen::NotRegular);
        return;
    }
    temp_ = path_ + ".XXXXXX";
    // A new name of its own (O_EXCL): nothing that is there is ever opened.
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        fail(error, error == ENOENT || error == ENOTDIR ? FileOpen::Missing : FileOpen::Failed);
        return;
    }
    struct stat st {};
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd_, mode) != 0) fail(errno);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::fail(int error, FileOpen outcome) {
    if (outcome_ != FileOpen::Ok) return;
    outcome_ = outcome;
    error_ = error != 0 ? error : EIO;
}

bool FileReplacement::write(std::string_view bytes) {
    if (!ok() || fd_ < 0) return false;
    if (!writeAll(fd_, bytes)) fail(errno);
    return ok();
}

bool FileReplacement::close() {
    if (fd_ < 0) return ok();
    if (ok() && ::fdatasync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    return ok();
}

bool FileReplacement::commit() {
    if (committed_) return true;
    if (!close()) return false;
    // Asked again: something other than a file put there meanwhile is left alone too.
    if (!isReplaceable(path_)) {
        fail(EINVAL, FileOpen::NotRegular);
        return false;
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        fail(errno);
        return false;
    }
    committed_ = true;
    return true;
}

bool replaceFile(const std::string& nativePath, std::string_view bytes, FileOpen* outcome) {
    FileReplacement file(nativePath);
    const bool done = file.write(bytes) && file.commit();
    set(outcome, file.outcome());
    if (!done) errno = file.error();
    return done;
}

bool copyRegularFile(const std::string& fromNativePath, const std::string& toNativePath) {
    const int in = openRegularFile(fromNativePath);
    if (in < 0) return false;
    FileReplacement out(toNativePath);
    char buf[65536];
    bool ok = out.ok();
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(std::string_view(buf, static_cast<size_t>(n)));
    }
    ::close(in);
    return ok && out.commit();
}

}  // namespace qv::platform
