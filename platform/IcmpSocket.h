#pragma once
// An ICMP socket for IPv4 echo, without special rights where the system allows it: an
// unprivileged ICMP datagram socket first (the kernel then owns the echo identifier and
// hands us only replies to our own socket), else a raw ICMP socket (needs CAP_NET_RAW; we
// receive every ICMP packet with its IPv4 header), else a negative error.

#include <cstdint>
#include <functional>

namespace qv::platform {

enum class IcmpSocketKind { Datagram, Raw };

// socket(2), injectable so that a test can take the right away: returns a descriptor, or
// -1 with errno set.
using SocketOpenFunction = std::function<int(int domain, int type, int protocol)>;

struct IcmpSocket {
    int fd = -1;  // a descriptor, or the negative error of the last kind tried
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    bool ok() const { return fd >= 0; }
};

// Tries the datagram kind, then the raw kind; the descriptor is close-on-exec. A null open
// function uses socket(2).
IcmpSocket openIcmp(const SocketOpenFunction& open = {});

// The identifier the kernel puts into the echo requests of a datagram socket (its local
// "port"), once something was sent on it; 0 for a raw socket or when unknown.
uint16_t icmpIdentifier(const IcmpSocket& socket);

}  // namespace qv::platform
