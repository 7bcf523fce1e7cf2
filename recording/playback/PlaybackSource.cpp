/*
 * Hands out the bytes of a recorded file, or of a block of memory, in order, either copied into
 * the caller's space or lent in place. For a file both ways draw on one window of the buffer,
 * head_ to tail_, and fill refills it only once it is used up. A lent piece may therefore be
 * shorter than asked long before the end; only an empty one means the data is over.
 */
#include "recording/playback/PlaybackSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/RegularFile.h"

namespace qv {

bool PlaybackFile::open(const std::string& nativePath) {
    close();
    // Without blocking: opening a FIFO (or a device) for reading would wait for a writer and
    // hold the displayBus worker; anything but a regular file is refused below.
    const int fd = platform::openRegularFile(nativePath);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        // Closing can overwrite errno, and the caller is promised the reason of the failed fstat.
        errno = saved;
        return false;
    }
    fd_ = fd;
    size_ = static_cast<int64_t>(st.st_size);
    ended_ = false;
    buffer_.resize(kBufferSize);
    head_ = tail_ = 0;
    return true;
}

void PlaybackFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    ended_ = false;
    head_ = tail_ = 0;
}

bool PlaybackFile::fill() {
    // Unread bytes stay in place; reading now would overwrite them.
    if (head_ != tail_) return true;
    if (fd_ < 0 || ended_) return false;
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ended_ = true;  // end of file or a read error: the file is over either way
        return false;
    }
    head_ = 0;
    tail_ = static_cast<size_t>(n);
    return true;
}

size_t PlaybackFile::read(std::span<uint8_t> into) {
    size_t done = 0;
    // With 30 bytes left in the buffer and 100 wanted, this copies 30, refills and copies 70.
    while (done < into.size() && fill()) {
        const size_t take = std::min(into.size() - done, tail_ - head_);
        std::memcpy(into.data() + done, buffer_.data() + head_, take);
        head_ += take;
        done += take;
    }
    return done;
}

std::span<const uint8_t> PlaybackFile::borrow(size_t most) {
    if (most == 0 || !fill()) return {};
    const size_t take = std::min(most, tail_ - head_);
    const std::span<const uint8_t> piece(buffer_.data() + head_, take);
    head_ += take;
    return piece;
}

size_t MemoryPlaybackSource::read(std::span<uint8_t> into) {
    // at_ never passes the end, so the subtraction cannot wrap.
    const size_t take = std::min(into.size(), bytes_.size() - at_);
    if (take > 0) std::memcpy(into.data(), bytes_.data() + at_, take);
    at_ += take;
    return take;
}

std::span<const uint8_t> MemoryPlaybackSource::borrow(size_t most) {
    const std::span<const uint8_t> piece = bytes_.subspan(at_, std::min(most, bytes_.size() - at_));
    at_ += piece.size();
    return piece;
}

}  // namespace qv
