#include "common/messages/PingTally.h"

#include <cstddef>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {

bool PingTally::pingNumber(const SonarMessage& message, uint32_t& ping) {
    return pingNumber(message.header, message.body(), ping);
}

bool PingTally::pingNumber(const SonarMessageHeader& header, std::span<const uint8_t> body, uint32_t& ping) {
    if (header.type == SonarDataMessage) {
        if (body.size() < kSonarDataHeaderSize) return false;
        std::memcpy(&ping, body.data() + offsetof(SonarDataHeader, pingNumber), sizeof ping);
        return true;
    }
    if (header.type == ShortSonarDataMessage) {
        ping = header.sequence;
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
