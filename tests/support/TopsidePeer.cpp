/*
 * Acts as a client on up to two TCP connections and keeps what arrives for tests to look at.
 * connect opens the sockets and starts a thread; loop polls them, and readSide adds each chunk to
 * the raw text and, through the framer, to the list of whole messages. mutex_ guards the
 * descriptors and what was received, so the queries return copies or counts. ask builds on this:
 * it sends a request with a keep-alive behind it and looks for the answer ahead of the
 * keep-alive's reply.
 */
#include "tests/support/TopsidePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/messages/SonarMessageHeader.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace qv::test {

TopsidePeer::TopsidePeer(uint16_t commandPort, uint16_t dataPort, std::string host) : host_(std::move(host)) {
    sides_[0].port = commandPort;
    sides_[1].port = dataPort;
}

TopsidePeer::~TopsidePeer() { close(); }

// An earlier connection is closed first, so a peer can reconnect; messages and raw text from
// before stay until clear(). The thread starts only when every wanted port is connected, and a
// failure closes the ones already open.
bool TopsidePeer::connect() {
    close();
    for (Side& side : sides_) {
        if (side.port == 0) continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(side.port);
        ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            close();
            return false;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(mutex_);
        side.fd = fd;
    }
    running_.store(true);
    thread_ = std::thread([this] { loop(); });
    return true;
}

// Joins before taking mutex_, which loop needs to finish its round; the other way round could
// deadlock. Clearing the framer drops a half-received message, so it cannot run into the bytes of
// the next connection.
void TopsidePeer::close() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    for (Side& side : sides_) {
        if (side.fd >= 0) ::close(side.fd);
        side.fd = -1;
        side.framer.clear();
    }
}

void TopsidePeer::closePort(PeerPort port) {
    std::lock_guard lock(mutex_);
    Side& side = sides_[static_cast<int>(port)];
    if (side.fd >= 0) ::close(side.fd);
    side.fd = -1;
}

bool TopsidePeer::connected(PeerPort port) const {
    std::lock_guard lock(mutex_);
    return sides_[static_cast<int>(port)].fd >= 0;
}

void TopsidePeer::loop() {
    while (running_.load()) {
        pollfd fds[2];
        {
            std::lock_guard lock(mutex_);
            // poll skips negative descriptors, which leaves out paused and closed sides. Its 20 ms
            // limit bounds the wait before a pause, a resume or a stop is noticed.
            for (int i = 0; i < 2; ++i) fds[i] = {sides_[i].paused.load() ? -1 : sides_[i].fd, POLLIN, 0};
        }
        ::poll(fds, 2, 20);
        // poll ran without the lock, so a side may have been closed meanwhile; hence the
        // descriptor is compared again before reading.
        std::lock_guard lock(mutex_);
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && sides_[i].fd == fds[i].fd)
                readSide(sides_[i]);
    }
}

void TopsidePeer::readSide(Side& side) {
    uint8_t buffer[65536];
    // Must not block, as the caller holds mutex_. Zero means the peer has closed; an empty socket
    // or an interrupt is left to the next round, and other errors close the side.
    const ssize_t n = ::recv(side.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        ::close(side.fd);
        side.fd = -1;
        return;
    }
    side.raw.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    side.framer.append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), side.messages);
}

void TopsidePeer::send(PeerPort port, uint16_t type, uint8_t commandType, std::span<const uint8_t> body,
                       standin::WireFields fields) {
    const std::vector<uint8_t> bytes = standin::wireMessage(type, commandType, body, fields);
    sendRaw(port, bytes);
}

void TopsidePeer::sendWord(PeerPort port, uint16_t type, uint8_t commandType, int32_t word, standin::WireFields fields) {
    uint8_t body[4];
    std::memcpy(body, &word, sizeof word);
    send(port, type, commandType, body, fields);
}

