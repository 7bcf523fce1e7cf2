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

// Named once per path: a palette or tag file is read again on every redraw or reload.
void nameRefused(const std::string& path, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> named;
    {
        std::lock_guard lock(mutex);
        if (named.size() < 1024 && !named.insert(path).second) return;
    }
    std::fprintf(stderr, "%s is %s, not a regular file: it is left alone and treated as missing.\n", path.c_str(), why);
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

}  // namespace

int openRegularFile(const std::string& nativePath, FileOpen* outcome) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        set(outcome, error == ENOENT || error == ENOTDIR ? FileOpen::Missing : FileOpen::Failed);
        // A device with nothing behind it does not even open; it is refused all the same.
        if (error == ENXIO || error == ENODEV) {
            set(outcome, FileOpen::NotRegular);
            nameRefused(nativePath, "a device that does not open");
        }
        errno = error;
        return -1;
    }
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
        nameRefused(nativePath, kindOf(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // A regular file: reads wait for the disk as usual from here on.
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

std::FILE* openRegularStream(const std::string& nativePath, FileOpen* outcome) {
    const int fd = openRegularFile(nativePath, outcome);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        set(outcome, FileOpen::Failed);
        errno = error;
    }
    return f;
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

bool isReplaceable(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    nameRefused(nativePath, kindOf(st.st_mode));
    return false;
}

bool copyRegularFile(const std::string& fromNativePath, const std::string& toNativePath) {
    const int in = openRegularFile(fromNativePath);
    if (in < 0) return false;
    // The target is written, never read: a FIFO there must not stop the copy either.
    const int out = ::open(toNativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    struct stat st {};
    bool ok = out >= 0 && ::fstat(out, &st) == 0 && S_ISREG(st.st_mode);
    if (out >= 0 && !ok) nameRefused(toNativePath, kindOf(st.st_mode));
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    return ok;
}

}  // namespace qv::platform
