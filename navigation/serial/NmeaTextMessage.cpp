#include "navigation/serial/NmeaTextMessage.h"

#include <cstring>

namespace qv {

namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kMarker = 0x1601;
constexpr uint8_t kVersion = 16;
constexpr uint8_t kCommandTypeData = 2;

}  // namespace

std::vector<uint8_t> makeNmeaTextMessage(std::string_view text, int channel, NmeaTimeStamp time,
                                         uint8_t sourceClass, uint8_t sourceSubClass) {
    const size_t bodySize = kNmeaTextOffset + text.size() + 1;
    std::vector<uint8_t> m(kMessageHeaderSize + bodySize, 0);
    uint8_t* h = m.data();
    put16(h + 0, kMarker);
    h[2] = kVersion;
    put16(h + 4, kNmeaTextMessageType);
    h[6] = kCommandTypeData;
    h[7] = kNmeaTextSubsystem;
    h[8] = static_cast<uint8_t>(channel);
    put32(h + 12, static_cast<uint32_t>(bodySize));
    uint8_t* b = h + kMessageHeaderSize;
    put32(b + 0, static_cast<uint32_t>(time.seconds));
    put32(b + 4, static_cast<uint32_t>(time.milliseconds));
    b[8] = sourceClass;
    b[9] = sourceSubClass;
    if (!text.empty()) std::memcpy(b + kNmeaTextOffset, text.data(), text.size());
    return m;
}

std::optional<NmeaTextFields> readNmeaTextMessage(const uint8_t* bytes, size_t length) {
    if (!bytes || length < kMessageHeaderSize) return std::nullopt;
    if (get16(bytes) != kMarker || get16(bytes + 4) != kNmeaTextMessageType) return std::nullopt;
    const uint32_t bodySize = get32(bytes + 12);
    if (bodySize != length - kMessageHeaderSize || bodySize < kNmeaTextOffset) return std::nullopt;
    const uint8_t* b = bytes + kMessageHeaderSize;
    NmeaTextFields f;
    f.time.seconds = static_cast<int32_t>(get32(b));
    f.time.milliseconds = static_cast<int32_t>(get32(b + 4));
    f.sourceClass = b[8];
    f.sourceSubClass = b[9];
    f.channel = bytes[8];
    const char* text = reinterpret_cast<const char*>(b + kNmeaTextOffset);
    const size_t room = bodySize - kNmeaTextOffset;
    const void* nul = std::memchr(text, '\0', room);
    f.text = std::string_view(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : room);
    return f;
}

}  // namespace qv
