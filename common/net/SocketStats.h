#pragma once
// Traffic counters every link keeps for the status windows. The link thread writes them
// and the user-interface thread reads them, so each is atomic.

#include <atomic>
#include <cstdint>

namespace qv::net {

class SocketStats {
public:
    SocketStats() = default;
    virtual ~SocketStats() = default;
    SocketStats(const SocketStats&) = delete;
    SocketStats& operator=(const SocketStats&) = delete;

    std::atomic<uint64_t> connects{0};
    std::atomic<uint64_t> disconnects{0};  // connections lost or closed after an error
    std::atomic<uint64_t> messagesReceived{0};
    std::atomic<uint64_t> messagesSent{0};
    std::atomic<uint64_t> bytesReceived{0};
    std::atomic<uint64_t> bytesSent{0};
    std::atomic<uint8_t> statusFlag{0};
    std::atomic<uint16_t> statusValue{0};  // the link's port, shown beside the counters
};

}  // namespace qv::net
