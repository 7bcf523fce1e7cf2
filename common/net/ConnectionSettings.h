#pragma once
// One connection of the program's connection table: where a link connects (or listens),
// its socket buffer sizes and the capacity of its outgoing queue.

#include <cstdint>
#include <string>

namespace qv::net {

struct ConnectionSettings {
    std::string hostName = "127.0.0.1";
    std::int32_t port = 0;
    bool listen = false;
    std::int32_t xmitSize = 2048;
    std::int32_t recvSize = 2048;
    bool noDelay = false;
    std::int32_t queueSize = 200;
    std::int32_t timeout = -1;
};

}  // namespace qv::net
