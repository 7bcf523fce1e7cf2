/*
 * Runs one TCP port for a single peer without blocking: bytes read from the connection pass
 * through framer_ and come out as whole messages, and queued blocks leave in order through
 * gathered writes. listen() comes first, then acceptWaiting() supplies the connection that reading
 * and writing work on. Both of these close the connection themselves when it fails, so the caller
 * only sees false. Closing resets the framing and the count of bytes sent from the front block but
 * keeps the queue, so unsent blocks wait for the next connection.
 */
#include "standins/sonar/StandinPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::standin {

StandinPort::~StandinPort() { close(); }

void StandinPort::close() {
    closeConnection();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    port_ = 0;
}

bool StandinPort::listen(const std::string& address, std::uint16_t port, std::string& error) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        close();
        return false;
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 5) != 0) {
        // The text is built before close(), which may change errno.
        error = std::string("cannot listen on port ") + std::to_string(port) + ": " + std::strerror(errno);
        close();
        return false;
    }
    // With port 0 the system picks the port, so the bound address is read back to learn the number
    // that port() reports.
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return true;
}

bool StandinPort::acceptWaiting() {
    // The listener does not block, so this returns at once with -1 when nobody waits.
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    // The old connection goes only once a new one is in hand; a failed accept leaves it working.
    // Its half-received message is cleared too, so it cannot run into the new peer's bytes.
    closeConnection();
    conn_ = fd;
    int one = 1;
    ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++accepted_;
    return true;
}

void StandinPort::closeConnection() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
    framer_.clear();
    sentOfFront_ = 0;  // a message cut by the close goes again from its start
    refusedSince_.reset();
}

void StandinPort::push(Block block) {
    // The size is taken before the block is moved from.
    queuedBytes_ += block.bytes().size();
    outgoing_.push_back(std::move(block));
}

StandinPort::Unsent StandinPort::unsent(int subsystem) const {
    Unsent u;
    const Block* last = nullptr;  // the subsystem's block before, in order
    for (const Block& b : outgoing_) {
        if (b.tag.subsystem != subsystem) continue;
        ++u.messages;
        u.bytes += b.bytes().size();
        // A ping has begun if the block before it in the queue, or for the first block the last
        // message wholly sent, carries the same number. With ping 7 sent last and 7, 7, 8, 8
        // queued, messages is 4 and pings is 1. The 64-bit -1 in lastTaken_ equals no 32-bit ping
        // number, so ping 0 counts as new at the start.
        const bool begun = last ? last->tag.ping == b.tag.ping
                                : subsystem >= 0 && subsystem < 256 && lastTaken_[subsystem] == b.tag.ping;
        if (!begun) ++u.pings;
        last = &b;
    }
    return u;
}

bool StandinPort::stalledFor(std::int64_t ms) const {
    return refusedSince_ && std::chrono::steady_clock::now() - *refusedSince_ >= std::chrono::milliseconds(ms);
}

void StandinPort::dropOutput() {
    outgoing_.clear();
    sentOfFront_ = 0;
    queuedBytes_ = 0;
}

bool StandinPort::readMessages(std::vector<std::vector<std::uint8_t>>& out) {
    if (conn_ < 0) return false;
    std::uint8_t buf[65536];
    std::vector<std::uint8_t> received;
    for (;;) {
        ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
        if (n > 0) {
            received.insert(received.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Reached on a read error and also when recv returns 0, the peer's orderly end.
        closeConnection();
        return false;
    }
    if (!framer_.append(received, out)) {
        closeConnection();
        return false;
    }
    return true;
}

bool StandinPort::writeQueued() {
    // Every queued message in one call (as many as one call takes): a sonar's link sends what
    // it has made, not one system call per ping.
    constexpr std::size_t kPartsPerSend = 64;
    iovec parts[kPartsPerSend];
    while (conn_ >= 0 && !outgoing_.empty()) {
        std::size_t count = 0;
        for (auto it = outgoing_.begin(); it != outgoing_.end() && count < kPartsPerSend; ++it, ++count) {
            const auto& bytes = it->bytes();
            // Only the front block can be partly sent: with 100 of its 300 bytes gone, the first
            // part starts at byte 100 and is 200 long.
            const std::size_t skip = count == 0 ? sentOfFront_ : 0;
            parts[count] = iovec{const_cast<std::uint8_t*>(bytes.data()) + skip, bytes.size() - skip};
        }
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::sendmsg(conn_, &m, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Only the first refusal sets the time, so stalledFor() measures the whole stall.
                // A full buffer is no failure, hence true.
                if (!refusedSince_) refusedSince_ = std::chrono::steady_clock::now();
                return true;
            }
            closeConnection();
            return false;
        }
        if (n > 0) refusedSince_.reset();
        auto left = static_cast<std::size_t>(n);
        // Whole messages sent leave the queue (an empty one with them); a cut one stays in front.
        while (!outgoing_.empty()) {
            // With blocks of 300 and 200 bytes, 100 already sent and n = 250, the first needs 200
            // and leaves the queue; the other 50 become sentOfFront_ of the second.
            const std::size_t frontLeft = outgoing_.front().bytes().size() - sentOfFront_;
            if (left < frontLeft) {
                sentOfFront_ += left;
                break;
            }
            left -= frontLeft;
            // This refers into the front block, so it is used before pop_front().
            const Tag& taken = outgoing_.front().tag;
            if (taken.subsystem >= 0 && taken.subsystem < 256) lastTaken_[taken.subsystem] = taken.ping;
            queuedBytes_ -= outgoing_.front().bytes().size();
            outgoing_.pop_front();
            sentOfFront_ = 0;
        }
    }
    return true;
}

}  // namespace qv::standin
