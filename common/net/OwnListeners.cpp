#include "common/net/OwnListeners.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

namespace qv::net {

namespace {

bool isLoopback(in_addr_t address) { return (ntohl(address) >> 24) == 127; }

// Whether a connection to the address stays on this computer.
bool isOwnAddress(in_addr_t address) {
    if (address == htonl(INADDR_ANY) || isLoopback(address)) return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == address;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

void OwnListeners::add(in_addr address, uint16_t port) {
    std::lock_guard lock(mutex_);
    entries_.push_back({address.s_addr, port});
}

void OwnListeners::remove(in_addr address, uint16_t port) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.address == address.s_addr && e.port == port; });
    if (it != entries_.end()) entries_.erase(it);
}

bool OwnListeners::reaches(in_addr address, uint16_t port) const {
    bool anyAddress = false;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if (e.port != port) continue;
            // A connect to 0.0.0.0 stays on this computer (the system takes it for its own
            // address), where every listener of the program is: refused before it connects,
            // so a one-client port never takes it in its peer's place.
            if (e.address == address.s_addr || address.s_addr == htonl(INADDR_ANY)) return true;
            anyAddress = anyAddress || e.address == htonl(INADDR_ANY);
        }
    }
    // The interfaces are looked up without the lock: it may take a moment.
    return anyAddress && isOwnAddress(address.s_addr);
}

bool OwnListeners::connectedToOne(int fd) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return false;
    return reaches(peer.sin_addr, ntohs(peer.sin_port));
}

std::string OwnListeners::refusalText(const std::string& who, in_addr address, uint16_t port) {
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return who + " refused: " + text + ":" + std::to_string(port) + " is a port this program listens on";
}

void OwnListeners::sayRefused(const std::string& who, in_addr address, uint16_t port) {
    std::fprintf(stderr, "%s\n", refusalText(who, address, port).c_str());
    std::fflush(stderr);
}

}  // namespace qv::net