// Copies the descriptor and sends without the lock: a send that blocks on a full buffer would
// otherwise keep loop from reading. With an unconnected port or a failed send it returns without
// telling the caller.
void TopsidePeer::sendRaw(PeerPort port, std::span<const uint8_t> bytes) {
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        fd = sides_[static_cast<int>(port)].fd;
    }
    if (fd < 0) return;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::vector<standin::ReceivedMessage> TopsidePeer::received(PeerPort port) const {
    std::lock_guard lock(mutex_);
    return sides_[static_cast<int>(port)].messages;
}

size_t TopsidePeer::receivedCount(PeerPort port, int type) const {
    std::lock_guard lock(mutex_);
    const auto& m = sides_[static_cast<int>(port)].messages;
    if (type < 0) return m.size();
    return static_cast<size_t>(std::count_if(m.begin(), m.end(), [&](const auto& r) { return r.type() == type; }));
}

std::string TopsidePeer::rawText(PeerPort port) const {
    std::lock_guard lock(mutex_);
    return sides_[static_cast<int>(port)].raw;
}

void TopsidePeer::clear() {
    std::lock_guard lock(mutex_);
    for (Side& side : sides_) {
        side.messages.clear();
        side.raw.clear();
    }
}

standin::ReceivedMessage TopsidePeer::last(PeerPort port, uint16_t type) const {
    std::lock_guard lock(mutex_);
    const auto& m = sides_[static_cast<int>(port)].messages;
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (it->type() == type) return *it;
    return {};
}

// Take already from receivedCount before sending the request: with 2, the third message of the
// type ends the wait.
bool TopsidePeer::waitFor(PeerPort port, uint16_t type, size_t already, int64_t timeoutMs) const {
    return waitUntil([&] { return receivedCount(port, type) > already; }, timeoutMs);
}

std::optional<standin::ReceivedMessage> TopsidePeer::ask(uint16_t type, uint8_t commandType,
                                                         std::span<const uint8_t> body, standin::WireFields fields) {
    const size_t before = receivedCount(PeerPort::Command);
    send(PeerPort::Command, type, commandType, body, fields);
    // A new number for each call, so a late reply to an earlier keep-alive is not taken for this
    // one's.
    const int32_t counter = ++askCounter_;
    sendWord(PeerPort::Command, 41, 1, counter);  // a keep-alive query on channel 0
    auto isMarker = [counter](const standin::ReceivedMessage& m) {
        if (m.type() != 41) return false;
        if (m.commandType() == 3) return true;  // refused where keep-alives are not permitted
        int32_t word = 0;
        if (m.body().size() >= 4) std::memcpy(&word, m.body().data(), 4);
        return word == counter;
    };
    std::optional<standin::ReceivedMessage> answer;
    const bool done = waitUntil([&] {
        // Each try rescans from before, so clear() must not run meanwhile. The first message ahead
        // of the marker whose session is not 250 is the answer. If the marker comes first, the
        // result is empty; a timeout also gives an empty result, but with a test failure.
        const std::vector<standin::ReceivedMessage> all = received(PeerPort::Command);
        for (size_t i = before; i < all.size(); ++i) {
            if (isMarker(all[i])) return true;
            if (!answer && all[i].session() != 250) answer = all[i];
        }
        answer.reset();
        return false;
    });
    if (!done) {
        ADD_FAILURE() << "the keep-alive behind a request of type " << type << " was not answered";
        return std::nullopt;
    }
    return answer;
}

std::optional<standin::ReceivedMessage> TopsidePeer::askWord(uint16_t type, uint8_t commandType, int32_t word,
                                                             standin::WireFields fields) {
    uint8_t body[4];
    std::memcpy(body, &word, sizeof word);
    return ask(type, commandType, body, fields);
}

// Takes effect at the next round of loop; unread bytes then wait in the socket's buffer.
void TopsidePeer::pauseReading(PeerPort port, bool paused) { sides_[static_cast<int>(port)].paused.store(paused); }

}  // namespace qv::test
