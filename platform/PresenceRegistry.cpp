#include "platform/PresenceRegistry.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace qv::platform {

namespace {

// Builds the abstract address; returns its length for bind().
socklen_t makeAddress(std::string_view title, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::string name = PresenceRegistry::socketName(title);
    const size_t room = sizeof(addr.sun_path) - 1;
    if (name.size() > room) name.resize(room);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

}  // namespace

PresenceHandle& PresenceHandle::operator=(PresenceHandle&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

void PresenceHandle::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string PresenceRegistry::socketName(std::string_view title) {
    // Titles may be long or hold any byte; a hash keeps the name short, the readable
    // prefix helps when listing sockets (ss -xl).
    std::string readable;
    for (char c : title.substr(0, 40)) {
        readable += (c >= 0x21 && c <= 0x7e) ? c : '_';
    }
    size_t h = std::hash<std::string_view>{}(title);
    // A scope keeps separate worlds apart on one machine: each test program runs in its own,
    // so tests running side by side never see each other's windows (programs a test starts
    // inherit the test's scope).
    const char* scope = std::getenv("QV_PRESENCE_SCOPE");
    std::string scoped = scope && *scope ? std::string(scope) + "/" : std::string();
    return "qv-presence/" + std::to_string(::getuid()) + "/" + scoped + readable + "/" +
           std::to_string(h);
}

PresenceHandle PresenceRegistry::hold(std::string_view title) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un addr;
    socklen_t len = makeAddress(title, addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return {};
    }
    return PresenceHandle(fd);
}

bool PresenceRegistry::isHeld(std::string_view title) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un addr;
    socklen_t len = makeAddress(title, addr);
    // A holder listens on the name; probing by connecting never claims the name itself, so
    // a probe cannot make a concurrent hold() fail. A full backlog still means "held".
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
    bool held = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return held;
}

}  // namespace qv::platform
