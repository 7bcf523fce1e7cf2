#pragma once
// Where a companion link listens and with which socket buffers: an entry of the program's
// connection table. The network manager's table is the source in the running program; the
// wiring hands its CoverageMap and TargetData entries to the links. defaultConnection gives
// the table's defaults.

#include "common/net/ConnectionSettings.h"
#include "core/app/SystemType.h"

namespace qv::links {

enum class CompanionConnection { CoverageMap, TargetData };

// CoverageMap 1660 (1661 for system type 49), TargetData 1671 (1672 for system type 49);
// servers on every local address ("0.0.0.0"), send buffer 100000, receive buffer 1000.
net::ConnectionSettings defaultConnection(CompanionConnection which, SystemType systemType);

}  // namespace qv::links
