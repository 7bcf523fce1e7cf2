#pragma once
// The state of the three engine links for the connection windows: per link a connected flag,
// the traffic counters and the send failures while connected. Each link's thread writes its
// own entry; anyone reads.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/net/SocketStats.h"

namespace qv {

enum class BathyLink { Control = 0, DataIn = 1, DataOut = 2 };
inline constexpr int kBathyLinkCount = 3;

class BathyInterfaceState {
public:
    struct Link {
        std::atomic<int32_t> connected{0};
        net::SocketStats stats;  // statusValue: the port the link listens on
        std::atomic<uint64_t> sendFailures{0};

        // The address the link listens on (up to 127 characters).
        std::string host() const {
            std::lock_guard lock(hostMutex);
            return hostText;
        }
        void setHost(std::string text) {
            std::lock_guard lock(hostMutex);
            hostText = text.substr(0, 127);
        }

    private:
        mutable std::mutex hostMutex;
        std::string hostText;
    };

    virtual ~BathyInterfaceState() = default;

    Link& link(BathyLink which) { return links_[static_cast<size_t>(which)]; }
    const Link& link(BathyLink which) const { return links_[static_cast<size_t>(which)]; }
    bool connected(BathyLink which) const { return link(which).connected.load() != 0; }
    uint16_t port(BathyLink which) const { return link(which).stats.statusValue.load(); }

private:
    std::array<Link, kBathyLinkCount> links_;
};

}  // namespace qv
