#pragma once
// Where a companion link listens and with which socket buffers. The network manager's
// connection table is the source in the running program; the wiring hands its CoverageMap
// and TargetData entries to the links. defaultConnection gives the table's defaults.

#include <cstdint>
#include <string>

namespace qv::links {

struct LinkConnection {
    std::string hostName = "0.0.0.0";  // servers bind to every local address
    int32_t port = 0;                  // 0: any free port (tests)
    int32_t sendBufferSize = 0x4000;
    int32_t recvBufferSize = 0x4000;
};

enum class CompanionConnection { CoverageMap, TargetData };

// The connection table's defaults: CoverageMap 1660 (1661 for system type 49), TargetData
// 1671 (1672 for system type 49), send buffer 100000, receive buffer 1000.
LinkConnection defaultConnection(CompanionConnection which, int systemType);

}  // namespace qv::links
