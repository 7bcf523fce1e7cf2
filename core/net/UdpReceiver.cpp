/*
 * Runs a blocking receive loop on a dedicated thread. The constructor makes the stop descriptor
 * before it starts the thread; run() then opens the socket, publishes port and state through
 * atomics, and repeats step() until that returns false. Each step waits on socket and stop
 * descriptor together, so the destructor can end a wait that has no timeout. The two free
 * functions hold no state and work without a receiver.
 */
#include "core/net/UdpReceiver.h"

#include <arpa/inet.h>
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

namespace qv {

namespace {

std::string reasonOf(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

// Takes the first IPv4 result and ignores the rest; out is written only on success.
int resolveUdpAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int result = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
        std::memcpy(&out, a->ai_addr, sizeof(sockaddr_in));
        result = 0;
        break;
    }
    ::freeaddrinfo(found);
    return result;
}

int openUdpSocket(const std::string& address, uint16_t port, bool multicast, const std::string& membershipInterface,
                  std::string* error) {
    // The reason is built as an argument, so errno is read before close() can change it. Passing
    // -1 as fd means there is nothing to close yet.
    auto fail = [&](int fd, std::string reason) {
        if (fd >= 0) ::close(fd);
        if (error) *error = std::move(reason);
        return -1;
    };
    sockaddr_in group{};
    if (resolveUdpAddress(address, port, group) != 0) return fail(-1, "address " + address + " does not resolve");
    // Non-blocking because poll() can report a datagram that recvfrom() then does not find; a
    // blocking read would hang there, deaf to the stop descriptor.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    if (fd < 0) return fail(-1, reasonOf("socket", errno));
    const int on = 1;
    // Has to be set before bind(), which is where address reuse is decided.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return fail(fd, reasonOf("SO_REUSEADDR", errno));
    // A unicast receiver listens where its setting says, so a receiver meant for this computer
    // alone is not reachable from the network; a multicast one takes the group's datagrams on
    // every interface and joins the group on the one its setting names.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = multicast ? htonl(INADDR_ANY) : group.sin_addr.s_addr;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail(fd, reasonOf("bind", errno));
    if (multicast) {
        ip_mreq membership{};
        membership.imr_multiaddr = group.sin_addr;
        sockaddr_in iface{};
        if (resolveUdpAddress(membershipInterface, port, iface) != 0)
            return fail(fd, "interface " + membershipInterface + " does not resolve");
        membership.imr_interface = iface.sin_addr;
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            return fail(fd, reasonOf("IP_ADD_MEMBERSHIP", errno));
    }
    return fd;
}

UdpReceiver::UdpReceiver(std::string address, uint16_t port, bool multicast, ReceiveFunction receive)
    : UdpReceiver(std::move(address), port, multicast, std::move(receive), Options{}) {}

UdpReceiver::UdpReceiver(std::string address, uint16_t port, bool multicast, ReceiveFunction receive, Options options)
    : address_(std::move(address)),
      port_(port),
      multicast_(multicast),
      receive_(std::move(receive)),
      options_(std::move(options)) {
    // Checks the members, since the parameters have already been moved from.
    if (address_.empty()) throw std::invalid_argument("address");
    if (!receive_) throw std::invalid_argument("recvFun");
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) throw std::runtime_error("Failed to create stop thread event");
    try {
        // Started last, when every member run() reads is set. If the start throws, the destructor
        // will not run, so the descriptor is closed here.
        thread_ = platform::startNamedThread("UdpReceiver", [this] { run(); });
    } catch (...) {
        ::close(stopFd_);
        throw;
    }
}

UdpReceiver::~UdpReceiver() {
    // Nothing reads the eventfd back, so it stays readable and also ends a retry pause or a wait
    // that begins later. The join waits for a receive call in progress, and the descriptor is
    // closed only after it because the thread polls it. Must not run on the receiver's own thread,
    // which cannot join itself.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(stopFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(stopFd_);
}

void UdpReceiver::run() {
    std::string reason;
    const int fd = openUdpSocket(address_, port_, multicast_, options_.membershipInterface, &reason);
    if (fd < 0) {
        // Reported before the state says so: whoever waits on Failed may rely on the report
        // having been made.
        if (options_.setupFailed) options_.setupFailed(reason);
        state_.store(State::Failed);
        return;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // Stored before the state, so whoever sees Receiving can already read the port.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) boundPort_.store(ntohs(bound.sin_port));
    state_.store(State::Receiving);
    // One buffer serves every datagram: the receive function must copy what it wants to keep.
    std::vector<char> buffer(kBufferSize, '\0');
    while (step(fd, buffer.data())) {
    }
    ::close(fd);
    // Set after the close, so Stopped means the port has been given back.
    state_.store(State::Stopped);
}

bool UdpReceiver::step(int socket, char* buffer) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) return true;
        // Retried until stopped, a pause apart.
        pollfd stop{stopFd_, POLLIN, 0};
        // A result of 0 means the pause ran out with no stop, so the loop goes on; a stop during
        // the pause returns false at once.
        return ::poll(&stop, 1, kRetryPauseMs) == 0;
    }
    // The stop is looked at first: datagrams still queued are dropped, and steady traffic cannot
    // delay the end.
    if (fds[1].revents != 0) return false;
    if (fds[0].revents == 0) return true;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(socket, buffer, kMaxDatagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        pollfd stop{stopFd_, POLLIN, 0};
        return ::poll(&stop, 1, kRetryPauseMs) == 0;
    }
    // At most 10239 bytes are read into 10240, so index n is always inside the buffer. A 5-byte
    // datagram gets its NUL at index 5 and is delivered with length 6; an empty one is delivered
    // with length 1.
    buffer[n] = '\0';
    try {
        receive_(static_cast<int>(n) + 1, buffer, from);
    } catch (...) {
        // The owner's function reports its own faults; a throw must not end the receiver.
    }
    return true;
}

}  // namespace qv
