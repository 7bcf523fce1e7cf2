#include "common/messages/PingTally.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {

bool PingTally::pingNumber(const SonarMessage& message, uint32_t& ping) {
    if (message.header.type == SonarDataMessage) {
        const SonarDataHeader* h = sonarDataHeader(message);
        if (!h) return false;
        ping = h->pingNumber;
        return true;
    }
    if (message.header.type == ShortSonarDataMessage) {
        ping = message.header.sequence;
        return true;
    }
    return false;
}

bool PingTally::startsPing(const SonarMessage& message) {
    uint32_t ping = 0;
    if (!pingNumber(message, ping)) return false;
    const uint8_t subsystem = message.header.subsystem;
    if (seen_[subsystem] && last_[subsystem] == ping) return false;
    seen_[subsystem] = true;
    last_[subsystem] = ping;
    return true;
}

}  // namespace qv
