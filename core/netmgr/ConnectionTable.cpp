/*
 * Answers lookups from constant tables: by name for the general connections, by system type for
 * the sonar links. The system type is never compared directly; its traits from systemTypeTraits
 * choose the alternate port or the sonar row. Nothing here changes at run time, so the lookups
 * need no lock and the row pointers and the span stay valid for the whole run.
 */
#include "core/netmgr/ConnectionTable.h"

#include <array>
#include <strings.h>

#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

// Columns follow ConnectionRow: name, settings member, server, port, alternate port, send size,
// receive size, no-delay, host. BathyDataIn has the sizes of BathyDataOut swapped, as its bulk
// flows inwards. DiagnosticIO is the one client, so its host is an address to connect to, not to
// bind.
constexpr std::array<ConnectionRow, 14> kConnections{{
    {"TopsideCommand", &NetworkSettings::topsideCommand, true, 1900, 0, 1000, 4000, false, kAnyAddress},
    {"TopsideData", &NetworkSettings::topsideData, true, 1901, 0, 500000, 1000, false, kAnyAddress},
    {"SituationData", &NetworkSettings::situationData, true, 1902, 0, 8000, 1000, false, kAnyAddress},
    {"NMEAData", &NetworkSettings::nmeaData, true, 1904, 0, 8000, 1000, false, kAnyAddress},
    {"SBTopsideCommand", &NetworkSettings::sbTopsideCommand, true, 1600, 0, 8000, 4000, false, kAnyAddress},
    {"SBTopsideData", &NetworkSettings::sbTopsideData, true, 1601, 0, 100000, 1000, false, kAnyAddress},
    {"KARVTopsideCommand", &NetworkSettings::karvTopsideCommand, true, 1602, 0, 10000, 4000, false, kAnyAddress},
    {"KARVTopsideData", &NetworkSettings::karvTopsideData, true, 1603, 0, 250000, 1000, false, kAnyAddress},
    {"TargetData", &NetworkSettings::targetData, true, 1671, 1672, 100000, 1000, false, kAnyAddress},
    {"CoverageMap", &NetworkSettings::coverageMap, true, 1660, 1661, 100000, 1000, false, kAnyAddress},
    {"DiagnosticIO", &NetworkSettings::diagnosticIO, false, 1700, 0, 1000, 2500, true, kDiagnosticsAddress},
    {"BathyCommand", &NetworkSettings::bathyCommand, true, 2050, 0, 8000, 8000, true, kAnyAddress},
    {"BathyDataOut", &NetworkSettings::bathyDataOut, true, 2051, 0, 500000, 1000, false, kAnyAddress},
    {"BathyDataIn", &NetworkSettings::bathyDataIn, true, 2052, 0, 1000, 500000, false, kAnyAddress},
}};

// Each port is the command link's, with data on the next one: 1700 here means data on 1701, so the
// number after each port must stay free on that host.
constexpr SonarConnectionDefaults kStandard{1700, kSonarStandardAddress, false};
constexpr SonarConnectionDefaults kSecond{1600, kSonarSecondAddress, false};
constexpr SonarConnectionDefaults kThird{1620, kSonarThirdAddress, false};
constexpr SonarConnectionDefaults kLocal{1700, kLoopbackAddress, false};
constexpr SonarConnectionDefaults kLocalAlternate{1630, kLoopbackAddress, false};
constexpr SonarConnectionDefaults kPlayback{1500, kLoopbackAddress, true};
// The remote topside types reach the sonar through another system's topside command port.
constexpr SonarConnectionDefaults kRemoteTopside{1900, kSonarStandardAddress, false};

}  // namespace

std::span<const ConnectionRow> connectionTable() { return kConnections; }

const ConnectionRow* findConnection(std::string_view name) {
    for (const ConnectionRow& row : kConnections) {
        // The lengths are compared first because a string_view need not end in a NUL and a prefix
        // must not match: "Topside" finds nothing, while "topsidedata" finds TopsideData. An empty
        // name gives nullptr.
        if (name.size() == std::char_traits<char>::length(row.name) &&
            strncasecmp(name.data(), row.name, name.size()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

int32_t defaultPort(const ConnectionRow& row, SystemType systemType) {
    const bool alternate = systemTypeTraits(systemType).alternateCompanionPorts;
    // A row without an alternate keeps its normal port even for the models that use them:
    // CoverageMap moves from 1660 to 1661, TopsideData stays on 1901.
    return alternate && row.alternatePort != 0 ? row.alternatePort : row.port;
}

std::optional<SonarConnectionDefaults> sonarConnectionDefaults(SystemType systemType) {
    // Without a default label the compiler can warn when a new SonarLink value has no case.
    switch (systemTypeTraits(systemType).sonarLink) {
    case SonarLink::None: return std::nullopt;
    case SonarLink::Playback: return kPlayback;
    case SonarLink::Standard: return kStandard;
    case SonarLink::Second: return kSecond;
    case SonarLink::Third: return kThird;
    case SonarLink::LocalAlternate: return kLocalAlternate;
    case SonarLink::Local: return kLocal;
    case SonarLink::RemoteTopside: return kRemoteTopside;
    }
    // Reached only by a value outside the listed cases, which is treated like None.
    return std::nullopt;
}

}  // namespace qv
