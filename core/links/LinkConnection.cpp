/*
 * Builds the listening settings of a companion connection. The system type's traits choose between
 * the two ports, and fields not assigned here keep the defaults of ConnectionSettings.
 */
#include "core/links/LinkConnection.h"

#include "core/app/SystemTypeTable.h"

namespace qv::links {

net::ConnectionSettings defaultConnection(CompanionConnection which, SystemType systemType) {
    net::ConnectionSettings c;
    const bool alternatePorts = systemTypeTraits(systemType).alternateCompanionPorts;
    c.hostName = "0.0.0.0";
    c.port = which == CompanionConnection::CoverageMap ? (alternatePorts ? 1661 : 1660)
                                                       : (alternatePorts ? 1672 : 1671);
    c.listen = true;
    c.xmitSize = 100000;
    c.recvSize = 1000;
    return c;
}

}  // namespace qv::links
