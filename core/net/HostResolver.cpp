/*
 * Turns host texts into IPv4 addresses, trying the dotted quad first so that a numeric host costs
 * no lookup. usableHostAddress applies the same order to typed text.
 */
#include "core/net/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace qv::net {

std::optional<in_addr> numericHost(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) return address;
    return std::nullopt;
}

std::optional<in_addr> resolveHost(const std::string& host) {
    if (auto address = numericHost(host)) return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    // Only the first result is used, copied out before freeaddrinfo releases the list it lies in.
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

bool usableHostAddress(const std::string& text, const NameResolves& nameResolves) {
    if (text.empty()) return false;
    if (numericHost(text)) return true;
    // "10.1" stops here: inet_pton refuses it, but getaddrinfo would take it as 10.0.0.1.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) return false;
    return nameResolves ? nameResolves(text) : resolveHost(text).has_value();
}

}  // namespace qv::net
