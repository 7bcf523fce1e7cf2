#pragma once
// Little-endian message bodies for tests of the message parser.

#include "common/messages/SonarMessageHeader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace qv::nav::test {

class BodyBuilder {
public:
    explicit BodyBuilder(size_t size) : bytes_(size, 0) {}
    template <typename T>
    BodyBuilder& put(size_t offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
        return *this;
    }
    BodyBuilder& text(size_t offset, std::string_view s) {
        std::memcpy(bytes_.data() + offset, s.data(), s.size());
        return *this;
    }
    // The time stamp every sensor body starts with.
    BodyBuilder& stamp(int32_t seconds, int32_t fraction) { return put(0, seconds).put(4, fraction); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

inline SonarMessageHeader messageHeader(uint16_t type, uint8_t channel = 2, uint8_t version = 16) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = type;
    h.channel = channel;
    h.version = version;
    return h;
}

// An NmeaTextMessage body as the serial readers build it: time stamp, source class 3,
// the text and its NUL.
inline std::vector<uint8_t> nmeaBody(std::string_view text, int32_t seconds, int32_t ms = 0) {
    BodyBuilder b(12 + text.size() + 1);
    b.stamp(seconds, ms).put<uint8_t>(8, 3).text(12, text);
    return b.bytes();
}

}  // namespace qv::nav::test
