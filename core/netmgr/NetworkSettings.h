#pragma once
// The table of every connection of the program and the two switches of the sonar links,
// kept in the settings section "Message": each connection in its own section, "Message"
// joined with the connection name ("MessageSonarCommand"), with the keys "HostName",
// "Port", "XmitSize", "RecvSize", "QueueSize" and "Timeout".
//
// Defaults come from the connection table (ConnectionTable.h) and, for the two sonar
// connections, from the system type. Connections on which Quorvane is the server always
// bind to "0.0.0.0", whatever the file says.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/net/ConnectionSettings.h"
#include "core/app/SystemType.h"

namespace qv::settings {
class Profile;
}

namespace qv {

inline constexpr const char* kNetworkSettingsSection = "Message";

struct NetworkSettings {
    net::ConnectionSettings sonarCommand;
    net::ConnectionSettings sonarData;
    int32_t enableNetworkIO = 0;  // "EnableNetworkIO": create the two sonar links
    int32_t enableTimeSync = 0;   // "EnableTimeSync": time synchronisation on the command link
    net::ConnectionSettings topsideCommand;
    net::ConnectionSettings sbTopsideCommand;
    int32_t subBottomInterface = 0;  // "SubBottomInterface", in the SBTopsideCommand section
    net::ConnectionSettings karvTopsideCommand;
    net::ConnectionSettings topsideData;
    net::ConnectionSettings situationData;
    net::ConnectionSettings nmeaData;
    net::ConnectionSettings sbTopsideData;
    int32_t quorvaneSB = 0;  // "QuorvaneSB", in the SBTopsideCommand section
    net::ConnectionSettings karvTopsideData;
    net::ConnectionSettings targetData;
    net::ConnectionSettings diagnosticIO;
    net::ConnectionSettings coverageMap;
    net::ConnectionSettings bathyCommand;
    net::ConnectionSettings bathyDataIn;
    net::ConnectionSettings bathyDataOut;

    // Loads every connection for the system type (keys absent from the file take their
    // defaults; nothing is written back). System type 0 (playback only) forces both switches
    // to 0; a type without sonar connections leaves the two sonar connections as they were.
    void load(const settings::Profile& profile, SystemType systemType, std::string_view section = kNetworkSettingsSection);
    // Writes the two switches into the section and every connection into its own section,
    // the two flags of the SBTopsideCommand section into that section, where load reads them.
    void save(const settings::Profile& profile, std::string_view section = kNetworkSettingsSection) const;

    // The sonar data link's receive buffer as the settings hold it by default. The link itself
    // then leaves the buffer to the kernel (see receiveBufferOfSonarData); any other value is
    // the operator's and is set as it stands.
    static constexpr int32_t kSonarDataRecvSize = 500000;
    static int32_t receiveBufferOfSonarData(int32_t stored);

    // Both sonar connections as clients: SonarCommand on port (2000/4000, no-delay),
    // SonarData on port + 1 (1000/kSonarDataRecvSize), each read from the file over these defaults.
    void setSonarDefaults(const settings::Profile& profile, std::string_view section, std::string_view host, int32_t port);
};

// One connection read from the section named `sectionName` over the given defaults
// ("QueueSize" 200, "Timeout" -1); listen and noDelay are left to the caller.
void loadConnection(const settings::Profile& profile, net::ConnectionSettings& connection, std::string_view sectionName, std::string_view defaultHost,
                    int32_t port, int32_t xmitSize, int32_t recvSize);
void saveConnection(const settings::Profile& profile, const net::ConnectionSettings& connection,
                    std::string_view sectionName);

// "Message" + "SonarCommand" -> "MessageSonarCommand".
std::string connectionSection(std::string_view section, std::string_view connectionName);

}  // namespace qv
