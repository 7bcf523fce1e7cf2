#pragma once
// The defaults of every connection of the program, as tables: the sonar connections by
// system type, every other connection by name.

#include <cstdint>
#include <optional>
#include <span>

#include "core/app/SystemType.h"
#include "core/netmgr/NetworkSettings.h"

namespace qv {

// Fixed addresses on the sonar's own network.
inline constexpr const char* kSonarStandardAddress = "192.168.100.10";
inline constexpr const char* kSonarSecondAddress = "192.168.100.20";
inline constexpr const char* kSonarThirdAddress = "192.168.100.30";
inline constexpr const char* kDiagnosticsAddress = "192.168.100.40";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";
inline constexpr const char* kAnyAddress = "0.0.0.0";  // the default bind of a server connection

inline constexpr const char* kSonarCommandName = "SonarCommand";
inline constexpr const char* kSonarDataName = "SonarData";

// One connection other than the two sonar links. Servers bind to their "HostName"
// (defaultHost: kAnyAddress); clients connect to it.
struct ConnectionRow {
    const char* name;
    net::ConnectionSettings NetworkSettings::*member;
    bool server;
    int32_t port;
    int32_t alternatePort;  // for the models whose companions use the alternate ports; 0: none
    int32_t xmitSize;
    int32_t recvSize;
    bool noDelay;
    const char* defaultHost;
};

// In the order they are loaded.
std::span<const ConnectionRow> connectionTable();
const ConnectionRow* findConnection(std::string_view name);
int32_t defaultPort(const ConnectionRow& row, SystemType systemType);

// The sonar links of a system type: SonarCommand on port, SonarData on port + 1.
struct SonarConnectionDefaults {
    int32_t port;
    const char* host;
    bool playbackOnly;  // 1000-byte buffers both ways, both switches forced to 0
};

// Nothing for the types that start-up refuses: they load no sonar connection.
std::optional<SonarConnectionDefaults> sonarConnectionDefaults(SystemType systemType);

}  // namespace qv
