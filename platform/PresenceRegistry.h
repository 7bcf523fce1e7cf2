#pragma once
// "Is a window with this title open?" across processes of one user. A holder binds an
// abstract-namespace UNIX socket named after the title; the kernel frees the name when the
// holder closes it or dies, so a crashed program never leaves a stale claim behind.

#include <memory>
#include <string>
#include <string_view>

namespace qv::platform {

class PresenceHandle {
public:
    PresenceHandle() = default;
    explicit PresenceHandle(int fd) : fd_(fd) {}
    ~PresenceHandle() { release(); }
    PresenceHandle(PresenceHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    PresenceHandle& operator=(PresenceHandle&& o) noexcept;
    PresenceHandle(const PresenceHandle&) = delete;
    PresenceHandle& operator=(const PresenceHandle&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

class PresenceRegistry {
public:
    // Claims the title for this process. The returned handle is empty when another
    // process (or another handle of this one) holds it already.
    static PresenceHandle hold(std::string_view title);
    static bool isHeld(std::string_view title);
    // The socket name used for a title (without the leading NUL), per user and per
    // $QV_PRESENCE_SCOPE when that is set.
    static std::string socketName(std::string_view title);
};

}  // namespace qv::platform
