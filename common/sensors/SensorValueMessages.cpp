/*
 * Fills a default header with the caller's routing fields and passes it with the raw body bytes to
 * makeMessage, whose result, null included, goes straight back.
 */
#include "common/sensors/SensorValueMessages.h"

#include <span>

namespace qv {

SonarMessagePtr makeSensorValueMessage(uint16_t type, const void* body, uint32_t bodySize, uint8_t subsystem,
                                       uint8_t channel, uint8_t sequence) {
    SonarMessageHeader header;
    initMessageHeader(&header);
    header.type = type;
    header.commandType = CommandReply;
    header.subsystem = subsystem;
    header.channel = channel;
    header.sequence = sequence;
    // The span checks nothing: body must point to at least bodySize readable bytes, which the
    // template overload ensures with sizeof.
    return makeMessage(header, std::span<const uint8_t>(static_cast<const uint8_t*>(body), bodySize));
}

}  // namespace qv
