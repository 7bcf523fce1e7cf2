// Arbitrary bytes from a peer through the framed reader reading a socket: whatever arrives,
// every result must be a whole message within the capacity, 0 or -1.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/messages/SonarMessageHeader.h"
#include "common/net/FramedMessageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;  // stays within one socket buffer
    // The first byte picks the reader's capacity, 16..4096.
    const int capacity = 16 + data[0] * 16;
    ++data;
    --size;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    if (size > 0 && ::write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    ::shutdown(fds[1], SHUT_WR);
    auto socket = qv::net::ESocket::adoptConnection(fds[0]);
    socket->setFailurePauseMs(0);
    socket->setReadCompletionTimeoutMs(0);
    qv::net::FramedMessageReader reader(static_cast<uint32_t>(capacity));
    for (size_t pass = 0; pass <= size; ++pass) {
        int n = reader.read(*socket);
        if (n > 0) {
            // A copy of the exact length, so a sanitizer sees any read past the message.
            const std::vector<uint8_t> message(reader.message(), reader.message() + n);
            qv::SonarMessageHeader h;
            std::memcpy(&h, message.data(), sizeof h);
            if (h.marker != qv::kMessageMarker || n > capacity ||
                static_cast<uint64_t>(n) != h.bodySize + uint64_t{qv::kMessageHeaderSize}) {
                std::abort();
            }
        } else if (n != -1 && n != 0) {
            std::abort();
        }
        if (!socket->hasConnection()) break;
        if (n == 0) break;  // nothing more waits: the whole input was consumed
    }
    ::close(fds[1]);
    return 0;
}
