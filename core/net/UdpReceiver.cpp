#include "core/net/UdpReceiver.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/NamedThread.h"

namespace qv::net {

int resolveUdpAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int result = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(&out, a->ai_addr, sizeof out);
            result = 0;
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

int openUdpSocket(const std::string& address, uint16_t port, bool multicast, in_addr_t membershipInterface) {
    sockaddr_in group{};
    if (resolveUdpAddress(address, port, group) != 0) return -1;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    auto fail = [fd] {
        ::close(fd);
        return -1;
    };
    int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return fail();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail();
    if (multicast) {
        ip_mreq membership{};
        membership.imr_multiaddr = group.sin_addr;
        membership.imr_interface.s_addr = membershipInterface;
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) return fail();
    }
    return fd;
}

UdpReceiver::UdpReceiver(const std::string& address, uint16_t port, bool multicast, ReceiveFunction receive,
                         in_addr_t membershipInterface) {
    if (address.empty()) throw std::invalid_argument("address");
    if (!receive) throw std::invalid_argument("recvFun");
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) throw std::runtime_error("Failed to create stop thread event");
    try {
        thread_ = platform::startNamedThread(
            "UdpReceiver", [this, address, port, multicast, receive = std::move(receive), membershipInterface]() mutable {
                run(std::move(address), port, multicast, std::move(receive), membershipInterface);
            });
    } catch (...) {
        ::close(stopFd_);
        stopFd_ = -1;
        throw;
    }
}

UdpReceiver::~UdpReceiver() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(stopFd_);
}

void UdpReceiver::run(std::string address, uint16_t port, bool multicast, ReceiveFunction receive,
                      in_addr_t membership) {
    const int fd = openUdpSocket(address, port, multicast, membership);
    if (fd < 0) {
        stopped_.store(true);
        return;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) boundPort_.store(ntohs(local.sin_port));
    std::vector<char> buffer(kUdpBufferSize, 0);
    for (;;) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            // Pause before trying again, still ending at once when stopped.
            pollfd stop{stopFd_, POLLIN, 0};
            if (errno != EINTR && ::poll(&stop, 1, kUdpRetryPauseMs) > 0) break;
            continue;
        }
        if (fds[0].revents & POLLIN) break;
        if (!(fds[1].revents & (POLLIN | POLLERR))) continue;
        const ssize_t n = ::recv(fd, buffer.data(), kUdpLargestDatagram, MSG_TRUNC);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            pollfd stop{stopFd_, POLLIN, 0};
            if (::poll(&stop, 1, kUdpRetryPauseMs) > 0) break;
            continue;
        }
        // MSG_TRUNC reports the datagram's real length; what the buffer holds is at most 10239.
        const int got = n > kUdpLargestDatagram ? kUdpLargestDatagram : static_cast<int>(n);
        buffer[static_cast<size_t>(got)] = '\0';
        receive(got + 1, buffer.data());
    }
    ::close(fd);
    stopped_.store(true);
}

}  // namespace qv::net
