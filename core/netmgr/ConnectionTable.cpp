#include "core/netmgr/ConnectionTable.h"

#include <array>
#include <strings.h>

namespace qv {
namespace {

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

struct SonarRange {
    int first;
    int last;
    SonarConnectionDefaults defaults;
};

constexpr SonarConnectionDefaults kStandard{1700, kSonarStandardAddress, false};
constexpr SonarConnectionDefaults kSecond{1600, kSonarSecondAddress, false};
constexpr SonarConnectionDefaults kThird{1620, kSonarThirdAddress, false};
constexpr SonarConnectionDefaults kLocal{1700, kLoopbackAddress, false};
// The remote topside types reach the sonar through another system's topside command port.
constexpr SonarConnectionDefaults kRemoteTopside{1900, kSonarStandardAddress, false};

constexpr std::array<SonarRange, 26> kSonarRanges{{
    {0, 0, {1500, kLoopbackAddress, true}},
    {1, 1, kStandard}, {13, 13, kStandard}, {18, 18, kStandard}, {20, 20, kStandard}, {22, 22, kStandard},
    {26, 30, kStandard}, {32, 33, kStandard}, {37, 47, kStandard}, {57, 59, kStandard}, {62, 62, kStandard},
    {66, 68, kStandard}, {75, 75, kStandard},
    {4, 4, kSecond}, {6, 6, kSecond}, {12, 12, kSecond}, {14, 15, kSecond},
    {5, 5, kThird}, {48, 48, kThird}, {64, 65, kThird},
    {49, 49, {1630, kLoopbackAddress, false}},
    {50, 51, kLocal}, {54, 56, kLocal}, {69, 71, kLocal},
    {52, 53, kRemoteTopside}, {72, 74, kRemoteTopside},
}};

}  // namespace

std::span<const ConnectionRow> connectionTable() { return kConnections; }

const ConnectionRow* findConnection(std::string_view name) {
    for (const ConnectionRow& row : kConnections) {
        if (name.size() == std::char_traits<char>::length(row.name) &&
            strncasecmp(name.data(), row.name, name.size()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

int32_t defaultPort(const ConnectionRow& row, int systemType) {
    return systemType == 49 && row.portForType49 != 0 ? row.portForType49 : row.port;
}

std::optional<SonarConnectionDefaults> sonarConnectionDefaults(int systemType) {
    for (const SonarRange& range : kSonarRanges) {
        if (systemType >= range.first && systemType <= range.last) return range.defaults;
    }
    return std::nullopt;
}

}  // namespace qv
