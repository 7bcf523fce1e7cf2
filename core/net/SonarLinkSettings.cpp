/*
 * Reads only the alive time-out from the section; the reconnect interval keeps its initial 10000
 * ms.
 */
#include "core/net/SonarLinkSettings.h"

#include "common/settings/ProfileSection.h"

namespace qv::net {

SonarLinkSettings SonarLinkSettings::load(settings::ProfileSection& section) {
    SonarLinkSettings s;
    s.aliveTimeoutMs = section.readInt(kAliveTimeoutKey, s.aliveTimeoutMs);
    return s;
}

}  // namespace qv::net
