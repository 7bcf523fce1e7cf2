/*
 * Extracts ping numbers from full and short sonar data and decides whether a message opens a new
 * ping. The decision compares the number and channel with what is remembered for the message's
 * subsystem, so interleaved subsystems don't disturb each other.
 */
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

// On false, ping is left untouched. The number is copied bytewise, so the body needs no particular
// alignment.
bool PingTally::pingNumber(const SonarMessageHeader& header, std::span<const uint8_t> body, uint32_t& ping) {
    if (header.type == SonarDataMessage) {
        if (body.size() < kSonarDataHeaderSize) return false;
        std::memcpy(&ping, body.data() + offsetof(SonarDataHeader, pingNumber), sizeof ping);
        return true;
    }
    if (header.type == ShortSonarDataMessage) {
        // The sonar numbers a short ping in its short header; the message header's sequence
        // byte is not the ping's (the sonar leaves it at 0).
        if (body.size() < kShortSonarDataPingOffset + sizeof ping) return false;
        std::memcpy(&ping, body.data() + kShortSonarDataPingOffset, sizeof ping);
        return true;
    }
    return false;
}

bool PingTally::startsPing(const SonarMessage& message) {
    uint32_t ping = 0;
    if (!pingNumber(message, ping)) return false;
    const uint8_t subsystem = message.header.subsystem;
    const uint8_t channel = message.header.channel;
    std::bitset<256>& channels = channels_[subsystem];
    // Ping 7 on channels 0, 1, 0 gives true, false, true. Without seen_, a first ping numbered 0
    // would match the zeroed last_ and go uncounted.
    if (seen_[subsystem] && last_[subsystem] == ping && !channels.test(channel)) {
        channels.set(channel);
        return false;
    }
    seen_[subsystem] = true;
    last_[subsystem] = ping;
    channels.reset();
    channels.set(channel);
    return true;
}

}  // namespace qv
