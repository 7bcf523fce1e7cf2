#pragma once
// Turning a link's host (dotted quad or name) into an IPv4 address. A name lookup can take
// seconds (a slow or absent name server), so the socket manager never runs one with its lock
// held or on its own thread: the first connect resolves on the caller's thread before the
// link joins the manager, a reconnect resolves on a short-lived thread of its own.

#include <netinet/in.h>

#include <functional>
#include <optional>
#include <string>

namespace qv::net {

using HostResolver = std::function<std::optional<in_addr>(const std::string& host)>;

// A dotted quad, without a lookup; none for anything else.
std::optional<in_addr> numericHost(const std::string& host);
// A dotted quad, else the system's lookup of the name (IPv4); none when it is unknown.
std::optional<in_addr> resolveHost(const std::string& host);

// Whether an address an operator typed can be used: a dotted quad, or a name that resolves
// (nameResolves; none: the system's lookup). A text of digits and dots that is no dotted quad
// ("99999") is no name: the system's lookup would read it as a number and connect elsewhere.
using NameResolves = std::function<bool(const std::string& name)>;
bool usableHostAddress(const std::string& text, const NameResolves& nameResolves = {});

}  // namespace qv::net
