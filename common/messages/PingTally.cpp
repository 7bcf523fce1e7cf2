#include "common/messages/PingTally.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {

bool PingTally::startsPing(const SonarMessage& message) {
    uint32_t ping = 0;
    if (message.header.type == SonarDataMessage) {
        const SonarDataHeader* h = sonarDataHeader(message);
        if (!h) return false;
        ping = h->pingNumber;
    } else if (message.header.type == ShortSonarDataMessage) {
        ping = message.header.sequence;
    } else {
        return false;
    }
    const uint8_t subsystem = message.header.subsystem;
    if (seen_[subsystem] && last_[subsystem] == ping) return false;
    seen_[subsystem] = true;
    last_[subsystem] = ping;
    return true;
}

}  // namespace qv
