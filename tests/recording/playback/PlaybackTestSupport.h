#pragma once
// Test-only helpers for playback: well-formed messages and a writer of own-format files,
// which are just messages (16-byte header, then the body it announces) back to back.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv::test {

using Bytes = std::vector<uint8_t>;

// A message whose body bytes follow from seed.
inline Bytes messageBytes(uint16_t type, uint32_t bodySize, int seed, uint8_t subsystem = 0, uint8_t channel = 0) {
    SonarMessagePtr m = makeMessage(type, bodySize, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    auto body = m->body();
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(seed * 13 + i * 5);
    auto w = m->wireBytes();
    return Bytes(w.begin(), w.end());
}

// A usable ping: 16-bit samples, the given count, mark number seed.
inline Bytes pingBytes(uint8_t subsystem, uint8_t channel, int seed, uint32_t samples = 200) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 2, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    auto body = m->body();
    for (size_t i = kSonarDataHeaderSize; i < body.size(); ++i) body[i] = static_cast<uint8_t>(seed + i);
    SonarDataHeader* h = sonarDataHeader(*m);
    h->pingNumber = static_cast<uint32_t>(seed);
    h->dataFormat = 0;
    h->setFullSampleCount(samples);
    h->setFullMarkNumber(static_cast<uint32_t>(seed));
    auto w = m->wireBytes();
    return Bytes(w.begin(), w.end());
}

// The message of bytes (a header and the body it announces).
inline SonarMessagePtr toMessage(const Bytes& bytes) {
    SonarMessageHeader h;
    std::memcpy(&h, bytes.data(), kMessageHeaderSize);
    return makeMessage(h, std::span<const uint8_t>(bytes).subspan(kMessageHeaderSize));
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qv::test
