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

// What the sonar links read from the "Network" settings.
struct SonarLinkSettings {
    std::int32_t aliveTimeoutMs = 16000;       // "AliveTimeout": keep-alive, then dead link
    std::int32_t reconnectIntervalMs = 10000;  // after a failure
};

}  // namespace qv::net
