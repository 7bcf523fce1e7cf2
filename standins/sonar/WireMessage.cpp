/*
 * Converts between raw bytes and the fields of a sonar message, in both directions. The accessors
 * of a received message each copy the header out of its bytes when called, so nothing is cached,
 * and wireMessage() builds header and body into one buffer ready to send.
 */
#include "standins/sonar/WireMessage.h"

#include <cstring>

#include "common/messages/SonarMessageHeader.h"

namespace qv::standin {

namespace {
SonarMessageHeader headerOf(const std::vector<std::uint8_t>& bytes) {
    SonarMessageHeader h{};
    // Bytes too short for a header leave it all zero, so every accessor then gives 0. Copying
    // avoids any need for alignment.
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}
}  // namespace

std::uint16_t ReceivedMessage::type() const { return headerOf(bytes).type; }
std::uint8_t ReceivedMessage::commandType() const { return headerOf(bytes).commandType; }
std::uint8_t ReceivedMessage::session() const { return headerOf(bytes).session; }
std::uint8_t ReceivedMessage::channel() const { return headerOf(bytes).channel; }
std::uint8_t ReceivedMessage::sequence() const { return headerOf(bytes).sequence; }
// The span points into bytes and holds only while that vector is unchanged.
std::span<const std::uint8_t> ReceivedMessage::body() const {
    if (bytes.size() <= kMessageHeaderSize) return {};
    return {bytes.data() + kMessageHeaderSize, bytes.size() - kMessageHeaderSize};
}

std::vector<std::uint8_t> wireMessage(std::uint16_t type, std::uint8_t commandType,
                                      std::span<const std::uint8_t> body, WireFields fields) {
    SonarMessageHeader h;
    // Defaults go in first, so the assignments below override them.
    initMessageHeader(&h);
    h.type = type;
    h.commandType = commandType;
    h.session = fields.session;
    h.subsystem = fields.subsystem;
    h.channel = fields.channel;
    h.sequence = fields.sequence;
    h.bodySize = static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> bytes(sizeof h + body.size());
    std::memcpy(bytes.data(), &h, sizeof h);
    // An empty span may have a null data pointer, which memcpy must not be given.
    if (!body.empty()) std::memcpy(bytes.data() + sizeof h, body.data(), body.size());
    return bytes;
}

}  // namespace qv::standin
