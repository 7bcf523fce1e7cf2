#include "core/netmgr/NetworkSettings.h"

#include "common/settings/ProfileSection.h"
#include "core/net/SocketIO.h"
#include "core/netmgr/ConnectionTable.h"

namespace qv {
namespace {

constexpr const char* kEnableNetworkIOKey = "EnableNetworkIO";
constexpr const char* kEnableTimeSyncKey = "EnableTimeSync";
constexpr const char* kSubBottomInterfaceKey = "SubBottomInterface";
constexpr const char* kQuorvaneSBKey = "QuorvaneSB";
constexpr const char* kSBTopsideCommandName = "SBTopsideCommand";

constexpr int32_t kDefaultQueueSize = 200;
constexpr int32_t kDefaultTimeout = -1;
}  // namespace

std::string connectionSection(std::string_view section, std::string_view connectionName) {
    std::string name(section);
    name += connectionName;
    return name;
}

void loadConnection(const settings::Profile& profile, net::ConnectionSettings& connection, std::string_view sectionName, std::string_view defaultHost,
                    int32_t port, int32_t xmitSize, int32_t recvSize) {
    settings::ProfileSection s(profile, sectionName);
    connection.hostName = s.readString("HostName", defaultHost);
    // A port outside 0..65535 would wrap to another port when the link is made: its row of the
    // table of numeric keys gives the default instead, and the operator is told.
    connection.port = s.readInt("Port", port);
    connection.xmitSize = s.readInt("XmitSize", xmitSize);
    connection.recvSize = s.readInt("RecvSize", recvSize);
    connection.queueSize = s.readInt("QueueSize", kDefaultQueueSize);
    connection.timeout = s.readInt("Timeout", kDefaultTimeout);
}

void saveConnection(const settings::Profile& profile, const net::ConnectionSettings& connection,
                    std::string_view sectionName) {
    settings::ProfileSection s(profile, sectionName);
    s.writeString("HostName", connection.hostName);
    s.writeInt("Port", connection.port);
    s.writeInt("XmitSize", connection.xmitSize);
    s.writeInt("RecvSize", connection.recvSize);
    s.writeInt("QueueSize", connection.queueSize);
    s.writeInt("Timeout", connection.timeout);
}

int32_t NetworkSettings::receiveBufferOfSonarData(int32_t stored) {
    // The sonar streams up to hundreds of MB/s: a fixed 500,000-byte window holds it to what
    // that window carries per round trip, where the kernel's tuning grows the window with the
    // stream. The stored default stays in the file as it was.
    return stored == kSonarDataRecvSize ? net::SocketIO::kKernelBufferSize : stored;
}

void NetworkSettings::setSonarDefaults(const settings::Profile& profile, std::string_view section, std::string_view host, int32_t port) {
    loadConnection(profile, sonarCommand, connectionSection(section, kSonarCommandName), host, port, 2000, 4000);
    sonarCommand.listen = false;
    sonarCommand.noDelay = true;
    loadConnection(profile, sonarData, connectionSection(section, kSonarDataName), host, port + 1, 1000,
                   kSonarDataRecvSize);
    sonarData.listen = false;
    sonarData.noDelay = false;
}

void NetworkSettings::load(const settings::Profile& profile, SystemType systemType, std::string_view section) {
    settings::ProfileSection message(profile, section);
    enableNetworkIO = message.readInt(kEnableNetworkIOKey, 1);
    enableTimeSync = message.readInt(kEnableTimeSyncKey, 1);

    if (const auto sonar = sonarConnectionDefaults(systemType)) {
        if (sonar->playbackOnly) {
            // Playback only: small buffers both ways, and no sonar link or time exchange.
            loadConnection(profile, sonarCommand, connectionSection(section, kSonarCommandName), sonar->host, sonar->port,
                           1000, 1000);
            sonarCommand.listen = false;
            sonarCommand.noDelay = true;
            loadConnection(profile, sonarData, connectionSection(section, kSonarDataName), sonar->host, sonar->port + 1,
                           1000, 1000);
            sonarData.listen = false;
            sonarData.noDelay = false;
            enableNetworkIO = 0;
            enableTimeSync = 0;
        } else {
            setSonarDefaults(profile, section, sonar->host, sonar->port);
        }
    }

    const std::string sbSection = connectionSection(section, kSBTopsideCommandName);
    for (const ConnectionRow& row : connectionTable()) {
        net::ConnectionSettings& c = this->*row.member;
        loadConnection(profile, c, connectionSection(section, row.name), row.defaultHost, defaultPort(row, systemType),
                       row.xmitSize, row.recvSize);
        // A server listens on the address its "HostName" names (every interface by default),
        // so a port meant for this computer alone can be kept off the network.
        c.listen = row.server;
        c.noDelay = row.noDelay;
        if (row.member == &NetworkSettings::sbTopsideCommand) {
            settings::ProfileSection sb(profile, sbSection);
            subBottomInterface = sb.readInt(kSubBottomInterfaceKey, 0);
            quorvaneSB = sb.readInt(kQuorvaneSBKey, 0);
        }
    }
}

void NetworkSettings::save(const settings::Profile& profile, std::string_view section) const {
    settings::ProfileSection message(profile, section);
    message.writeInt(kEnableNetworkIOKey, enableNetworkIO);
    message.writeInt(kEnableTimeSyncKey, enableTimeSync);
    saveConnection(profile, sonarCommand, connectionSection(section, kSonarCommandName));
    saveConnection(profile, sonarData, connectionSection(section, kSonarDataName));
    for (const ConnectionRow& row : connectionTable()) {
        saveConnection(profile, this->*row.member, connectionSection(section, row.name));
    }
    // Both flags live where load reads them.
    settings::ProfileSection sb(profile, connectionSection(section, kSBTopsideCommandName));
    sb.writeInt(kSubBottomInterfaceKey, subBottomInterface);
    sb.writeInt(kQuorvaneSBKey, quorvaneSB);
}

}  // namespace qv
