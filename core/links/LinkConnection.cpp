#include "core/links/LinkConnection.h"

namespace qv::links {

LinkConnection defaultConnection(CompanionConnection which, int systemType) {
    LinkConnection c;
    const bool alternatePorts = systemType == 49;
    c.port = which == CompanionConnection::CoverageMap ? (alternatePorts ? 1661 : 1660)
                                                       : (alternatePorts ? 1672 : 1671);
    c.sendBufferSize = 100000;
    c.recvBufferSize = 1000;
    return c;
}

}  // namespace qv::links
