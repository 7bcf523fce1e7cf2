#pragma once
// Writes a list of pieces to a file descriptor in as few calls as the system allows: writev
// takes at most IOV_MAX pieces a call and may write fewer bytes than asked (a signal, a disk
// filling up), so the list is resumed where the last call stopped, inside a piece if need be.

#include <sys/uio.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// The pieces, in order, through writeVector(const iovec*, int count) (writev's contract: bytes
// written, or -1 with errno). The pieces are changed as they are written. 0 once every byte is
// written, else the errno of the failure (EIO when nothing could be written); written counts
// the bytes that got through either way.
template <class WriteVector>
int writeGatheredWith(WriteVector&& writeVector, std::span<iovec> pieces, int64_t& written) {
    written = 0;
    size_t first = 0;
    for (;;) {
        while (first < pieces.size() && pieces[first].iov_len == 0) ++first;
        if (first == pieces.size()) return 0;
        size_t count = pieces.size() - first;
        if (count > IOV_MAX) count = IOV_MAX;
        const ssize_t n = writeVector(pieces.data() + first, static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno != 0 ? errno : EIO;
        }
        if (n == 0) return EIO;
        written += n;
        auto left = static_cast<size_t>(n);
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first].iov_len;
            ++first;
        }
        if (left > 0) {
            // More than was asked for: no writev does that; stop rather than run past the list.
            if (first == pieces.size()) return EIO;
            pieces[first].iov_base = static_cast<uint8_t*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
}

// writeGatheredWith through ::writev on fd.
int writeGathered(int fd, std::span<iovec> pieces, int64_t& written);

}  // namespace qv
