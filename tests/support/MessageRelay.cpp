/*
 * Runs the relay on one background thread: loop() polls the listener and both ends of the current
 * pair, then either takes a new connection or lets pass() move one chunk, and closes the pair when
 * an end stops. The descriptors belong to that thread once it starts, and the destructor touches
 * them only after the join, so they need no lock. mutex_ is there for messages_, which a test
 * reads from its own thread.
 */
#include "tests/support/MessageRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv::test {

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// send may take less than it is given, so the rest is offered again: of 65536 bytes with 40000
// taken, the next call gets 25536. MSG_NOSIGNAL turns a write to a closed peer into an error
// instead of a SIGPIPE.
bool sendAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

MessageRelay::MessageRelay(uint16_t targetPort) : targetPort_(targetPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(0);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 4) == 0) {
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    // Started last, because loop() reads listener_ at once.
    thread_ = std::thread([this] { loop(); });
}

MessageRelay::~MessageRelay() {
    running_.store(false);
    thread_.join();
    closePair();
    if (listener_ >= 0) ::close(listener_);
}

std::vector<standin::ReceivedMessage> MessageRelay::messages(Direction direction) const {
    std::lock_guard lock(mutex_);
    return messages_[static_cast<int>(direction)];
}

void MessageRelay::closePair() {
    for (int* fd : {&client_, &target_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    for (standin::MessageFramer& f : framers_) f.clear();
}

bool MessageRelay::pass(int from, int to, Direction direction) {
    uint8_t buffer[65536];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    // Sent before it is recorded and outside the lock, so a slow receiver does not hold up
    // messages(), and a chunk whose sending failed is not framed.
    if (!sendAll(to, buffer, static_cast<size_t>(n))) return false;
    std::lock_guard lock(mutex_);
    const int d = static_cast<int>(direction);
    framers_[d].append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), messages_[d]);
    return true;
}

void MessageRelay::loop() {
    while (running_.load()) {
        // poll ignores negative descriptors, so without a pair only the listener is watched.
        pollfd fds[3] = {{listener_, POLLIN, 0}, {client_, POLLIN, 0}, {target_, POLLIN, 0}};
        // The timeout bounds how long an idle loop takes to notice running_ turning false, which
        // the destructor's join waits for.
        if (::poll(fds, 3, 50) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) continue;
            closePair();
            const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(targetPort_);
            if (::connect(target, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                // Nobody at the target yet: the program on this side tries again.
                ::close(target);
                ::close(accepted);
                continue;
            }
            int one = 1;
            for (int fd : {accepted, target}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            client_ = accepted;
            target_ = target;
            connections_.fetch_add(1);
            // The other two revents belong to the pair just closed, so this turn ends here.
            continue;
        }
        bool alive = true;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) alive = pass(client_, target_, Direction::ToTarget);
        if (alive && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            alive = pass(target_, client_, Direction::FromTarget);
        if (!alive) closePair();
    }
}

}  // namespace qv::test
