/*
 * Opens an ICMP socket of the first kind the system grants and reads back the identifier the
 * kernel gave it.
 */
#include "platform/IcmpSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace qv::platform {

IcmpSocket openIcmp(const SocketOpenFunction& open) {
    auto call = [&](int type) {
        errno = 0;
        const int fd = open ? open(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP)
                            : ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
        // errno is cleared before the call, so an injected function that fails without setting it
        // yields -EPERM, not 0, which would pass for a descriptor.
        return fd >= 0 ? fd : -(errno != 0 ? errno : EPERM);
    };
    IcmpSocket s;
    s.kind = IcmpSocketKind::Datagram;
    s.fd = call(SOCK_DGRAM);
    if (s.ok()) return s;
    s.kind = IcmpSocketKind::Raw;
    s.fd = call(SOCK_RAW);
    return s;
}

uint16_t icmpIdentifier(const IcmpSocket& socket) {
    if (!socket.ok() || socket.kind != IcmpSocketKind::Datagram) return 0;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

}  // namespace qv::platform
