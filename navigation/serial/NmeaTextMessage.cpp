/*
 * Builds and parses the NMEA text message body: fixed fields in the first 12 bytes, then the text.
 */
#include "navigation/serial/NmeaTextMessage.h"

#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

SonarMessagePtr makeNmeaTextMessage(std::string_view text, int channel, TimeStamp time,
                                    uint8_t sourceClass, uint8_t sourceSubClass) {
    // Fixed fields, text and one byte for the NUL: a 20-character sentence gives 12 + 20 + 1 = 33.
    const auto bodySize = static_cast<uint32_t>(kNmeaTextOffset + text.size() + 1);
    SonarMessagePtr m = makeMessage(MessageType::NmeaTextMessage, bodySize, CommandReply);
    if (!m) return m;
    m->header.subsystem = SubsystemSonarSerial;
    m->header.channel = static_cast<uint8_t>(channel);
    auto body = m->body();
    encodeTimeStamp(time, body.first<kTimeStampBytes>());
    body[8] = sourceClass;
    body[9] = sourceSubClass;
    if (!text.empty()) std::memcpy(body.data() + kNmeaTextOffset, text.data(), text.size());
    return m;
}

std::optional<NmeaTextFields> readNmeaTextMessage(const SonarMessage& message) {
    if (message.header.type != MessageType::NmeaTextMessage) return std::nullopt;
    auto body = message.body();
    // Guards the fixed reads below; a body of exactly 12 bytes passes and yields empty text.
    if (body.size() < kNmeaTextOffset) return std::nullopt;
    NmeaTextFields f;
    f.time = *decodeTimeStamp(body);
    f.sourceClass = body[8];
    f.sourceSubClass = body[9];
    const char* text = reinterpret_cast<const char*>(body.data() + kNmeaTextOffset);
    const size_t room = body.size() - kNmeaTextOffset;
    const void* nul = std::memchr(text, '\0', room);
    // The view points into the message body, so the message must outlive the returned fields.
    // Without a NUL the view stops at the body's end.
    f.text = std::string_view(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : room);
    return f;
}

}  // namespace qv
